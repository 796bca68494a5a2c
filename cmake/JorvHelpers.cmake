# Build helpers shared by every folder.
#
#   jorv_add_library(<target> SOURCES <files...> [LIBS <libs...>] [WIDGETS])
#     A static library. Include root is the repository root, so headers are
#     included as "studio/audio/audiocapture.h". WIDGETS marks a ui library
#     (links Qt Widgets); engine libraries must not pass it.
#   jorv_add_executable(<target> SOURCES <files...> [LIBS <libs...>])
#     A program, written to bin/ beside the others.
#   jorv_add_test(<name> SOURCES <files...> [LIBS <libs...>] [TIMEOUT <s>] [SERIAL])
#     A Qt Test executable registered with CTest (offscreen platform).
#     SERIAL keeps it from running beside other SERIAL tests (shared services).
#   jorv_add_benchmark(<name> SOURCES <files...> [LIBS <libs...>])
#     A Google Benchmark executable in bench-bin/; never part of CTest.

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
  target_compile_definitions(${target} PRIVATE
    QT_NO_FOREACH QT_USE_QSTRINGBUILDER QT_STRICT_ITERATORS)
endfunction()

function(jorv_add_library target)
  cmake_parse_arguments(A "WIDGETS" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${A_SOURCES})
  _jorv_common_target(${target})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui ${A_LIBS})
  if(A_WIDGETS)
    target_link_libraries(${target} PUBLIC Qt6::Widgets)
    target_precompile_headers(${target} PRIVATE ${JORV_PCH_WIDGET_HEADERS})
  else()
    target_precompile_headers(${target} PRIVATE ${JORV_PCH_HEADERS})
  endif()
endfunction()

function(jorv_add_executable target)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${A_SOURCES})
  _jorv_common_target(${target})
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${JORV_BIN_DIR}")
endfunction()

function(jorv_add_test name)
  cmake_parse_arguments(A "SERIAL" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _jorv_common_target(${name})
  target_link_libraries(${name} PRIVATE Qt6::Test ${A_LIBS})
  target_compile_definitions(${name} PRIVATE
    JORV_BIN_DIR="${JORV_BIN_DIR}" JORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${JORV_TEST_BIN_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
  if(A_SERIAL)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK jorv_services)
  endif()
endfunction()

function(jorv_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  _jorv_common_target(${name})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${A_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${JORV_BENCH_BIN_DIR}")
endfunction()
