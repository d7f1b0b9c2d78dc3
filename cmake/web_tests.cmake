# The browser machine's portable parts (key events, sound bursts, the key log, the watched
# script, the picture's changed rows), tested natively; the page itself is tested in Chromium by
# `make check-web` (tests/web/web_test.py).
add_library(vl_web_portable STATIC ${CMAKE_SOURCE_DIR}/machines/web/browser_keys.cpp
                                   ${CMAKE_SOURCE_DIR}/machines/web/sound_bursts.cpp
                                   ${CMAKE_SOURCE_DIR}/machines/web/key_log.cpp
                                   ${CMAKE_SOURCE_DIR}/machines/web/watched_script.cpp
                                   ${CMAKE_SOURCE_DIR}/machines/web/shown_picture.cpp)
target_link_libraries(vl_web_portable PUBLIC vl_platform vl_key_script)

file(GLOB VL_WEB_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/*_test.cpp)
foreach(test_source ${VL_WEB_TESTS})
  get_filename_component(test_name ${test_source} NAME_WE)
  add_executable(web_${test_name} ${test_source})
  target_link_libraries(web_${test_name} PRIVATE vl_web_portable GTest::gtest_main)
  gtest_discover_tests(web_${test_name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "TEST_TMPDIR=${VL_TEST_TMPDIR}")
endforeach()

# The page's own scripts, tested under Node (tests/web/*_test.js); without Node they are skipped,
# or fail under VL_REQUIRE_ALL_TESTS=1 (CI), as the shell tests' skips do.
find_program(VL_NODE NAMES node nodejs)
file(GLOB VL_PAGE_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/*_test.js)
foreach(test_script ${VL_PAGE_TESTS})
  get_filename_component(test_name ${test_script} NAME_WE)
  if(VL_NODE)
    add_test(NAME web_${test_name} COMMAND ${VL_NODE} ${test_script}
                                           ${CMAKE_SOURCE_DIR}/machines/web/page)
  else()
    add_test(NAME web_${test_name} COMMAND sh -c
             "echo 'no Node.js here' >&2; [ \"\${VL_REQUIRE_ALL_TESTS:-0}\" = 1 ] && exit 1; exit 77")
  endif()
  set_tests_properties(web_${test_name} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
