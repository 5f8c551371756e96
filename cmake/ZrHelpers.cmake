# Project-wide target helpers: warnings, sanitizers, RPATH, tests and benches.
include_guard(GLOBAL)

# zr_target_defaults(target): our warnings and sanitizer flags.
function(zr_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(ZR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(ZR_SANITIZE)
    target_compile_options(${target} PRIVATE
      -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# zr_set_rpath(target dir): reach build/lib from the target's output directory.
function(zr_set_rpath target outdir)
  file(RELATIVE_PATH rel ${outdir} ${ZR_LIB_DIR})
  if(rel STREQUAL "")
    set(rel ".")
  endif()
  set_target_properties(${target} PROPERTIES BUILD_RPATH "$ORIGIN/${rel}")
endfunction()

# zr_add_program(NAME SOURCES ... [LIBS ...] [OUTPUT_DIR d]): a program in build/bin (or d).
function(zr_add_program name)
  cmake_parse_arguments(P "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OUTPUT_DIR)
    set(P_OUTPUT_DIR ${ZR_BIN_DIR})
  endif()
  add_executable(${name} ${P_SOURCES})
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${P_OUTPUT_DIR})
  zr_target_defaults(${name})
  zr_set_rpath(${name} ${P_OUTPUT_DIR})
endfunction()

set(ZR_TEST_HOME_ROOT ${CMAKE_BINARY_DIR}/test-home)
set(ZR_LSAN_SUPP ${CMAKE_SOURCE_DIR}/cmake/lsan.supp)

# zr_add_test(NAME SOURCES ... LIBS ... LABELS ... [WORKING_DIRECTORY d] [RUN_SERIAL])
# A QtTest binary under CTest with a private, emptied HOME and offscreen Qt; the
# event log goes to that HOME too.
function(zr_add_test name)
  cmake_parse_arguments(T "RUN_SERIAL" "WORKING_DIRECTORY" "SOURCES;LIBS;LABELS" ${ARGN})
  if(ZR_SANITIZE)
    list(FIND T_LABELS sanitize has_sanitize)
    if(has_sanitize EQUAL -1)
      return()
    endif()
  endif()
  set(outdir ${CMAKE_BINARY_DIR}/tests)
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${outdir})
  zr_target_defaults(${name})
  zr_set_rpath(${name} ${outdir})
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${outdir})
  endif()
  set(home ${ZR_TEST_HOME_ROOT}/${name})
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env --unset=ZR_EVENT_LOG
      QT_QPA_PLATFORM=offscreen TZ=UTC LC_ALL=C.UTF-8
      HOME=${home} XDG_CONFIG_HOME=${home}/.config XDG_STATE_HOME=${home}/.local/state
      ${CMAKE_COMMAND} -DHOME=${home} -DCMD=$<TARGET_FILE:${name}>
        -P ${CMAKE_SOURCE_DIR}/cmake/ZrRunTest.cmake
    WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set(env "")
  if(ZR_SANITIZE)
    list(APPEND env
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1"
      "LSAN_OPTIONS=suppressions=${ZR_LSAN_SUPP}:print_suppressions=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  # A hung test fails in minutes rather than holding CI for ctest's default 25.
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" ENVIRONMENT "${env}" TIMEOUT 300)
  if(T_RUN_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()

# zr_add_bench(NAME SOURCES ... [LIBS ...] [WORKING_DIRECTORY d]): a Google Benchmark
# binary in build/bench, smoke-run once by the bench_smoke test with ZR_BENCH_SMALL=1.
function(zr_add_bench name)
  if(ZR_SANITIZE)
    return()
  endif()
  cmake_parse_arguments(B "" "WORKING_DIRECTORY" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${B_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZR_BENCH_DIR})
  zr_target_defaults(${name})
  zr_set_rpath(${name} ${ZR_BENCH_DIR})
  if(NOT B_WORKING_DIRECTORY)
    set(B_WORKING_DIRECTORY ${ZR_BENCH_DIR})
  endif()
  add_test(NAME bench_smoke_${name}
    COMMAND ${CMAKE_COMMAND} -E env ZR_BENCH_SMALL=1 QT_QPA_PLATFORM=offscreen
      $<TARGET_FILE:${name}> --benchmark_min_time=0.001
    WORKING_DIRECTORY ${B_WORKING_DIRECTORY})
  set_tests_properties(bench_smoke_${name} PROPERTIES LABELS "bench_smoke")
endfunction()

set(ZR_CODEC_DIR ${ZR_BIN_DIR}/codecs)
set(ZR_CODEC_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/codec-plugin.map)

# zr_add_codec_plugin(NAME SOURCES ... [LIBS ...] [OUTPUT_DIR d] [ENGINE]): a codec
# plug-in NAME.so (no "lib" prefix) in build/bin/codecs (or d), linked with zrcodec,
# exporting only codec_register_v2_0. ENGINE links the engine and takes its version
# script from zr_add_engine_plugin. A CTest checks the exported symbols with nm.
function(zr_add_codec_plugin name)
  cmake_parse_arguments(C "ENGINE" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT C_OUTPUT_DIR)
    set(C_OUTPUT_DIR ${ZR_CODEC_DIR})
  endif()
  add_library(${name} MODULE ${C_SOURCES})
  target_link_libraries(${name} PRIVATE zrcodec ${C_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${C_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  zr_target_defaults(${name})
  zr_set_rpath(${name} ${C_OUTPUT_DIR})
  if(C_ENGINE)
    include(ZrEnginePlugin)
    zr_add_engine_plugin(${name} EXPORTS codec_register_v2_0)
  else()
    target_link_options(${name} PRIVATE "-Wl,--version-script=${ZR_CODEC_VERSION_SCRIPT}")
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ZR_CODEC_VERSION_SCRIPT})
  endif()
  add_test(NAME ${name}_exports
    COMMAND ${CMAKE_COMMAND} -DPLUGIN=$<TARGET_FILE:${name}> -DSYMBOL=codec_register_v2_0
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ZrCheckExports.cmake)
  set_tests_properties(${name}_exports PROPERTIES LABELS "codec")
endfunction()

set(ZR_WIDGET_DIR ${ZR_BIN_DIR}/widgets)
set(ZR_WIDGET_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/widget-plugin.map)

# zr_add_widget_plugin(NAME SOURCES ... [LIBS ...] [OUTPUT_DIR d]): a Qt filter widget
# plug-in NAME.so (no "lib" prefix) in build/bin/widgets (or d), linked with Qt Widgets
# and zrwidget_iface, exporting only the two entry points moc emits. A CTest checks the
# exported symbols with nm.
function(zr_add_widget_plugin name)
  cmake_parse_arguments(W "" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT W_OUTPUT_DIR)
    set(W_OUTPUT_DIR ${ZR_WIDGET_DIR})
  endif()
  add_library(${name} MODULE ${W_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Widgets zrwidget_iface ${W_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${W_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  zr_target_defaults(${name})
  zr_set_rpath(${name} ${W_OUTPUT_DIR})
  target_link_options(${name} PRIVATE "-Wl,--version-script=${ZR_WIDGET_VERSION_SCRIPT}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ZR_WIDGET_VERSION_SCRIPT})
  add_test(NAME ${name}_exports
    COMMAND ${CMAKE_COMMAND} -DPLUGIN=$<TARGET_FILE:${name}>
      -DSYMBOLS=qt_plugin_instance,qt_plugin_query_metadata_v2
      -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/ZrCheckExports.cmake)
  set_tests_properties(${name}_exports PROPERTIES LABELS "filterwidgets")
endfunction()
