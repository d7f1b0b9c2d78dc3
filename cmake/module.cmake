# One of the program's shared modules, opened with dlopen (app/module_open.h): only its entry
# points are visible, the static libraries it is made of stay inside it, and it is installed in
# LIBDIR/valounari. `source` holds the entry points, `library` the rest; the static libraries
# after it (those of them that this build has) are made position independent for the module.
function(vl_add_module name source library)
  foreach(part ${ARGN})
    if(TARGET ${part})
      set_target_properties(${part} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    endif()
  endforeach()
  add_library(${name} MODULE ${source})
  target_link_libraries(${name} PRIVATE ${library})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
  if(NOT VL_SANITIZE AND NOT VL_TSAN)  # a sanitizer's run-time comes with the program
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
  target_compile_definitions(${name} PRIVATE VL_VERSION="${PROJECT_VERSION}")
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/valounari)
endfunction()
