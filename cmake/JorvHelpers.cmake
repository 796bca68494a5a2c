# Build helpers shared by every folder.
#
#   jorv_add_library(<target> SOURCES <files...> [LIBS <libs...>] [WIDGETS])
#     A static library. Include root is the repository root, so headers are
#     included as "studio/audio/audiocapture.h". WIDGETS marks a ui library
#     (links Qt Widgets); engine libraries must not pass it.
#   jorv_add_executable(<target> SOURCES <files...> [LIBS <libs...>])
#     A program, written to bin/ beside the others.
#   jorv_add_test(<name> SOURCES <files...> [LIBS <libs...>] [TIMEOUT <s>] [SERIAL | LOCK <lock>]
#                 [PROCESSORS <n>] [COST <s>] [OWN_SOUND] [PARTS])
#     A Qt Test executable registered with CTest (offscreen platform).
#     SERIAL keeps it from running beside other SERIAL tests (shared services).
#     PROCESSORS: the cores it keeps busy, so that ctest runs fewer beside it.
#     COST: about its seconds, so that ctest starts the long ones first.
#     OWN_SOUND: runs with a sound server of its own, laid out as the test
#     command's, instead of the shared one (tests/support/soundserver).
#     PARTS: registered as the parts below instead of whole, plus a check
#     <name>_parts that every function and row is in one of them.
#   jorv_add_test_part(<name> <part> RUN <function[:row]>... [TIMEOUT <s>]
#                      [SERIAL | LOCK <lock>] [PROCESSORS <n>] [COST <s>])
#     The CTest entry <name>_<part>: those functions (or rows) of the test in
#     a run of their own, beside the other parts unless a lock says otherwise.
#   jorv_add_benchmark(<name> SOURCES <files...> [LIBS <libs...>])
#     A Google Benchmark executable in bench-bin/; never part of CTest.
#
# At the end of configuration every library made without WIDGETS is checked:
# nothing in its whole link closure may be a WIDGETS library or Qt Widgets
# itself, so engines never pull in windows.

set(JORV_PCH_HEADERS
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QList>
  <QtCore/QHash> <QtCore/QMap> <QtCore/QVariant> <QtCore/QJsonObject>
  <QtCore/QJsonArray> <QtCore/QJsonDocument> <QtCore/QFile> <QtCore/QDir>
  <QtCore/QMutex> <QtCore/QDateTime> <QtGui/QImage> <QtGui/QColor>
  <QtGui/QPainter> <vector> <memory> <atomic> <functional>)
set(JORV_PCH_WIDGET_HEADERS ${JORV_PCH_HEADERS}
  <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QLabel>
  <QtWidgets/QPushButton> <QtWidgets/QBoxLayout>)

function(jorv_add_subdirectories root)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
    RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/${root}/CMakeLists.txt"
    "${CMAKE_CURRENT_SOURCE_DIR}/${root}/*/CMakeLists.txt")
  list(SORT lists)
  get_property(done GLOBAL PROPERTY JORV_ADDED_DIRS)
  foreach(l IN LISTS lists)
    get_filename_component(d "${l}" DIRECTORY)
    if(NOT d IN_LIST done)
      add_subdirectory("${d}")
      list(APPEND done "${d}")
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY JORV_ADDED_DIRS "${done}")
endfunction()

function(_jorv_common_target target)
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")
  # _REENTRANT comes with the thread flag of several pkg-config packages; set
  # everywhere, one shared precompiled header fits every target.
  target_compile_definitions(${target} PRIVATE
    QT_NO_FOREACH QT_USE_QSTRINGBUILDER QT_STRICT_ITERATORS _REENTRANT)
endfunction()

function(jorv_add_library target)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  if(A_WIDGETS)
    set_property(GLOBAL APPEND PROPERTY JORV_WIDGET_LIBRARIES ${target})
  else()
    set_property(GLOBAL APPEND PROPERTY JORV_PLAIN_LIBRARIES ${target})
  endif()
  _jorv_common_target(${target})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui ${A_LIBS})
  if(A_WIDGETS)
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
    _jorv_pch_donor(jorv_pch_widgets "${JORV_PCH_WIDGET_HEADERS}" Qt6::Widgets)
    target_precompile_headers(${target} REUSE_FROM jorv_pch_widgets)
  else()
    _jorv_pch_donor(jorv_pch_plain "${JORV_PCH_HEADERS}")
    target_precompile_headers(${target} REUSE_FROM jorv_pch_plain)
  endif()
endfunction()

# Libraries share two precompiled headers, one with widgets and one without,
# rather than each building its own: each is about 150 MB and a quarter
# minute of a core, and a build has some forty libraries.
function(_jorv_pch_donor donor headers)
  if(TARGET ${donor})
    return()
  endif()
  add_library(${donor} STATIC "${PROJECT_SOURCE_DIR}/cmake/pchdonor.cpp")
  _jorv_common_target(${donor})
  target_link_libraries(${donor} PUBLIC Qt6::Core Qt6::Gui ${ARGN})
  target_precompile_headers(${donor} PRIVATE ${headers})
endfunction()

function(jorv_add_executable target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  _jorv_common_target(${target})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${JORV_BIN_DIR}")
endfunction()

function(jorv_add_test name)
  cmake_parse_arguments(A "SERIAL;PARTS;OWN_SOUND" "TIMEOUT;LOCK;PROCESSORS;COST" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _jorv_common_target(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test ${A_LIBS})
  target_compile_definitions(${name} PRIVATE
    JORV_BIN_DIR="${JORV_BIN_DIR}" JORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${JORV_TEST_BIN_DIR}")
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_property(GLOBAL PROPERTY JORV_TEST_TIMEOUT_${name} ${A_TIMEOUT})
  set(run_with)
  if(A_OWN_SOUND)
    set(run_with "${PROJECT_SOURCE_DIR}/tests/support/soundserver" run)
  endif()
  set_property(GLOBAL PROPERTY JORV_TEST_RUN_WITH_${name} ${run_with})
  if(A_PARTS)
    set_property(GLOBAL PROPERTY JORV_TEST_PARTS_${name})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _jorv_add_parts_check ${name})")
    return()
  endif()
  add_test(NAME ${name} COMMAND ${run_with} $<TARGET_FILE:${name}>)
  _jorv_test_properties(${name} ${A_TIMEOUT} "${A_SERIAL}" "${A_LOCK}" "${A_PROCESSORS}" "${A_COST}")
endfunction()

# Runs test `name` again with the vector forms capped at AVX2 and at the
# baseline (JORV_VECTORS), as name_avx2 and name_sse: a test that checks
# pictures against plain references or fixed digests then checks every form
# the processor has.
function(jorv_add_test_vector_forms name)
  get_property(timeout GLOBAL PROPERTY JORV_TEST_TIMEOUT_${name})
  get_property(run_with GLOBAL PROPERTY JORV_TEST_RUN_WITH_${name})
  foreach(form avx2 sse)
    add_test(NAME ${name}_${form} COMMAND ${run_with} $<TARGET_FILE:${name}>)
    _jorv_test_properties(${name}_${form} ${timeout} "" "" "" "")
    set_property(TEST ${name}_${form} APPEND PROPERTY ENVIRONMENT "JORV_VECTORS=${form}")
  endforeach()
endfunction()

function(jorv_add_test_part name part)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT;LOCK;PROCESSORS;COST" "RUN" ${ARGN})
  if(NOT A_RUN)
    message(FATAL_ERROR "jorv_add_test_part(${name} ${part}) names no function to RUN")
  endif()
  if(NOT A_TIMEOUT)
    get_property(A_TIMEOUT GLOBAL PROPERTY JORV_TEST_TIMEOUT_${name})
  endif()
  get_property(run_with GLOBAL PROPERTY JORV_TEST_RUN_WITH_${name})
  set_property(GLOBAL APPEND PROPERTY JORV_TEST_PARTS_${name} ${A_RUN})
  add_test(NAME ${name}_${part} COMMAND ${run_with} $<TARGET_FILE:${name}> ${A_RUN})
  _jorv_test_properties(${name}_${part} ${A_TIMEOUT} "${A_SERIAL}" "${A_LOCK}" "${A_PROCESSORS}" "${A_COST}")
endfunction()

# A test split into parts runs no row twice and leaves none out, also after
# a function or row is added: the test's own list of its rows against the parts.
function(_jorv_add_parts_check name)
  get_property(run GLOBAL PROPERTY JORV_TEST_PARTS_${name})
  add_test(NAME ${name}_parts COMMAND ${CMAKE_COMMAND} -P "${PROJECT_SOURCE_DIR}/cmake/CheckTestParts.cmake"
    $<TARGET_FILE:${name}> ${run})
  set_tests_properties(${name}_parts PROPERTIES TIMEOUT 60
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
endfunction()

function(_jorv_test_properties entry timeout serial lock processors cost)
  # OMP_THREAD_LIMIT: tesseract, which reads words back, spins its OpenMP
  # threads, and beside many tests on a busy machine one reading then took
  # over 30 s instead of a fraction of one.
  # QTEST_FUNCTION_TIMEOUT: Qt Test's own watchdog (5 minutes a function)
  # would end a long test on a busy machine before its TIMEOUT does.
  math(EXPR watchdog_ms "${timeout} * 1000")
  set_tests_properties(${entry} PROPERTIES TIMEOUT ${timeout}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;JORV_PELMO_BIND=127.0.0.1;OMP_THREAD_LIMIT=1;QTEST_FUNCTION_TIMEOUT=${watchdog_ms}")
  # SERIAL: one test at a time among those sharing the test peers (sound
  # server sinks, fixed ports, timing against real programs). LOCK names a
  # narrower group, such as the stream tests that only talk to their own
  # ffmpeg peers on free ports.
  if(serial)
    set_tests_properties(${entry} PROPERTIES RESOURCE_LOCK jorv_services)
  elseif(lock)
    set_tests_properties(${entry} PROPERTIES RESOURCE_LOCK ${lock})
  endif()
  if(processors)
    set_tests_properties(${entry} PROPERTIES PROCESSORS ${processors})
  endif()
  # Without a cost ctest starts a clean build's tests in their order, and a
  # long one started last ends the run minutes after all the others. The
  # SERIAL ones, and those sharing a LOCK, come one after another: they go
  # first, so that their chain runs from the start instead of after
  # everything else.
  if((serial OR lock) AND NOT cost)
    set(cost 150)
  endif()
  if(cost)
    set_tests_properties(${entry} PROPERTIES COST ${cost})
  endif()
endfunction()

function(jorv_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _jorv_common_target(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${JORV_BENCH_BIN_DIR}")
endfunction()

# Qt's own libraries that bring in widgets.
set(JORV_QT_WIDGET_TARGETS Qt6::Widgets Qt6::WebEngineWidgets Qt6::OpenGLWidgets Qt6::MultimediaWidgets
  Qt6::QuickWidgets Qt6::PrintSupport)

# The studio's model and engines read settings through the model, never SQL.
set(JORV_NO_SQL_LIBRARIES studio_model studio_audio studio_sources studio_engine)

# The direct link items of a target, without generator expressions other
# than $<LINK_ONLY:...> (whose target still ends up in the link).
function(_jorv_link_items target out)
  set(items)
  get_target_property(imported ${target} IMPORTED)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  if(interface)
    list(APPEND items ${interface})
  endif()
  get_target_property(type ${target} TYPE)
  if(NOT imported AND NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND items ${own})
    endif()
  endif()
  set(result)
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<LINK_ONLY:([^$<>]+)>$")
      set(item "${CMAKE_MATCH_1}")
    endif()
    if(item MATCHES "^::@" OR item MATCHES "\\$<")
      continue()
    endif()
    if(TARGET ${item})
      list(APPEND result ${item})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(_jorv_check_widget_links)
  get_property(plain GLOBAL PROPERTY JORV_PLAIN_LIBRARIES)
  get_property(widgets GLOBAL PROPERTY JORV_WIDGET_LIBRARIES)
  list(APPEND widgets ${JORV_QT_WIDGET_TARGETS})
  foreach(library IN LISTS plain)
    # Breadth-first over the link closure, remembering how each was reached.
    set(queue ${library})
    set(seen ${library})
    string(MAKE_C_IDENTIFIER "${library}" id)
    set(path_${id} ${library})
    while(queue)
      list(POP_FRONT queue current)
      string(MAKE_C_IDENTIFIER "${current}" current_id)
      _jorv_link_items(${current} next)
      foreach(item IN LISTS next)
        if(item IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${item})
        string(MAKE_C_IDENTIFIER "${item}" id)
        set(path_${id} "${path_${current_id}} -> ${item}")
        if(item IN_LIST widgets)
          message(FATAL_ERROR "Library ${library} is built without widgets but links ${item}, which uses Qt "
            "Widgets (${path_${id}}). Move the window code into a WIDGETS library (an _ui one) or drop the link.")
        endif()
        if(library IN_LIST JORV_NO_SQL_LIBRARIES AND item STREQUAL "Qt6::Sql")
          message(FATAL_ERROR "Library ${library} is an engine but links Qt SQL (${path_${id}}). "
            "Read settings through the model's SettingsStore and leave the database to studio_app.")
        endif()
        list(APPEND queue ${item})
      endforeach()
    endwhile()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _jorv_check_widget_links)
