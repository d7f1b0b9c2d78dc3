# The uninstall target (cmake/install.cmake): removes every file that the last `cmake --install`
# of this build folder installed, as its install_manifest.txt lists them (DESTDIR included), then
# the program's own folders once empty, and refreshes the menus' caches as installing did.
# Set before: VL_MANIFEST, VL_MANIFEST_PREFIX (the file that holds the prefix installed to),
# VL_DATADIR.
if(NOT EXISTS "${VL_MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${VL_MANIFEST} is missing (nothing was installed "
                      "from this build folder)")
endif()
file(STRINGS "${VL_MANIFEST}" installed)
set(folders "")
foreach(file IN LISTS installed)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  cmake_path(GET file PARENT_PATH folder)
  cmake_path(GET folder FILENAME name)
  if(name STREQUAL "valounari")
    list(APPEND folders "${folder}")
  endif()
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  file(GLOB left LIST_DIRECTORIES true "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
file(REMOVE "${VL_MANIFEST}")
# The prefix that installing used, which `cmake --install --prefix` may have changed.
file(READ "${VL_MANIFEST_PREFIX}" CMAKE_INSTALL_PREFIX)
file(REMOVE "${VL_MANIFEST_PREFIX}")
include("${CMAKE_CURRENT_LIST_DIR}/desktop_caches.cmake")
