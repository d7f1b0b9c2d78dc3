# What `make install` puts beside the program that the top CMakeLists installs: the manual page,
# the desktop entry, the AppStream metainfo, the licences (the icons: cmake/icon.cmake). The
# manual page and the metainfo carry the version from project().
set(VL_APP_ID org.valounari.valounari CACHE STRING "AppStream component id")
# None yet: the project has no public home page. Set, it goes into the metainfo.
set(VL_HOMEPAGE_URL "" CACHE STRING "The project's home page, for the AppStream metainfo")
if(VL_HOMEPAGE_URL)
  set(VL_HOMEPAGE_ELEMENT "<url type=\"homepage\">${VL_HOMEPAGE_URL}</url>")
else()
  set(VL_HOMEPAGE_ELEMENT "<!-- <url type=\"homepage\">VL_HOMEPAGE_URL</url> -->")
endif()

configure_file(${CMAKE_SOURCE_DIR}/docs/valounari.6.in ${CMAKE_BINARY_DIR}/valounari.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/valounari.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${VL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/valounari.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The desktop entry is written at install time, when the prefix is final (cmake/desktop_entry.cmake).
install(CODE "
  set(VL_DESKTOP_IN \"${CMAKE_SOURCE_DIR}/docs/valounari.desktop.in\")
  set(VL_DESKTOP_OUT \"${CMAKE_BINARY_DIR}/valounari.desktop\")
  set(VL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(VL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/desktop_entry.cmake)
install(FILES ${CMAKE_BINARY_DIR}/${VL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The licences of the code and of the font glyphs built into the program: the Debian package's
# copyright file, which names every file and the glyph data.
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Last: the menus' caches (cmake/desktop_caches.cmake), and the prefix for the uninstall target,
# which removes what install_manifest.txt lists.
set(VL_INSTALLED_PREFIX ${CMAKE_BINARY_DIR}/install_prefix.txt)
install(CODE "file(WRITE \"${VL_INSTALLED_PREFIX}\" \"\${CMAKE_INSTALL_PREFIX}\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/desktop_caches.cmake)
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DVL_MANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DVL_MANIFEST_PREFIX=${VL_INSTALLED_PREFIX} -DVL_DATADIR=${CMAKE_INSTALL_DATADIR}
          -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what was installed from this build folder"
  VERBATIM)
