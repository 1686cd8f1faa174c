# Console test programs: SH-2 and 68000 assembly sources assembled with Debian's cross binutils into
# flat binaries at build time, then embedded into a library that tests look programs up in by name.

find_program(SH2_AS sh4-linux-gnu-as REQUIRED)
find_program(SH2_LD sh4-linux-gnu-ld REQUIRED)
find_program(SH2_OBJCOPY sh4-linux-gnu-objcopy REQUIRED)
find_program(M68K_AS m68k-linux-gnu-as REQUIRED)
find_program(M68K_LD m68k-linux-gnu-ld REQUIRED)
find_program(M68K_OBJCOPY m68k-linux-gnu-objcopy REQUIRED)

set(CONSOLE_PROGRAMS_DIR "${CMAKE_BINARY_DIR}/console-programs")
set_property(GLOBAL PROPERTY CONSOLE_PROGRAM_NAMES "")
set_property(GLOBAL PROPERTY CONSOLE_PROGRAM_BINS "")

# add_sh2_program(NAME name SOURCE file.s [ORIGIN 0x06004000] [INCLUDES dir...] [DEPENDS file...])
# (DEPENDS: files the source takes in with .incbin)
function(add_sh2_program)
  cmake_parse_arguments(P "" "NAME;SOURCE;ORIGIN" "INCLUDES;DEPENDS" ${ARGN})
  if(NOT P_ORIGIN)
    set(P_ORIGIN 0x06004000)
  endif()
  set(obj "${CONSOLE_PROGRAMS_DIR}/sh2/${P_NAME}.o")
  set(elf "${CONSOLE_PROGRAMS_DIR}/sh2/${P_NAME}.elf")
  set(bin "${CONSOLE_PROGRAMS_DIR}/sh2/${P_NAME}.bin")
  set(incs "")
  foreach(d IN LISTS P_INCLUDES)
    list(APPEND incs "-I${d}")
  endforeach()
  get_filename_component(srcdir "${P_SOURCE}" DIRECTORY)
  add_custom_command(OUTPUT "${bin}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CONSOLE_PROGRAMS_DIR}/sh2"
    COMMAND ${SH2_AS} --big --isa=sh2 "-I${srcdir}" ${incs} -o "${obj}" "${P_SOURCE}"
    COMMAND ${SH2_LD} -EB -Ttext=${P_ORIGIN} -e 0 -o "${elf}" "${obj}"
    COMMAND ${SH2_OBJCOPY} -O binary -j .text -j .data "${elf}" "${bin}"
    DEPENDS "${P_SOURCE}" ${P_DEPENDS}
    COMMENT "Assembling SH-2 program ${P_NAME}" VERBATIM)
  _register_console_program("sh2/${P_NAME}" "${bin}" "${P_ORIGIN}")
endfunction()

# add_m68k_program(NAME name SOURCE file.s [ORIGIN 0x0])
function(add_m68k_program)
  cmake_parse_arguments(P "" "NAME;SOURCE;ORIGIN" "INCLUDES" ${ARGN})
  if(NOT P_ORIGIN)
    set(P_ORIGIN 0x0)
  endif()
  set(obj "${CONSOLE_PROGRAMS_DIR}/m68k/${P_NAME}.o")
  set(elf "${CONSOLE_PROGRAMS_DIR}/m68k/${P_NAME}.elf")
  set(bin "${CONSOLE_PROGRAMS_DIR}/m68k/${P_NAME}.bin")
  get_filename_component(srcdir "${P_SOURCE}" DIRECTORY)
  add_custom_command(OUTPUT "${bin}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CONSOLE_PROGRAMS_DIR}/m68k"
    COMMAND ${M68K_AS} -m68000 "-I${srcdir}" -o "${obj}" "${P_SOURCE}"
    COMMAND ${M68K_LD} -Ttext=${P_ORIGIN} -e 0 -o "${elf}" "${obj}"
    COMMAND ${M68K_OBJCOPY} -O binary -j .text -j .data "${elf}" "${bin}"
    DEPENDS "${P_SOURCE}"
    COMMENT "Assembling 68000 program ${P_NAME}" VERBATIM)
  _register_console_program("m68k/${P_NAME}" "${bin}" "${P_ORIGIN}")
endfunction()

function(_register_console_program name bin origin)
  set_property(GLOBAL APPEND PROPERTY CONSOLE_PROGRAM_NAMES "${name}")
  set_property(GLOBAL APPEND PROPERTY CONSOLE_PROGRAM_BINS "${bin}")
  set_property(GLOBAL APPEND PROPERTY CONSOLE_PROGRAM_ORIGINS "${origin}")
endfunction()

# Assembles every .s file of a folder (a source may name its load address on a line
# "! origin 0x06004000" for SH-2 or "| origin 0x1000" for 68000).
function(add_console_program_folder kind folder)
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.s")
  foreach(src IN LISTS sources)
    get_filename_component(name "${src}" NAME_WE)
    file(STRINGS "${src}" origin_line REGEX "^[!|] origin 0x[0-9A-Fa-f]+")
    set(origin "")
    if(origin_line)
      string(REGEX REPLACE "^[!|] origin (0x[0-9A-Fa-f]+).*" "\\1" origin "${origin_line}")
    endif()
    if(kind STREQUAL "sh2")
      add_sh2_program(NAME ${name} SOURCE "${src}" ORIGIN ${origin})
    else()
      add_m68k_program(NAME ${name} SOURCE "${src}" ORIGIN ${origin})
    endif()
  endforeach()
endfunction()

# Embeds every registered program into one library, console_programs, with a lookup by name.
function(finish_console_programs)
  get_property(names GLOBAL PROPERTY CONSOLE_PROGRAM_NAMES)
  get_property(bins GLOBAL PROPERTY CONSOLE_PROGRAM_BINS)
  get_property(origins GLOBAL PROPERTY CONSOLE_PROGRAM_ORIGINS)
  set(gen "${CONSOLE_PROGRAMS_DIR}/console_programs.cpp")
  set(args "")
  foreach(n b o IN ZIP_LISTS names bins origins)
    list(APPEND args "${n}=${o}=${b}")
  endforeach()
  add_custom_command(OUTPUT "${gen}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${gen}" "-DPROGRAMS=${args}" -P "${CMAKE_SOURCE_DIR}/cmake/EmbedPrograms.cmake"
    DEPENDS ${bins} "${CMAKE_SOURCE_DIR}/cmake/EmbedPrograms.cmake"
    COMMENT "Embedding console test programs" VERBATIM)
  add_library(console_programs STATIC "${gen}")
  target_include_directories(console_programs PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()
