# The manual page and the desktop entry, beside the program that the top CMakeLists installs.
install(FILES ${CMAKE_SOURCE_DIR}/docs/valounari.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/docs/valounari.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The licences of the code and of the font glyphs built into the program.
install(FILES ${CMAKE_SOURCE_DIR}/docs/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
