# valounari-soak: random headless games in one process (`make soak`). It runs the program as
# app/main.cpp does, so app/program.cpp is built into it.
add_executable(valounari-soak
  ${CMAKE_SOURCE_DIR}/tests/soak/soak.cpp
  ${CMAKE_SOURCE_DIR}/tests/soak/soak_check.cpp
  ${CMAKE_SOURCE_DIR}/tests/soak/soak_memory.cpp
  ${CMAKE_SOURCE_DIR}/tests/soak/soak_script.cpp
  ${CMAKE_SOURCE_DIR}/tests/soak/soak_walk.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/board_model.cpp
  ${CMAKE_SOURCE_DIR}/app/program.cpp)
target_link_libraries(valounari-soak PRIVATE vl_game vl_headless)
target_include_directories(valounari-soak PRIVATE ${CMAKE_SOURCE_DIR})
