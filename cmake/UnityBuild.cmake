# Batched compiles: the sources of a target are compiled a few at a time, each batch as one file
# that includes them. Every source of a batch shares one parse of the headers it includes and one
# copy of the inline code and templates they instantiate (coroutines, JSON, GoogleTest), which an
# unoptimised build otherwise compiles again for every object.
# CMake's own UNITY_BUILD names the sources by absolute path, which would give every clone other
# objects in ccache; these batch files name them relative to themselves instead.
# A source is compiled on its own when it has definitions, options or include folders of its own,
# skips the precompiled headers, carries SKIP_UNITY_BUILD_INCLUSION or
# is listed in ONDRAVA_UNITY_ALONE below: a source whose file-local names (an anonymous namespace,
# a static function) clash with those of a neighbour goes there, or renames them. The error names
# both. -DONDRAVA_UNITY_BUILD=OFF compiles every source alone,
# which also finds a source that leans on a header only an earlier source of its batch includes.
option(ONDRAVA_UNITY_BUILD "Compile the sources of each target in batches" ON)
set(ONDRAVA_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per batch of a batched target")

# _ondrava_unity_flush(TARGET NAME DIR SOURCES...): writes batch NAME of TARGET and swaps it in.
function(_ondrava_unity_flush target name dir)
  set(text "// Compiles these sources of ${target} as one file.\n")
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH relative "${dir}" "${source}")
    string(APPEND text "#include \"${relative}\"\n")
  endforeach()
  set(batch "${dir}/${name}.cpp")
  # Rewritten only when it changes, so that reconfiguring recompiles nothing.
  file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}" @ONLY)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE "${batch}")
  # GCC takes an included source for a header, and warns of its file-local types in a coroutine's
  # frame as if they were in one.
  set_source_files_properties("${batch}" TARGET_DIRECTORY ${target} PROPERTIES
    COMPILE_OPTIONS $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set_property(GLOBAL APPEND PROPERTY ONDRAVA_UNITY_SOURCES ${ARGN})
endfunction()

# Sources of the project (relative to its root) that are compiled on their own: their headers
# define macros that break the Qt headers of a later source (X11's None and Bool, GLib's signals).
set(ONDRAVA_UNITY_ALONE
  Ondrava/Platform/AXDriver.cpp Ondrava/Platform/AXDriverCapture.cpp Ondrava/Platform/AXDriverInput.cpp
  Ondrava/Platform/AXDriverLaunch.cpp Ondrava/Platform/AXDriverTree.cpp Ondrava/Platform/AtspiAccessibility.cpp
  Ondrava/Platform/AtspiRoles.cpp Ondrava/Platform/DesktopApplications.cpp Ondrava/Platform/DesktopApps.cpp
  Ondrava/Platform/X11SyntheticInput.cpp Ondrava/Platform/XInputEscWatch.cpp
  tests/ComputerUse/helpers/CUProbe.cpp tests/Platform/DesktopApplicationsTest.cpp
  tests/Platform/LazyLibrariesTest.cpp bench/ComputerUse/ComputerUseBench.cpp)
# Their file-local names (in an anonymous namespace, or static) clash with those of a source in
# their batch (renaming them would let them join it again):
list(APPEND ONDRAVA_UNITY_ALONE
  tests/App/InstanceBusTest.cpp tests/App/RecordSavesWiringTest.cpp
  tests/App/SyncHooksWiringTest.cpp tests/Sync/SyncDeviceTest.cpp tests/Sync/SyncMergerTest.cpp
  tests/Sync/SyncStateTest.cpp tests/Sync/SyncValueTest.cpp Ondrava/Utilities/ClipboardStore.cpp
  Ondrava/Utilities/ClipboardViewModel.cpp Ondrava/Utilities/FormatterModel.cpp
  Ondrava/Utilities/JsonYaml.cpp tests/Filing/StatementFileTest.cpp
  tests/Filing/TripCalendarTest.cpp tests/Shell/SystemTest.cpp tests/Shell/TabScreensTest.cpp
  Ondrava/Account/CloudCrypto.cpp tests/AutoFill/FillItemTest.cpp
  tests/AutoFill/LoadSourcesTest.cpp tests/Plans/PlanRepositoryTest.cpp
  tests/Plans/PlanSaveRollbackTest.cpp tests/Plans/PlanTextsTest.cpp
  tests/Plans/PlanToolsAgentTest.cpp tests/Plans/PlanToolsTest.cpp
  tests/ComputerUse/ElementIdsTest.cpp tests/Settings/ProfileTest.cpp
  tests/Settings/WelcomeTest.cpp tests/FamilyScreens/JoinFamilyModelTest.cpp
  tests/Utilities/JsonYamlTest.cpp Ondrava/Store/Document.cpp server/CloudServer.cpp
  tests/Platform/FreedesktopNotifierTest.cpp Ondrava/LanguageModels/ServiceKeys.cpp
  Ondrava/Agent/ContextLoader.cpp Ondrava/Connectors/ReminderTriggers.cpp
  Ondrava/Connectors/RemindersConnector.cpp Ondrava/Family/FamilyRekey.cpp
  Ondrava/Family/FamilyRow.cpp Ondrava/Family/FamilySync.cpp Ondrava/Filing/ItineraryParser.cpp
  Ondrava/Filing/Screens/StatementImportSheetModel.cpp
  Ondrava/LanguageModels/Screens/ProviderScreenModel.cpp Ondrava/Platform/AssetCrypto.cpp
  Ondrava/Platform/AtspiBusClient.cpp Ondrava/Platform/Cpace.cpp Ondrava/Platform/ModelContext.cpp
  Ondrava/Platform/VcardAddressBook.cpp Ondrava/Platform/VdirTaskLists.cpp
  Ondrava/QuickAsk/ToolPanelController.cpp Ondrava/Shell/MeScreenModel.cpp
  Ondrava/Sync/RecordSyncSource.cpp Ondrava/Sync/SyncMerger.cpp Ondrava/Tools/NativeTools.cpp
  Ondrava/Tools/PersonRef.cpp Ondrava/Vault/AssetTools.cpp server/HttpServer.cpp
  server/RelayMaintenance.cpp tests/Agent/ContextLoaderTest.cpp tests/Agent/PlanIntentTest.cpp
  tests/Agent/ProactiveServiceTest.cpp tests/Backup/DataScreenTest.cpp
  tests/Connectors/ReminderTriggersTest.cpp tests/Family/FamilyInvitePollingTest.cpp
  tests/Family/FamilyRowTest.cpp tests/Filing/VaultSectionTest.cpp
  tests/FilingScreens/StatementImportTest.cpp tests/Kit/KitFieldsTest.cpp
  tests/Kit/KitLooksTest.cpp tests/Kit/KitViewsTest.cpp
  tests/LanguageModels/ServiceSettingsTest.cpp tests/ModelScreens/ScreenViewsTest.cpp
  tests/ModelScreens/ModelServicesScreenTest.cpp tests/Platform/CpaceTest.cpp
  tests/Server/RelayLimitsTest.cpp tests/Server/RelayUnderAttackTest.cpp
  tests/Store/DataStoreTest.cpp tests/Store/RecordModelsTest.cpp tests/Sync/RelaySyncEngineTest.cpp)

# ondrava_unity(TARGET ...): compiles the C++ sources of each TARGET in batches. A source keeps
# its batch when another leaves the target's list (it is placed by its position in the list, not
# among the batched ones), so that taking one out gives no others new neighbours.
function(ondrava_unity)
  if(NOT ONDRAVA_UNITY_BUILD)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    get_target_property(done ${target} ONDRAVA_UNITY)
    if(done)
      continue()
    endif()
    set_target_properties(${target} PROPERTIES ONDRAVA_UNITY ON)
    get_target_property(sources ${target} SOURCES)
    list(REMOVE_DUPLICATES sources)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    get_property(batched GLOBAL PROPERTY ONDRAVA_UNITY_SOURCES)
    set(dir "${binary_dir}/${target}_batches")
    set(slots)
    set(position 0)
    # moc's file of the target, the QML type registration and a QML plugin's sources join its
    # last batch: each is a compile of the module's headers (or of Qt's) of its own otherwise.
    set(generated)
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(autogen_dir ${target} AUTOGEN_BUILD_DIR)
      if(NOT autogen_dir)
        set(autogen_dir "${binary_dir}/${target}_autogen")
      endif()
      list(APPEND generated "${autogen_dir}/mocs_compilation.cpp")
    endif()
    # The views that qmlcachegen compiled (byte code in an array, in a namespace of each file's
    # own) are one batch of the target's: each is Qt's QML headers and little else.
    set(views)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "^\\$<")
        continue()
      endif()
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
      string(FIND "${path}" "${binary_dir}/" in_binary_dir)
      if(in_binary_dir EQUAL 0 AND path MATCHES "/\\.rcc/qmlcache/.+_(qml|js|mjs)\\.cpp$"
          AND NOT path IN_LIST batched)
        list(APPEND views "${path}")
        continue()
      endif()
      if(in_binary_dir EQUAL 0 AND path MATCHES "(_qmltyperegistrations|plugin_init|Plugin)\\.cpp$"
          AND NOT path IN_LIST batched)
        list(APPEND generated "${path}")
        continue()
      endif()
      set(own FALSE)
      if(NOT path IN_LIST batched)
        foreach(property IN ITEMS GENERATED HEADER_FILE_ONLY SKIP_UNITY_BUILD_INCLUSION
            SKIP_PRECOMPILE_HEADERS COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
          get_source_file_property(value "${path}" TARGET_DIRECTORY ${target} ${property})
          if(value AND NOT value STREQUAL "NOTFOUND")
            set(own TRUE)
          endif()
        endforeach()
        if(own)
          continue()
        endif()
        file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
        if(relative IN_LIST ONDRAVA_UNITY_ALONE)
          set(own TRUE)
        endif()
      endif()
      math(EXPR slot "${position} / ${ONDRAVA_UNITY_BATCH_SIZE}")
      math(EXPR position "${position} + 1")
      if(NOT own)
        list(APPEND batch_${slot} "${path}")
        list(APPEND slots ${slot})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES slots)
    if(slots)
      list(GET slots -1 last)
    else()
      set(last 0)
    endif()
    list(APPEND batch_${last} ${generated})
    list(APPEND slots ${last})
    list(REMOVE_DUPLICATES slots)
    foreach(slot IN LISTS slots)
      list(LENGTH batch_${slot} count)
      if(count GREATER 1)
        _ondrava_unity_flush(${target} batch_${slot} "${dir}" ${batch_${slot}})
      endif()
      unset(batch_${slot})
    endforeach()
    list(LENGTH views count)
    if(count GREATER 1)
      _ondrava_unity_flush(${target} views "${dir}" ${views})
    endif()
  endforeach()
endfunction()

# ondrava_unity_folder(DIR [EXCEPT FOLDER...]): batches every library and program defined under
# DIR but those under the FOLDERs.
function(ondrava_unity_folder directory)
  cmake_parse_arguments(U "" "" "EXCEPT" ${ARGN})
  if(directory IN_LIST U_EXCEPT)
    return()
  endif()
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
        AND NOT target MATCHES "^OndravaPrecompiled")
      ondrava_unity(${target})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    ondrava_unity_folder("${subdirectory}" EXCEPT ${U_EXCEPT})
  endforeach()
endfunction()
