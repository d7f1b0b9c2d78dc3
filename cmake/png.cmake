# The PNG writer in a shared module of its own (valounari-png.so), which the program loads with
# dlopen at the first picture it writes: a run that writes none never loads libpng and zlib
# (about a tenth of a millisecond of every start). Installed beside the window's module in
# LIBDIR/valounari.
foreach(target vl_png vl_output_file vl_headless_core vl_platform vl_font)
  if(TARGET ${target})
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
endforeach()

add_library(valounari-png MODULE ${CMAKE_SOURCE_DIR}/platform/headless/png_module.cpp)
set_target_properties(valounari-png PROPERTIES PREFIX "" SUFFIX ".so"
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_link_libraries(valounari-png PRIVATE vl_png)
target_link_options(valounari-png PRIVATE -Wl,--exclude-libs,ALL)
if(NOT VL_SANITIZE AND NOT VL_TSAN)  # a sanitizer's run-time comes with the program
  target_link_options(valounari-png PRIVATE -Wl,-z,defs)
endif()
target_compile_definitions(valounari-png PRIVATE VL_VERSION="${PROJECT_VERSION}")
install(TARGETS valounari-png LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/valounari)

# Building the program builds the writer it loads.
add_dependencies(valounari valounari-png)
