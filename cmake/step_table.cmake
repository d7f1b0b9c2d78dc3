# The speaker synth's step table (platform/speaker_step.h), computed while the program is built
# by a generator built for the machine that runs the build, and linked as constant data: the
# program then neither computes it nor calls the maths library (sin, sqrt) to, so a run loads
# no libm. Defines VL_STEP_TABLE_SOURCE, for vl_platform.
include(${CMAKE_CURRENT_LIST_DIR}/build_tool.cmake)
vl_build_tool(make_step_table
  SOURCES ${VL_TOOLS_ROOT}/tools/make_step_table.cpp ${VL_TOOLS_ROOT}/platform/speaker_step.cpp)

set(VL_STEP_TABLE_SOURCE ${CMAKE_BINARY_DIR}/generated/step_table_data.cpp)
add_custom_command(
  OUTPUT ${VL_STEP_TABLE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${make_step_table_COMMAND} ${VL_STEP_TABLE_SOURCE}
  DEPENDS ${make_step_table_DEPENDS}
  COMMENT "Computing the speaker's step table"
  VERBATIM)
# The table alone, for the cross build's test (tests/build_tools_test.sh).
add_custom_target(vl_step_table_source DEPENDS ${VL_STEP_TABLE_SOURCE})
