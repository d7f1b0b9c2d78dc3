# Tools that run during the build (the font and icon generators) are built for the machine that
# runs the build, not for the one the program is for. A native build makes each an ordinary
# target; a cross build (CMAKE_CROSSCOMPILING, so also Emscripten's) compiles it with the build
# machine's own compiler, VL_BUILD_CXX, against the build machine's libraries.
#   vl_build_tool(NAME SOURCES file... [LIBRARIES target...] [BUILD_LINK flag...])
# LIBRARIES are linked in a native build, BUILD_LINK (-lz, -lpng) in a cross one. Afterwards
# ${NAME}_COMMAND is what a custom command runs and ${NAME}_DEPENDS what it depends on.
# The sources' root: the web page's build, whose own source folder is machines/web, uses this too.
get_filename_component(VL_TOOLS_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
function(vl_build_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;BUILD_LINK")
  if(NOT CMAKE_CROSSCOMPILING)
    add_executable(${name} ${arg_SOURCES})
    target_include_directories(${name} PRIVATE ${VL_TOOLS_ROOT})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    set(${name}_COMMAND ${name} PARENT_SCOPE)
    set(${name}_DEPENDS ${name} PARENT_SCOPE)
    return()
  endif()
  find_program(VL_BUILD_CXX NAMES c++ g++ clang++ REQUIRED NO_CMAKE_FIND_ROOT_PATH
               DOC "The build machine's C++ compiler, for the tools run during the build")
  set(tool ${CMAKE_BINARY_DIR}/build-tools/${name})
  # The environment's compiler flags are the target's (dpkg-buildpackage --host-arch sets them
  # for the cross compiler), so none of them: only what the tool itself needs.
  add_custom_command(
    OUTPUT ${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/build-tools
    COMMAND ${CMAKE_COMMAND} -E env --unset=CPATH --unset=LIBRARY_PATH
            ${VL_BUILD_CXX} -std=c++20 -O2 -I${VL_TOOLS_ROOT} ${arg_SOURCES} ${arg_BUILD_LINK}
            -o ${tool}
    DEPENDS ${arg_SOURCES}
    COMMENT "Building ${name} for the build machine"
    VERBATIM)
  set(${name}_COMMAND ${tool} PARENT_SCOPE)
  set(${name}_DEPENDS ${tool} PARENT_SCOPE)
endfunction()
