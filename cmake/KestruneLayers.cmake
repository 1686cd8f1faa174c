# One static library per layer, made from every source file under the layer's folder, so that a new
# file joins its layer without an edit here. A layer with no sources yet is an interface library.
function(kestrune_layer target)
  cmake_parse_arguments(L "" "" "DEPENDS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  foreach(pattern IN LISTS L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} PUBLIC ${L_DEPENDS} Threads::Threads)
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${target} INTERFACE ${L_DEPENDS} Threads::Threads)
  endif()
endfunction()

# Registers a test program with ctest: each test discovered as one ctest test, or with
# KESTRUNE_WHOLE_TESTS the whole program as one. FILTER is a gtest filter for the tests run so;
# ENVIRONMENT adds variables (NAME=VALUE) to each test's environment.
function(kestrune_register_tests target)
  cmake_parse_arguments(R "" "FILTER" "ENVIRONMENT" ${ARGN})
  if(NOT TARGET unit_tests)
    add_custom_target(unit_tests)
  endif()
  add_dependencies(unit_tests ${target})
  # Each build folder gets its own scratch folder, so test runs of two checkouts never meet.
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/test-tmp")
  set(environment "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/" ${R_ENVIRONMENT})
  if(KESTRUNE_WHOLE_TESTS)
    # The whole program in one process, its tests in their order: a test that leans on what an
    # earlier one left, or a memory fault that only shows later, fails here.
    # An empty --gtest_filter= would match no test at all.
    if(R_FILTER)
      add_test(NAME ${target} COMMAND ${target} "--gtest_filter=${R_FILTER}")
    else()
      add_test(NAME ${target} COMMAND ${target})
    endif()
    # The GL and SDL drivers, loaded at run time, keep allocations to the end that the leak checker
    # cannot attribute; memory errors and undefined behaviour are still caught.
    set_tests_properties(${target} PROPERTIES LABELS whole TIMEOUT 1800
                         ENVIRONMENT "${environment};ASAN_OPTIONS=detect_leaks=0")
    return()
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_FILTER "${R_FILTER}"
                       PROPERTIES TIMEOUT 600 ENVIRONMENT "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/")
  if(R_ENVIRONMENT)
    # The discovered tests' properties cannot carry a list through to ctest, so a file that ctest
    # reads after the discovered list sets the whole environment on each of them.
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake")
    file(WRITE "${file}" "if(DEFINED ${target}_TESTS)\n"
                         "  set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT [==[${environment}]==])\n"
                         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${file}")
  endif()
endfunction()

# A test executable made of every test source in a folder of tests/ and its subfolders (but those
# matching an EXCLUDE pattern), discovered by ctest. With UNDER_X, the suites whose names begin with
# "UnderX" need whole windows: they run together as one more ctest test on an X server of their own
# (xvfb-run), so no display is needed.
function(kestrune_test_folder target folder)
  cmake_parse_arguments(T "UNDER_X" "" "LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*_test.cpp")
  foreach(pattern IN LISTS T_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${T_LIBS} test_support GTest::gtest GTest::gtest_main)
  set(filter "")
  if(T_UNDER_X)
    set(filter "-UnderX*")
  endif()
  kestrune_register_tests(${target} FILTER "${filter}")
  if(NOT T_UNDER_X)
    return()
  endif()
  set(environment "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/")
  find_program(XVFB_RUN xvfb-run REQUIRED)
  # -noreset: the server would otherwise start over each time a test closes its last connection,
  # and refuse the next test while it does.
  add_test(NAME ${target}.under_x
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24 -noreset" $<TARGET_FILE:${target}>
                   "--gtest_filter=UnderX*")
  # The tests choose their own video driver; one inherited from the caller would bypass the server.
  set_tests_properties(${target}.under_x PROPERTIES TIMEOUT 600
                       ENVIRONMENT "${environment};SDL_VIDEODRIVER=x11;GALLIUM_DRIVER=llvmpipe;LIBGL_ALWAYS_SOFTWARE=1")
endfunction()
