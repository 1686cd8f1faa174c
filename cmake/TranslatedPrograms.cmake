# The SH-2 test programs translated at build time, each into its own
# namespace nemrecomp::t_<name>, with a registry that tests look the translations up in by name.
function(translate_console_programs target)
  get_property(names GLOBAL PROPERTY CONSOLE_PROGRAM_NAMES)
  get_property(bins GLOBAL PROPERTY CONSOLE_PROGRAM_BINS)
  get_property(origins GLOBAL PROPERTY CONSOLE_PROGRAM_ORIGINS)
  set(dir "${CMAKE_BINARY_DIR}/translated-programs")
  set(sources "")
  set(decls "")
  set(rows "")
  foreach(n b o IN ZIP_LISTS names bins origins)
    if(NOT n MATCHES "^sh2/")
      continue()
    endif()
    string(REGEX REPLACE "^sh2/" "" short "${n}")
    string(MAKE_C_IDENTIFIER "t_${short}" ns)
    string(REGEX REPLACE "^0x" "" load "${o}")
    set(prefix "${dir}/${short}_")
    # fn_ programs are translated as the game's would be (static discovery, functions); the others
    # with a block at every halfword.
    set(mode --every-offset)
    if(short MATCHES "^fn_")
      set(mode "")
    endif()
    add_custom_command(OUTPUT "${prefix}0.cpp"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
      COMMAND nemrecomp_translate --image "${b}" --load ${load} ${mode} --namespace ${ns}
              --out "${prefix}"
      DEPENDS nemrecomp_translate "${b}"
      COMMENT "Translating SH-2 program ${short}" VERBATIM)
    list(APPEND sources "${prefix}0.cpp")
    string(APPEND decls "namespace nemrecomp::${ns} { const BlockTable* Tables(u64* count); }\n")
    string(APPEND rows "    {\"${n}\", &nemrecomp::${ns}::Tables},\n")
    # Every program also as the game's code would be translated, looked up as "fn/<name>".
    if(NOT short MATCHES "^fn_")
      string(MAKE_C_IDENTIFIER "f_${short}" fns)
      set(fprefix "${dir}/${short}_functions_")
      add_custom_command(OUTPUT "${fprefix}0.cpp"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
        COMMAND nemrecomp_translate --image "${b}" --load ${load} --namespace ${fns} --out "${fprefix}"
        DEPENDS nemrecomp_translate "${b}"
        COMMENT "Translating SH-2 program ${short} with functions" VERBATIM)
      list(APPEND sources "${fprefix}0.cpp")
      string(APPEND decls "namespace nemrecomp::${fns} { const BlockTable* Tables(u64* count); }\n")
      string(APPEND rows "    {\"fn/${short}\", &nemrecomp::${fns}::Tables},\n")
    endif()
  endforeach()
  # The built-in test disc, read as the game's disc would be (boot area and first file).
  set(disc "${CMAKE_BINARY_DIR}/tests/disc/testdisc.cue")
  set(dprefix "${dir}/testdisc_")
  add_custom_command(OUTPUT "${dprefix}0.cpp"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND nemrecomp_translate --disc "${disc}" --namespace t_testdisc --out "${dprefix}"
    DEPENDS nemrecomp_translate testdisc "${disc}"
    COMMENT "Translating the test disc's SH-2 code" VERBATIM)
  list(APPEND sources "${dprefix}0.cpp")
  string(APPEND decls "namespace nemrecomp::t_testdisc { const BlockTable* Tables(u64* count); }\n")
  string(APPEND rows "    {\"disc/testdisc\", &nemrecomp::t_testdisc::Tables},\n")

  # Random sequences: generated, then translated from their block database over 4 source files.
  set(KESTRUNE_RANDOM_SEQUENCES 1000 CACHE STRING "Random SH-2 sequences translated for the tests")
  set(rimage "${dir}/random.bin")
  set(rblocks "${dir}/random.blocks")
  set(rprefix "${dir}/random_")
  set(routs "${rprefix}0.cpp" "${rprefix}1.cpp" "${rprefix}2.cpp" "${rprefix}3.cpp")
  add_custom_command(OUTPUT ${routs} "${rimage}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${dir}"
    COMMAND nemrecomp_random_sh2 --count ${KESTRUNE_RANDOM_SEQUENCES} --seed 2101
            --image "${rimage}" --blocks "${rblocks}"
    COMMAND nemrecomp_translate --image "${rimage}" --load 06010000 --blocks "${rblocks}"
            --namespace t_random --shards 4 --out "${rprefix}"
    DEPENDS nemrecomp_translate nemrecomp_random_sh2
    COMMENT "Translating random SH-2 sequences" VERBATIM)
  list(APPEND sources ${routs})
  string(APPEND decls "namespace nemrecomp::t_random { const BlockTable* Tables(u64* count); }\n")
  string(APPEND rows "    {\"random\", &nemrecomp::t_random::Tables},\n")

  set(registry "${dir}/registry.cpp")
  file(CONFIGURE OUTPUT "${registry}" CONTENT [=[
// Generated: the translated test programs by name.
#include "tests/support/translated_programs.h"

@decls@
namespace testprog {
namespace {
const TranslatedProgram kPrograms[] = {
@rows@    {nullptr, nullptr},
};
}  // namespace

const TranslatedProgram* FindTranslated(std::string_view name) {
  for (const TranslatedProgram* p = kPrograms; p->name != nullptr; ++p) {
    if (name == p->name) return p;
  }
  return nullptr;
}
}  // namespace testprog
]=] @ONLY)
  add_library(${target} STATIC ${sources} "${registry}")
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${target} PUBLIC nemrecomp_console)
  # Generated code is compiled as the program's own would be, but its unused locals are expected.
  target_compile_options(${target} PRIVATE -Wno-unused-variable -Wno-unused-parameter -Wno-tautological-compare)
endfunction()
