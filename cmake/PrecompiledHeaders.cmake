# Precompiled headers: the standard library, Qt Core and QCoro that nearly every source includes
# (and GoogleTest for the tests) are parsed once per kind of target instead of once per source.
# Each kind has one small target that compiles its headers; the libraries and programs of that
# kind reuse its result (REUSE_FROM). GCC takes a precompiled header only where the macros it
# was built with agree with the source's, so those targets carry just the definitions every
# consumer shares (-Winvalid-pch, which CMake adds, names any source that cannot use it).
# A header is listed when most sources of the kind include it: every source pays for loading
# each one (and for the templates its inline code needs), so a header few sources read costs
# more than it saves (nlohmann-json, Qt Quick). -DONDRAVA_PRECOMPILED_HEADERS=OFF builds
# without them, which also shows a source that leans on a header it does not include.
# They are made for GCC, whose headers ccache reuses with the sloppiness the launcher sets and
# -fpch-preprocess; the clang builds (make fuzz) go without.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(pch_default ON)
else()
  set(pch_default OFF)
endif()
option(ONDRAVA_PRECOMPILED_HEADERS "Parse the common headers once per kind of target" ${pch_default})

set(ONDRAVA_PCH_COMMON
  <algorithm> <chrono> <cmath> <functional> <limits> <map> <memory> <optional> <utility>
  <variant> <vector>
  <QtCore/QAbstractListModel> <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDateTime>
  <QtCore/QDir> <QtCore/QElapsedTimer> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash>
  <QtCore/QList> <QtCore/QLocale> <QtCore/QMap> <QtCore/QMutex> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QRegularExpression> <QtCore/QSet> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QUuid> <QtCore/QVariant>
  <QtQml/qqmlregistration.h>
  <QCoro/QCoroTask>)
set(ONDRAVA_PCH_TEST ${ONDRAVA_PCH_COMMON} <gtest/gtest.h>)

# _ondrava_pch_target(NAME HEADERS ... LIBS ... INCLUDES_OF ...): the target that compiles one
# kind's headers. LIBS give their definitions too; INCLUDES_OF only their include folders, so
# that no module definition (QT_GUI_LIB, …) is missing from a source that uses the result.
function(_ondrava_pch_target name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS;INCLUDES_OF" ${ARGN})
  # CMake needs a source of the target's own besides the headers.
  set(source ${CMAKE_BINARY_DIR}/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// Compiles nothing but ${name}'s precompiled headers.\n")
  add_library(${name} OBJECT ${source})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  foreach(lib IN LISTS P_INCLUDES_OF)
    target_include_directories(${name} SYSTEM PRIVATE $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  # The libraries' pkg-config flags give every consumer -pthread, which defines _REENTRANT.
  target_compile_options(${name} PRIVATE -pthread)
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# ondrava_precompiled_kinds(): the targets of the kinds, defined before any target that uses them
# (CMake resolves a reused header in that order). Test needs GoogleTest found.
function(ondrava_precompiled_kinds)
  if(NOT ONDRAVA_PRECOMPILED_HEADERS)
    return()
  endif()
  if(NOT TARGET OndravaPrecompiledCommon)
    _ondrava_pch_target(OndravaPrecompiledCommon HEADERS ${ONDRAVA_PCH_COMMON}
      LIBS Qt6::Core INCLUDES_OF Qt6::Qml QCoro6::Core)
  endif()
  if(TARGET GTest::gtest AND NOT TARGET OndravaPrecompiledTest)
    _ondrava_pch_target(OndravaPrecompiledTest HEADERS ${ONDRAVA_PCH_TEST}
      LIBS Qt6::Core GTest::gtest INCLUDES_OF Qt6::Qml QCoro6::Core)
  endif()
endfunction()
ondrava_precompiled_kinds()

# ondrava_precompiled(KIND TARGET ...): TARGETs use the precompiled headers of KIND (Common or Test).
function(ondrava_precompiled kind)
  if(NOT ONDRAVA_PRECOMPILED_HEADERS)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    get_target_property(done ${target} ONDRAVA_PRECOMPILED)
    if(done)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES ONDRAVA_PRECOMPILED ${kind})
    target_precompile_headers(${target} REUSE_FROM OndravaPrecompiled${kind})
    # Marks where the header was taken in preprocessed output, which ccache hashes when it
    # cannot match a source directly.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)
  endforeach()
endfunction()
