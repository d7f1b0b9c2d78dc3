# The SDL2 window, in a shared module of its own (valounari-window.so) that the program loads
# with dlopen only when it opens the window (the program linked whole, through valounari-dynamic:
# cmake/program.cmake): a headless run, the tests and the fuzzers never load
# SDL and the sound, X and Wayland libraries under it. The module is installed beside the
# program's other files in LIBDIR/valounari and found relative to the program.
if(NOT VL_WINDOW)
  return()
endif()
find_package(SDL2 REQUIRED)

# machines/window/core/: the window's threads and their protocols, without SDL, so that they can
# be tested alone (tests/window/); these files must not include SDL.h.
file(GLOB VL_WINDOW_CORE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/machines/window/core/*.cpp)
add_library(vl_window_core STATIC ${VL_WINDOW_CORE_SOURCES})
# The recorder writes key scripts, the replay reads them.
target_link_libraries(vl_window_core PUBLIC vl_platform vl_output_file vl_key_script
                      Threads::Threads)

# machines/window/sdl/: the SDL glue. Static for the SDL tests, position-independent for the
# module; only the module's entry points (machines/window/window_module.cpp) are visible outside it.
file(GLOB VL_SDL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/machines/window/sdl/*.cpp)
add_library(vl_sdl STATIC ${VL_SDL_SOURCES})
target_link_libraries(vl_sdl PUBLIC vl_window_core PRIVATE SDL2::SDL2)
# Xlib's error handlers watch the window's X connection (machines/window/sdl/x11_watch.cpp); their
# handler that may return needs libX11 1.7 or later. Required: a window without the watch would
# hang or die with the X server instead of ending as the program should.
find_package(X11 REQUIRED)
include(CheckSymbolExists)
set(CMAKE_REQUIRED_INCLUDES ${X11_INCLUDE_DIR})
set(CMAKE_REQUIRED_LIBRARIES ${X11_LIBRARIES})
check_symbol_exists(XSetIOErrorExitHandler "X11/Xlib.h" VL_HAVE_XIO_EXIT_HANDLER)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_LIBRARIES)
if(NOT VL_HAVE_XIO_EXIT_HANDLER)
  message(FATAL_ERROR "libX11 1.7 or later is needed for the window (XSetIOErrorExitHandler); "
                      "install libx11-dev, or configure with -DVL_WINDOW=OFF for no window.")
endif()
target_link_libraries(vl_sdl PRIVATE X11::X11)
# Wayland's client library asks the compositor for a keyboard before SDL's Wayland video, which
# crashes without one (machines/window/sdl/wayland_seat.h).
find_library(VL_WAYLAND_CLIENT wayland-client)
find_path(VL_WAYLAND_CLIENT_INCLUDE wayland-client.h)
if(VL_WAYLAND_CLIENT AND VL_WAYLAND_CLIENT_INCLUDE)
  target_include_directories(vl_sdl PRIVATE ${VL_WAYLAND_CLIENT_INCLUDE})
  target_link_libraries(vl_sdl PRIVATE ${VL_WAYLAND_CLIENT})
  target_compile_definitions(vl_sdl PRIVATE VL_HAVE_WAYLAND_CLIENT=1)
endif()
vl_add_module(valounari-window ${CMAKE_SOURCE_DIR}/machines/window/window_module.cpp vl_sdl
  vl_sdl vl_window_core vl_key_script vl_output_file vl_platform vl_font)

# The program's side of the module's boundary (app/window_port_machine.h), a library for its test.
add_library(vl_window_port STATIC ${CMAKE_SOURCE_DIR}/app/window_port_machine.cpp)
target_link_libraries(vl_window_port PUBLIC vl_platform)
target_sources(${VL_MODULE_PROGRAM} PRIVATE ${CMAKE_SOURCE_DIR}/app/window_loader.cpp)
target_link_libraries(${VL_MODULE_PROGRAM} PRIVATE vl_window_port)
target_compile_definitions(${VL_MODULE_PROGRAM} PRIVATE VL_HAVE_WINDOW=1)
# Building the program builds the window it opens.
add_dependencies(${VL_MODULE_PROGRAM} valounari-window)
