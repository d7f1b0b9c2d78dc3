# The PNG writer in a shared module of its own (valounari-png.so), which the program linked
# against the shared libraries loads with dlopen at the first picture it writes: a run that
# writes none never loads libpng and zlib (about a tenth of a millisecond of every start).
# Installed beside the window's module in LIBDIR/valounari. The program linked whole has libpng
# built in (cmake/program.cmake).
vl_add_module(valounari-png ${CMAKE_SOURCE_DIR}/platform/output/png_module.cpp vl_png
  vl_png vl_platform vl_font)

# Building the program builds the writer it loads.
if(VL_MODULE_PROGRAM)
  add_dependencies(${VL_MODULE_PROGRAM} valounari-png)
endif()
