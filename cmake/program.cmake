# The program, `valounari`. Where the toolchain can, it is linked whole (static-pie: the C
# library, the C++ run-time and libpng inside it): a headless game then maps and relocates no
# shared library at all, which was a fifth of its run. Such a program cannot dlopen the window's
# module (the C library's dlopen wants the shared C library), so the window runs in
# valounari-dynamic, the same program linked against the shared libraries and installed among
# the modules, which `valounari` executes with its own command line when a window is asked for.
# Elsewhere (the sanitizers, the packages, which take the archive's C library and C++ run-time)
# `valounari` is that dynamic program itself.
option(VL_STATIC_CXX_RUNTIME "Link libstdc++ and libgcc into the program" ON)
option(VL_STATIC_PROGRAM "Link the program whole (static-pie), the C library and libpng too" ON)

set(VL_PROGRAM_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/module_paths.cpp
    ${CMAKE_SOURCE_DIR}/app/command_line.cpp ${CMAKE_SOURCE_DIR}/app/version.cpp)
set(VL_STATIC_RUNTIME_OK OFF)
if(VL_STATIC_CXX_RUNTIME AND NOT VL_SANITIZE AND NOT VL_TSAN AND
   CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VL_STATIC_RUNTIME_OK ON)
endif()

set(VL_WHOLE_PROGRAM OFF)
if(VL_STATIC_PROGRAM AND VL_STATIC_RUNTIME_OK)
  find_library(VL_PNG_ARCHIVE NAMES libpng16.a libpng.a)
  find_library(VL_ZLIB_ARCHIVE NAMES libz.a)
  if(VL_PNG_ARCHIVE AND VL_ZLIB_ARCHIVE)
    # The archives must link into a static-pie program (the C library's libc.a, code built
    # position-independent).
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_INCLUDES ${PNG_INCLUDE_DIRS})
    set(CMAKE_REQUIRED_LINK_OPTIONS -static-pie)
    set(CMAKE_REQUIRED_LIBRARIES ${VL_PNG_ARCHIVE} ${VL_ZLIB_ARCHIVE} m)
    check_cxx_source_compiles("#include <png.h>
      int main() { return png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0) ? 0 : 1; }"
      VL_HAVE_STATIC_PIE_PNG)
    unset(CMAKE_REQUIRED_INCLUDES)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
    unset(CMAKE_REQUIRED_LIBRARIES)
  endif()
  if(VL_HAVE_STATIC_PIE_PNG)
    set(VL_WHOLE_PROGRAM ON)
  else()
    message(STATUS "The program is linked against the shared libraries: libc.a, libpng.a or "
                   "libz.a is missing, or they do not link into a static-pie program")
  endif()
endif()

# The program as it is linked against the shared libraries: modules opened with dlopen,
# installed in `destination`, whence it finds them relative to itself. Its version note
# (app/version_stamp.cpp) is what the program linked whole checks before it executes it.
function(vl_add_dynamic_program name destination)
  add_executable(${name} ${VL_PROGRAM_SOURCES} ${CMAKE_SOURCE_DIR}/app/module_open.cpp
                         ${CMAKE_SOURCE_DIR}/app/png_loader.cpp
                         ${CMAKE_SOURCE_DIR}/app/version_stamp.cpp)
  target_link_libraries(${name} PRIVATE vl_program vl_headless_core ${CMAKE_DL_LIBS})
  # The C++ run-time linked in: loading and relocating libstdc++ was a third of a headless
  # game's time. The modules keep the system's; nothing crosses between them but plain calls
  # (machines/window/sdl/window_machine.h, platform/output/png_module.h). The sanitizers bring
  # run-times of their own and want the shared one.
  if(VL_STATIC_RUNTIME_OK)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  # Only the shared libraries the program calls: the C++ driver names libm whether or not
  # anything uses it, and nothing in the program does (the speaker's step table is built in,
  # rounding is done without it); loading it was a tenth of an empty process's start.
  target_link_options(${name} PRIVATE -Wl,--as-needed)
  file(RELATIVE_PATH relative ${CMAKE_INSTALL_PREFIX}/${destination}
       ${CMAKE_INSTALL_FULL_LIBDIR}/valounari)
  target_compile_definitions(${name} PRIVATE VL_VERSION="${PROJECT_VERSION}"
    VL_MODULE_RELATIVE_DIR="${relative}" VL_MODULE_DIR="${CMAKE_INSTALL_FULL_LIBDIR}/valounari")
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  install(TARGETS ${name} RUNTIME DESTINATION ${destination})
endfunction()

if(VL_WHOLE_PROGRAM)
  # libpng from its archive, with zlib's and the maths library's, all inside the program.
  add_library(vl_png_archive STATIC ${CMAKE_SOURCE_DIR}/platform/output/png_writer.cpp)
  target_include_directories(vl_png_archive PRIVATE ${PNG_INCLUDE_DIRS})
  target_link_libraries(vl_png_archive PUBLIC vl_platform ${VL_PNG_ARCHIVE} ${VL_ZLIB_ARCHIVE} m)

  add_executable(valounari ${VL_PROGRAM_SOURCES} ${CMAKE_SOURCE_DIR}/app/png_linked.cpp)
  target_link_libraries(valounari PRIVATE vl_program vl_headless_core vl_png_archive)
  target_link_options(valounari PRIVATE -static-pie)
  file(RELATIVE_PATH relative ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/valounari)
  target_compile_definitions(valounari PRIVATE VL_MODULE_RELATIVE_DIR="${relative}"
    VL_MODULE_DIR="${CMAKE_INSTALL_FULL_LIBDIR}/valounari")
  target_include_directories(valounari PRIVATE ${CMAKE_BINARY_DIR}/generated)
  install(TARGETS valounari RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The program that loads the modules: the window's, when there is a window (cmake/window.cmake).
  if(VL_WINDOW)
    vl_add_dynamic_program(valounari-dynamic ${CMAKE_INSTALL_LIBDIR}/valounari)
    target_sources(valounari PRIVATE ${CMAKE_SOURCE_DIR}/app/window_program.cpp)
    target_compile_definitions(valounari PRIVATE VL_WINDOW_PROGRAM=1)
    add_dependencies(valounari valounari-dynamic)
    set(VL_MODULE_PROGRAM valounari-dynamic)
  endif()
else()
  vl_add_dynamic_program(valounari ${CMAKE_INSTALL_BINDIR})
  set(VL_MODULE_PROGRAM valounari)
endif()
