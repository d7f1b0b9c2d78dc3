# What `make install` puts beside the program that the top CMakeLists installs: the manual page,
# the desktop entry, the licences. The manual page carries the version from project().
configure_file(${CMAKE_SOURCE_DIR}/docs/valounari.6.in ${CMAKE_BINARY_DIR}/valounari.6 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/valounari.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/docs/valounari.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The licences of the code and of the font glyphs built into the program.
install(FILES ${CMAKE_SOURCE_DIR}/docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
