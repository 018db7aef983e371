# Helpers that give every target of the project the same warnings, standard and precompiled headers.

set(MIVO_WARNINGS -Wall -Wextra -Werror)

# Qt headers shared by every target; project headers are never precompiled.
set(MIVO_PCH_CORE <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList>
                  <QtCore/QHash> <QtCore/QDateTime> <QtCore/QObject> <memory> <vector>)
set(MIVO_PCH_WIDGETS ${MIVO_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QMainWindow>
                  <QtWidgets/QDialog> <QtWidgets/QTableView> <QtGui/QPainter>)

# A window family includes its own headers, those of platform/ and common/, and those of the folders it
# names in FAMILY: its program's shell and the edges docs/architecture.md allows. Any other project
# header stops the configuration with the file and the include.
function(mivo_check_family_includes name)
  file(RELATIVE_PATH own "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(allowed platform/ common/ "${own}/")
  foreach(folder IN LISTS ARGN)
    list(APPEND allowed "${folder}/")
  endforeach()
  foreach(source IN LISTS ARG_SOURCES)
    file(STRINGS "${CMAKE_CURRENT_SOURCE_DIR}/${source}" includes REGEX "^#include \"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([^\"]*)\".*" "\\1" header "${line}")
      set(permitted FALSE)
      foreach(prefix IN LISTS allowed)
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          set(permitted TRUE)
        endif()
      endforeach()
      if(NOT permitted)
        message(FATAL_ERROR "${own}/${source} (target ${name}) includes ${header}, outside its family's edges")
      endif()
    endforeach()
  endforeach()
endfunction()

# mivo_library(NAME SOURCES ... [WIDGETS] [FAMILY folder ...] [LINK ...])
function(mivo_library name)
  cmake_parse_arguments(ARG "WIDGETS" "" "SOURCES;LINK;FAMILY" ${ARGN})
  if(DEFINED ARG_FAMILY OR "FAMILY" IN_LIST ARGN)
    mivo_check_family_includes(${name} ${ARG_FAMILY})
  endif()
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
    TIMEOUT ${MIVO_TEST_TIMEOUT})
endfunction()

# mivo_fuzz_target(NAME SOURCES ... [LINK ...]): one libFuzzer program (MIVO_FUZZ builds), part of the target "fuzz".
function(mivo_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${MIVO_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LINK})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz ${name})
endfunction()
