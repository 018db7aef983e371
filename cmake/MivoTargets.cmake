# Helpers that give every target of the project the same warnings, standard and precompiled headers.

set(MIVO_WARNINGS -Wall -Wextra -Werror)
# A unity build includes each source into a unit of a few: GCC then takes a test fixture kept in a source's
# anonymous namespace for one in a header, which is what -Wsubobject-linkage warns of.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND MIVO_WARNINGS -Wno-subobject-linkage)
endif()

# Qt headers shared by every target; project headers are never precompiled.
set(MIVO_PCH_CORE <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QList>
                  <QtCore/QHash> <QtCore/QDateTime> <QtCore/QObject> <memory> <vector>)
set(MIVO_PCH_WIDGETS ${MIVO_PCH_CORE} <QtWidgets/QWidget> <QtWidgets/QMainWindow>
                  <QtWidgets/QDialog> <QtWidgets/QTableView> <QtGui/QPainter>)
set(MIVO_PCH_TEST ${MIVO_PCH_WIDGETS} <gtest/gtest.h>)

# With GCC every target of a kind reuses one precompiled header, made once by a holder target of its own: a
# header per target cost as much compile time as a few hundred sources and a few hundred megabytes each. The
# targets differ only in macros these headers never read (QT_GUI_LIB, a test's own), which GCC accepts;
# -Winvalid-pch with -Werror stops the build should a target ever differ in a way that matters. clang refuses
# a header made with other macros, so there each target keeps its own.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(MIVO_SHARED_PCH TRUE)
else()
  set(MIVO_SHARED_PCH FALSE)
endif()

# mivo_precompile(TARGET KIND LINK...): gives TARGET the precompiled headers of KIND (CORE, WIDGETS or TEST), shared
# through the holder mivo_pch_<kind>, which is built from an empty source against LINK.
function(mivo_precompile target kind)
  if(NOT MIVO_SHARED_PCH)
    target_precompile_headers(${target} PRIVATE ${MIVO_PCH_${kind}})
    return()
  endif()
  string(TOLOWER "mivo_pch_${kind}" holder)
  if(NOT TARGET ${holder})
    set(source "${PROJECT_BINARY_DIR}/${holder}.cpp")
    if(NOT EXISTS "${source}")
      file(WRITE "${source}" "// Holds the precompiled headers its kind of target shares.\n")
    endif()
    add_library(${holder} STATIC "${source}")
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(${holder} PRIVATE ${MIVO_WARNINGS})
    target_include_directories(${holder} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${holder} PRIVATE ${ARGN})
    target_precompile_headers(${holder} PRIVATE ${MIVO_PCH_${kind}})
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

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
    mivo_precompile(${name} WIDGETS Qt6::Widgets)
  else()
    mivo_precompile(${name} CORE Qt6::Core)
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
  mivo_precompile(${name} TEST Qt6::Widgets GTest::gtest)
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
