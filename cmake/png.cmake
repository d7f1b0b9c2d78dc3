# The PNG writer in a shared module of its own (valounari-png.so), which the program loads with
# dlopen at the first picture it writes: a run that writes none never loads libpng and zlib
# (about a tenth of a millisecond of every start). Installed beside the window's module in
# LIBDIR/valounari.
vl_add_module(valounari-png ${CMAKE_SOURCE_DIR}/platform/output/png_module.cpp vl_png
  vl_png vl_platform vl_font)

# Building the program builds the writer it loads.
add_dependencies(valounari valounari-png)
