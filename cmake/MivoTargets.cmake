# Helpers that give every target of the project the same warnings, standard and precompiled headers.

set(MIVO_WARNINGS -Wall -Wextra -Werror)

# Qt headers shared by every target; project headers are never precompiled.
set(MIVO_PCH_CORE <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList>
                  <QtCore/QHash> <QtCore/QDateTime> <QtCore/QObject> <memory> <vector>)
set(MIVO_PCH_WIDGETS ${MIVO_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QMainWindow>
                  <QtWidgets/QDialog> <QtWidgets/QTableView> <QtGui/QPainter>)

# mivo_library(NAME SOURCES ... [WIDGETS] [LINK ...])
function(mivo_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LINK" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${MIVO_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  if(ARG_WIDGETS)
    target_precompile_headers(${name} PRIVATE ${MIVO_PCH_WIDGETS})
  else()
    target_precompile_headers(${name} PRIVATE ${MIVO_PCH_CORE})
  endif()
endfunction()

# mivo_executable(NAME SOURCES ... [LINK ...])
function(mivo_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${MIVO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
endfunction()

# mivo_test(NAME SOURCES ... [LINK ...]): one GoogleTest program run headless by CTest.
function(mivo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${MIVO_WARNINGS})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LINK})
  target_precompile_headers(${name} PRIVATE ${MIVO_PCH_WIDGETS} <gtest/gtest.h>)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 180)
endfunction()
