# The 8 x 16 PC font, generated at build time from the system's console fonts
# (console-setup-linux's Uni2-VGA16, Unifont for the characters it lacks), by a generator built
# for the machine that runs the build. The program's build and the web page's both include this.
set(VL_VGA_FONT /usr/share/consolefonts/Uni2-VGA16.psf.gz CACHE FILEPATH
    "8x16 PSF console font with a Unicode table")
set(VL_UNIFONT_HEX /usr/share/unifont/unifont.hex CACHE FILEPATH "Unifont glyphs in .hex form")

foreach(font_file ${VL_VGA_FONT} ${VL_UNIFONT_HEX})
  if(NOT EXISTS ${font_file})
    message(FATAL_ERROR "Font file ${font_file} is missing. Install the packages "
                        "console-setup-linux and unifont (tools/install-deps.sh), or set "
                        "VL_VGA_FONT / VL_UNIFONT_HEX.")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/build_tool.cmake)
vl_build_tool(make_font
  SOURCES ${VL_TOOLS_ROOT}/tools/make_font.cpp ${VL_TOOLS_ROOT}/platform/cp437.cpp
          ${VL_TOOLS_ROOT}/platform/utf8.cpp
  LIBRARIES ZLIB::ZLIB
  BUILD_LINK -lz)

set(VL_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/font_data.cpp)
add_custom_command(
  OUTPUT ${VL_FONT_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${make_font_COMMAND} ${VL_VGA_FONT} ${VL_UNIFONT_HEX} ${VL_FONT_SOURCE}
  DEPENDS ${make_font_DEPENDS} ${VL_VGA_FONT} ${VL_UNIFONT_HEX}
  COMMENT "Generating the 8x16 font"
  VERBATIM)

add_library(vl_font STATIC ${VL_FONT_SOURCE} ${VL_TOOLS_ROOT}/platform/font.h)
target_include_directories(vl_font PUBLIC ${VL_TOOLS_ROOT})
