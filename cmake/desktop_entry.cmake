# Run by `cmake --install` (install(SCRIPT) in cmake/install.cmake), where the prefix is known at
# last: writes and installs the desktop entry. Its Exec names the program alone where the
# program's folder is on the usual PATH, else by its installed path (quoted as the desktop entry
# format wants when it holds a blank or another reserved character).
# Set before: VL_DESKTOP_IN, VL_DESKTOP_OUT, VL_BINDIR, VL_DATADIR (relative to the prefix or
# absolute).
set(path_dirs /usr/local/sbin /usr/local/bin /usr/sbin /usr/bin /sbin /bin /usr/local/games
              /usr/games)
cmake_path(ABSOLUTE_PATH VL_BINDIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE bindir)
string(REGEX REPLACE "(.)/$" "\\1" bindir "${bindir}")
list(FIND path_dirs "${bindir}" on_path)  # not IN_LIST: install scripts run with no policies set
if(on_path GREATER -1)
  set(VL_DESKTOP_EXEC valounari)
else()
  set(exec "${bindir}/valounari")
  if(exec MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    # Inside quotes \ " ` $ take a backslash, and the file's own escapes double every backslash.
    string(REPLACE "\\" "\\\\\\\\" exec "${exec}")
    foreach(char "\"" "`" "$")
      string(REPLACE "${char}" "\\\\${char}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
  endif()
  string(REPLACE "%" "%%" VL_DESKTOP_EXEC "${exec}")
endif()
configure_file("${VL_DESKTOP_IN}" "${VL_DESKTOP_OUT}" @ONLY)
cmake_path(ABSOLUTE_PATH VL_DATADIR BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
           OUTPUT_VARIABLE datadir)
file(INSTALL DESTINATION "${datadir}/applications" TYPE FILE FILES "${VL_DESKTOP_OUT}")
