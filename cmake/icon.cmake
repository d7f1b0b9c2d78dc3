# The icon, drawn from the title picture by tools/make-icons.sh into docs/icons (hicolor sizes,
# and the scalable one). The window shows the 64 x 64 one, built into it as RGBA bytes.
set(VL_ICON_SIZES 16 32 48 64 128 256 512)
set(VL_WINDOW_ICON ${CMAKE_SOURCE_DIR}/docs/icons/64x64/apps/valounari.png)

if(TARGET vl_sdl)
  vl_build_tool(make_icon SOURCES ${CMAKE_SOURCE_DIR}/tools/make_icon.cpp LIBRARIES PNG::PNG
                BUILD_LINK -lpng -lz)
  set(VL_ICON_SOURCE ${CMAKE_BINARY_DIR}/generated/window_icon.cpp)
  add_custom_command(
    OUTPUT ${VL_ICON_SOURCE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${make_icon_COMMAND} ${VL_WINDOW_ICON} 64 ${VL_ICON_SOURCE}
    DEPENDS ${make_icon_DEPENDS} ${VL_WINDOW_ICON}
    COMMENT "Generating the window's icon"
    VERBATIM)
  add_library(vl_icon STATIC ${VL_ICON_SOURCE} ${CMAKE_SOURCE_DIR}/machines/window/sdl/window_icon.h)
  target_include_directories(vl_icon PUBLIC ${CMAKE_SOURCE_DIR})
  set_target_properties(vl_icon PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(vl_sdl PRIVATE vl_icon)
endif()

foreach(size ${VL_ICON_SIZES})
  install(FILES ${CMAKE_SOURCE_DIR}/docs/icons/${size}x${size}/apps/valounari.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/icons/scalable/apps/valounari.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
