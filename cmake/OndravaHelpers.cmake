# ondrava_add_test(NAME name SOURCES ... LIBS ...)
# One test program, run through CTest with the shared test main (offscreen Qt).
function(ondrava_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE OndravaTestMain OndravaTestSupport ${T_LIBS})
  ondrava_precompiled(Test ${T_NAME})
  # One name=value only: PROPERTIES is a list, so a second would be read as a property's name and
  # shift the ones after it (TIMEOUT was lost that way, and a software scene graph never set).
  set(properties TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  list(FILTER T_SOURCES INCLUDE REGEX "DesktopTest\\.cpp$")
  if(NOT T_SOURCES)
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
    return()
  endif()
  # Tests that drive windows on a private X display take turns (PrivateDisplay). ctest is told,
  # so that it runs them one after another and their time limit counts from their own start:
  # started side by side, the last of them waited out its turn and then ran beside another.
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "-*DesktopTest.*"
    PROPERTIES ${properties})
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_FILTER "*DesktopTest.*"
    PROPERTIES ${properties} RESOURCE_LOCK ondrava-desktop)
endfunction()

# ondrava_add_bench(NAME name SOURCES ... LIBS ...)
function(ondrava_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark OndravaTestSupport OndravaBenchSupport ${B_LIBS})
  ondrava_precompiled(Test ${B_NAME})
endfunction()

# ondrava_role_sources(VAR): the C++ sources and headers of the current role folder.
# Globbed, so that several people can add files to one role without touching its CMakeLists.
function(ondrava_role_sources var)
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# ondrava_translations(TARGET ROLE): compiles translations/<ROLE>_en.ts into the target's
# resources under :/i18n/ when the file exists. Stored uncompressed: a translator then reads the
# texts where they lie in the program, where it unpacks a compressed file into memory of its own,
# and two load each file (the interface's and the texts the tools build).
function(ondrava_translations target role)
  set(ts ${CMAKE_CURRENT_SOURCE_DIR}/translations/${role}_en.ts)
  if(EXISTS ${ts})
    qt_add_translations(${target} TS_FILES ${ts} QM_FILES_OUTPUT_VARIABLE qm)
    qt_add_resources(${target} "${target}_texts" PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR}
      FILES ${qm} OPTIONS -no-compress)
  endif()
endfunction()

# ondrava_role_tests(ROLE LIBS ...): one test program per role from every *Test.cpp in the folder.
function(ondrava_role_tests role)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  ondrava_add_test(NAME ${role}Tests SOURCES ${sources} LIBS ${ARGN})
endfunction()

# ondrava_qml_cache(TARGET): the module's QML is compiled to byte code at build time, so that
# starting the program compiles none. Byte code only: the C++ that qmlcachegen can also write
# makes every build much longer for little gain at run time.
function(ondrava_qml_cache target)
  set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
endfunction()

# ondrava_qml_role(TARGET URI uri [IMPORTS uri ...] [RESOURCES file ...] [QML_USES target ...]
#                  [IMPORT_SOURCE file])
# The recipe of a role with views: a static library of the folder's C++ and QML as one QML module
# under qrc:/<uri as a path>/, compiled to byte code, with the role's English texts
# (translations/<TARGET without "Ondrava">_en.ts when it exists), and <TARGET>Qml, the interface
# library that executables link: it imports the module's static plugin and brings the ...Qml
# libraries of QML_USES, the modules its views import. IMPORT_SOURCE names the role's own file for
# that, where importing does more; it is left out of the library. The caller adds its own links.
function(ondrava_qml_role target)
  cmake_parse_arguments(R "" "URI;IMPORT_SOURCE" "IMPORTS;RESOURCES;QML_USES" ${ARGN})
  string(REGEX REPLACE "^Ondrava" "" name ${target})
  ondrava_role_sources(sources)
  if(R_IMPORT_SOURCE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${R_IMPORT_SOURCE})
  endif()
  file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  set(extra)
  if(R_RESOURCES)
    list(APPEND extra RESOURCES ${R_RESOURCES})
  endif()
  if(R_IMPORTS)
    list(APPEND extra IMPORTS ${R_IMPORTS})
  endif()
  qt_add_library(${target} STATIC)
  qt_add_qml_module(${target}
    URI ${R_URI}
    VERSION 1.0
    RESOURCE_PREFIX /
    QML_FILES ${qml_files}
    SOURCES ${sources}
    ${extra}
    NO_LINT)
  ondrava_qml_cache(${target})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick)
  ondrava_translations(${target} ${name})

  # A static plugin is linked only where something names it: each executable does, through this.
  if(R_IMPORT_SOURCE)
    set(import ${CMAKE_CURRENT_SOURCE_DIR}/${R_IMPORT_SOURCE})
  else()
    string(REPLACE "." "_" plugin_class ${R_URI})
    set(import ${CMAKE_CURRENT_BINARY_DIR}/${name}QmlImport.cpp)
    file(CONFIGURE OUTPUT ${import} CONTENT
      "#include <QtQml/qqmlextensionplugin.h>\n\nQ_IMPORT_QML_PLUGIN(${plugin_class}Plugin)\n")
  endif()
  # Compiled once here; each executable links the object itself (a static library's member that
  # nothing names would be left out), which pulls the plugin in.
  add_library(${target}QmlImport OBJECT ${import})
  target_link_libraries(${target}QmlImport PRIVATE ${target})
  set_target_properties(${target}QmlImport PROPERTIES AUTOMOC OFF)
  # Qt's plugin header alone is a few seconds to parse; the common precompiled headers hold it.
  ondrava_precompiled(Common ${target}QmlImport)
  add_library(${target}Qml INTERFACE)
  target_sources(${target}Qml INTERFACE $<TARGET_OBJECTS:${target}QmlImport>)
  target_link_libraries(${target}Qml INTERFACE ${target} ${target}plugin ${R_QML_USES})
endfunction()

# The test build loads its QML from source: compiling every view ahead of time (a C++ file per
# view) made up a quarter of a clean build, and only the program's start profits from it.
if(CMAKE_BUILD_TYPE STREQUAL "Dev")
  function(qt_add_qml_module)
    qt6_add_qml_module(${ARGV} NO_CACHEGEN)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT_TARGETS" "")
    if(arg_OUTPUT_TARGETS)
      set(${arg_OUTPUT_TARGETS} ${${arg_OUTPUT_TARGETS}} PARENT_SCOPE)
    endif()
  endfunction()
endif()

# ondrava_postgres_test(TARGET program [FILTER gtest-filter]): the program's tests once more
# as one CTest entry, over a PostgreSQL server of their own (tests/Support/with-postgres.sh,
# which skips where PostgreSQL is not installed).
function(ondrava_postgres_test)
  cmake_parse_arguments(T "" "TARGET;FILTER" "" ${ARGN})
  set(arguments)
  if(T_FILTER)
    set(arguments --gtest_filter=${T_FILTER})
  endif()
  add_test(NAME ${T_TARGET}OverPostgreSQL
           COMMAND ${PROJECT_SOURCE_DIR}/tests/Support/with-postgres.sh $<TARGET_FILE:${T_TARGET}> ${arguments})
  set_tests_properties(${T_TARGET}OverPostgreSQL PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77
                       ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()
