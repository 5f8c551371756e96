# zr_add_engine_plugin(<target> EXPORTS <symbol>...): links zrengine into the shared
# library <target> and exports only the named symbols through a linker version script,
# so each plug-in keeps its own copy of the engine's process-wide state.
include_guard(GLOBAL)

function(zr_add_engine_plugin target)
  cmake_parse_arguments(P "" "" "EXPORTS" ${ARGN})
  if(NOT P_EXPORTS)
    message(FATAL_ERROR "zr_add_engine_plugin(${target}): EXPORTS needs at least one symbol")
  endif()
  set(script "{\n  global:\n")
  foreach(sym IN LISTS P_EXPORTS)
    string(APPEND script "    ${sym};\n")
  endforeach()
  string(APPEND script "  local: *;\n};\n")
  set(map ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  file(CONFIGURE OUTPUT ${map} CONTENT "${script}")
  target_link_libraries(${target} PRIVATE zrengine)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${map}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
