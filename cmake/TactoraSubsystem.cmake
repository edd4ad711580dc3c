# One static library per part of a subsystem, from the sources its CMakeLists names. Links
# name only what the library itself uses, so the build keeps the subsystems' order.
set(TACTORA_WARNINGS -Wall -Wextra -Wshadow -Wno-missing-field-initializers -Wno-unused-parameter
  -Werror=delete-incomplete)

# tc_library(NAME SOURCES file.cpp... LINKS target...)
function(tc_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${TACTORA_WARNINGS})
endfunction()

# A part that has headers only so far: same wiring, nothing to compile.
function(tc_header_library name)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  add_library(${name} INTERFACE)
  target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} INTERFACE ${ARG_LINKS})
endfunction()
