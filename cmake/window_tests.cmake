# The window's own checks. valounari-measure-tone measures the first burst of a sound recording
# (tests/window_test.sh finds it beside the program). Every tests/sdl/*_test.cpp is a GoogleTest
# program against the window's SDL code, built when the window is; every tests/window/*_test.cpp
# one against the window's threads without SDL (labelled `threads`, which `make check-tsan` runs).
add_executable(valounari-measure-tone ${CMAKE_SOURCE_DIR}/tests/tools/measure_tone.cpp)

if(TARGET vl_sdl)
  file(GLOB VL_SDL_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/sdl/*_test.cpp)
  foreach(test_source ${VL_SDL_TESTS})
    get_filename_component(test_name ${test_source} NAME_WE)
    add_executable(sdl_${test_name} ${test_source})
    target_link_libraries(sdl_${test_name} PRIVATE vl_sdl vl_headless vl_png SDL2::SDL2 GTest::gtest_main)
    gtest_discover_tests(sdl_${test_name} DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "TEST_TMPDIR=${VL_TEST_TMPDIR}")
  endforeach()

  # What `make check-tsan` builds: the tests labelled `threads` and what they run.
  add_custom_target(vl_threads_tests)
  add_dependencies(vl_threads_tests valounari valounari-measure-tone)
  file(GLOB VL_WINDOW_CORE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/window/*_test.cpp)
  foreach(test_source ${VL_WINDOW_CORE_TESTS})
    get_filename_component(test_name ${test_source} NAME_WE)
    add_executable(window_${test_name} ${test_source})
    # vl_services for the tone engine's test on the window's clock.
    target_link_libraries(window_${test_name} PRIVATE vl_window_core vl_window_port vl_services
                          GTest::gtest_main)
    gtest_discover_tests(window_${test_name} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS threads ENVIRONMENT "TEST_TMPDIR=${VL_TEST_TMPDIR}")
    add_dependencies(vl_threads_tests window_${test_name})
  endforeach()
endif()

# valounari-sound-latency: the window's sound clock from a speaker change to the callback's end.
if(TARGET vl_sdl)
  add_executable(valounari-sound-latency ${CMAKE_SOURCE_DIR}/bench/window/sound_latency.cpp)
  target_link_libraries(valounari-sound-latency PRIVATE vl_sdl SDL2::SDL2)
endif()

# The window's key-to-picture time as the X server sees it (bench/window_key_to_damage.sh): the
# probe that presses keys and waits for the window's damage, and the plain SDL client it is
# measured against. The probe needs the XTest and DAMAGE libraries; without them neither is built.
if(TARGET vl_sdl)
  find_package(X11)
  if(TARGET X11::Xtst AND TARGET X11::Xdamage)
    add_executable(valounari-key-to-damage ${CMAKE_SOURCE_DIR}/bench/window/key_to_damage.cpp)
    target_link_libraries(valounari-key-to-damage PRIVATE X11::X11 X11::Xtst X11::Xdamage)
    add_executable(valounari-trivial-client ${CMAKE_SOURCE_DIR}/bench/window/trivial_client.cpp)
    target_link_libraries(valounari-trivial-client PRIVATE SDL2::SDL2)
  endif()
endif()
