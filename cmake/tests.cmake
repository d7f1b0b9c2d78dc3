# Every tests/*_test.cpp is one GoogleTest program, run by CTest.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB VL_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(vl_test_support STATIC ${VL_TEST_SUPPORT} ${CMAKE_SOURCE_DIR}/tests/support/world.h)
set_target_properties(vl_test_support PROPERTIES LINKER_LANGUAGE CXX)
target_link_libraries(vl_test_support PUBLIC vl_program vl_headless GTest::gtest GTest::gmock)

# The tests' scratch files (GoogleTest's TempDir()) go in the build folder, not in the /tmp that
# other builds' tests, run at the same time, write the same names to.
set(VL_TEST_TMPDIR ${CMAKE_BINARY_DIR}/test-tmp)
file(MAKE_DIRECTORY ${VL_TEST_TMPDIR})

file(GLOB VL_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
foreach(test_source ${VL_TESTS})
  get_filename_component(test_name ${test_source} NAME_WE)
  add_executable(${test_name} ${test_source})
  target_link_libraries(${test_name} PRIVATE vl_test_support GTest::gtest_main)
  target_compile_definitions(${test_name} PRIVATE
    VL_BINARY="$<TARGET_FILE:valounari>" VL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VL_VERSION="${PROJECT_VERSION}")
  add_dependencies(${test_name} valounari)
  gtest_discover_tests(${test_name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TEST_TMPDIR=${VL_TEST_TMPDIR}")
endforeach()

# Shell-driven tests (tests/*.sh) get the program's path as their first argument.
file(GLOB VL_SCRIPT_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.sh)
foreach(script ${VL_SCRIPT_TESTS})
  get_filename_component(script_name ${script} NAME_WE)
  if(script_name MATCHES "^window" AND NOT TARGET vl_sdl)
    continue()  # a build without the window has nothing to show
  endif()
  add_test(NAME ${script_name} COMMAND bash ${script} $<TARGET_FILE:valounari>)
  # 77: the host lacks what the test needs (a display, the right to mount).
  set_tests_properties(${script_name} PROPERTIES SKIP_RETURN_CODE 77)
  # Installing from the build folder writes its install_manifest.txt, which the install test's
  # uninstall reads: such tests take turns.
  file(STRINGS ${script} installs REGEX "cmake --install")
  if(installs)
    set_tests_properties(${script_name} PROPERTIES RESOURCE_LOCK build_install_manifest)
  endif()
  if(VL_SANITIZE AND script_name MATCHES "^window")
    # The X and GL libraries that SDL loads and unloads keep allocations LeakSanitizer cannot
    # even name; our own code's leaks are caught by every other test and by the soak.
    set_tests_properties(${script_name} PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(script_name STREQUAL "window_test" OR script_name STREQUAL "window_replay_test")
    set_tests_properties(${script_name} PROPERTIES LABELS threads)  # the window's threads
  endif()
endforeach()
