# libFuzzer targets, one per fuzz/*.cpp, named fuzz_<file>. Clang only; configure a build of
# its own with -DVL_FUZZ=ON -DVL_SANITIZE=ON (tools/fuzz.sh does).
option(VL_FUZZ "Build the libFuzzer targets (clang)" OFF)

if(VL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VL_FUZZ needs clang++ (CMAKE_CXX_COMPILER=clang++)")
  endif()
  if(NOT VL_SANITIZE)
    message(WARNING "VL_FUZZ without VL_SANITIZE: the fuzzers catch crashes only, not UB or "
                    "memory errors")
  endif()

  # Coverage for the fuzzers' guidance in everything they link. This file is read after the
  # other targets are made, so the flag goes on each of them rather than on the directory.
  get_property(VL_ALL_TARGETS DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${VL_ALL_TARGETS})
    get_target_property(target_type ${target} TYPE)
    if(target_type STREQUAL "STATIC_LIBRARY" OR target_type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link
        -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage_ignore.txt)
    endif()
  endforeach()

  file(GLOB VL_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  set(VL_FUZZ_TARGETS)
  foreach(fuzz_source ${VL_FUZZ_SOURCES})
    get_filename_component(fuzz_name ${fuzz_source} NAME_WE)
    add_executable(fuzz_${fuzz_name} ${fuzz_source})
    target_compile_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${fuzz_name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${fuzz_name} PRIVATE vl_game vl_headless)
    list(APPEND VL_FUZZ_TARGETS fuzz_${fuzz_name})
  endforeach()
  add_custom_target(vl_fuzz DEPENDS ${VL_FUZZ_TARGETS})
endif()
