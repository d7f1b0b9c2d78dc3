# Run at the end of `cmake --install` and of the uninstall target: when installing for this
# system (no DESTDIR; a package's build leaves this to the package manager's triggers), the
# icon theme's cache and the desktop entries' database are made anew, so that menus show the
# game (or no longer show it) without a new login. Either tool may be missing.
# Set before: VL_DATADIR (relative to the prefix or absolute).
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
cmake_path(ABSOLUTE_PATH VL_DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE datadir)
find_program(VL_ICON_CACHE_TOOL gtk-update-icon-cache)
if(VL_ICON_CACHE_TOOL AND IS_DIRECTORY "${datadir}/icons/hicolor")
  execute_process(COMMAND "${VL_ICON_CACHE_TOOL}" --quiet --force --ignore-theme-index
                          "${datadir}/icons/hicolor")
endif()
find_program(VL_DESKTOP_DATABASE_TOOL update-desktop-database)
if(VL_DESKTOP_DATABASE_TOOL AND IS_DIRECTORY "${datadir}/applications")
  execute_process(COMMAND "${VL_DESKTOP_DATABASE_TOOL}" --quiet "${datadir}/applications")
endif()
