# What `make install` puts beside the program that the top CMakeLists installs: the manual page,
# the desktop entry, the AppStream metainfo, the licences (the icons: cmake/icon.cmake). The
# manual page and the metainfo carry the version from project().
set(VL_APP_ID org.valounari.valounari CACHE STRING "AppStream component id")

configure_file(${CMAKE_SOURCE_DIR}/docs/valounari.6.in ${CMAKE_BINARY_DIR}/valounari.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/docs/valounari.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/${VL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/valounari.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/docs/valounari.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${VL_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The licences of the code and of the font glyphs built into the program: the Debian package's
# copyright file, which names every file and the glyph data.
install(FILES ${CMAKE_SOURCE_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
