# Benchmarks (Google Benchmark): every bench/*.cpp in one program, vl_bench. `make bench` builds it
# optimised and runs it.
option(VL_BENCH "Build the benchmarks" OFF)
if(VL_BENCH)
  find_package(benchmark REQUIRED)
  file(GLOB VL_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  add_executable(vl_bench ${VL_BENCH_SOURCES})
  target_link_libraries(vl_bench PRIVATE vl_game vl_headless benchmark::benchmark)
  # The window's picture expansion, where the window is built.
  if(TARGET vl_window_core)
    target_sources(vl_bench PRIVATE ${CMAKE_SOURCE_DIR}/bench/window/expand_bench.cpp)
    target_link_libraries(vl_bench PRIVATE vl_window_core)
  endif()
endif()
