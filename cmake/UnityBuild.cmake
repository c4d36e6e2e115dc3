# Batched compiles: the sources of a target are compiled a few at a time, each batch as one file
# that includes them. Every source of a batch shares one parse of the headers it includes and one
# copy of the inline code and templates they instantiate (coroutines, JSON, GoogleTest), which an
# unoptimised build otherwise compiles again for every object.
# CMake's own UNITY_BUILD names the sources by absolute path, which would give every clone other
# objects in ccache; these batch files name them relative to themselves instead.
# A source's batch follows its place among the target's C++ sources and the batch size: adding,
# removing or renaming a source gives the sources after it new neighbours. So no two sources of
# a target may define one file-local name (in an anonymous namespace, static, or a namespace-scope
# constant), nor leave a macro defined that another names: the BatchNames test
# (cmake/FileLocalNames.py) finds them, whichever batch each is in now.
# A source is compiled on its own when it has definitions, options or include folders of its own,
# skips the precompiled headers, carries SKIP_UNITY_BUILD_INCLUSION, or includes (itself or through
# the project's headers) one of ONDRAVA_UNITY_MACRO_HEADERS. -DONDRAVA_UNITY_BUILD=OFF compiles
# every source alone, which also finds a source that leans on a header only an earlier source of
# its batch includes (.ci/run compiles alone every source changed since the last such build).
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

# A source whose includes, followed through the project's headers, reach one of these is
# compiled on its own: X11's macros (None, Bool, Status) break the Qt headers of a later
# source, and Qt's signals keyword breaks GLib's headers after it. Decided by what the source
# includes, so that it holds for a renamed source too.
set(ONDRAVA_UNITY_MACRO_HEADERS "^(X11/|xdo\\.h|glib|gio/|gobject/|atspi/|libsecret/)")

# _ondrava_unity_reaches(PATH OUT): OUT is TRUE when PATH, or a project header it includes,
# includes one of ONDRAVA_UNITY_MACRO_HEADERS.
function(_ondrava_unity_reaches path out)
  get_property(known GLOBAL PROPERTY "ONDRAVA_UNITY_REACHES_${path}" SET)
  if(known)
    get_property(result GLOBAL PROPERTY "ONDRAVA_UNITY_REACHES_${path}")
    set(${out} ${result} PARENT_SCOPE)
    return()
  endif()
  # Marked before the includes are followed: a header that includes itself again ends here.
  set_property(GLOBAL PROPERTY "ONDRAVA_UNITY_REACHES_${path}" FALSE)
  get_property(indexed GLOBAL PROPERTY ONDRAVA_UNITY_HEADERS_INDEXED)
  if(NOT indexed)
    file(GLOB_RECURSE headers LIST_DIRECTORIES false
      "${CMAKE_SOURCE_DIR}/Ondrava/*.h" "${CMAKE_SOURCE_DIR}/tests/*.h"
      "${CMAKE_SOURCE_DIR}/server/*.h" "${CMAKE_SOURCE_DIR}/bench/*.h")
    foreach(header IN LISTS headers)
      get_filename_component(base "${header}" NAME)
      set_property(GLOBAL PROPERTY "ONDRAVA_UNITY_HEADER_${base}" "${header}")
    endforeach()
    set_property(GLOBAL PROPERTY ONDRAVA_UNITY_HEADERS_INDEXED TRUE)
  endif()
  file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(result FALSE)
  foreach(line IN LISTS includes)
    if(line MATCHES "include[ \t]*<([^>]+)>")
      if(CMAKE_MATCH_1 MATCHES "${ONDRAVA_UNITY_MACRO_HEADERS}")
        set(result TRUE)
        break()
      endif()
    elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
      set(name "${CMAKE_MATCH_1}")
      get_filename_component(dir "${path}" DIRECTORY)
      set(included)
      if(EXISTS "${dir}/${name}" AND NOT IS_DIRECTORY "${dir}/${name}")
        get_filename_component(included "${dir}/${name}" ABSOLUTE)
      else()
        # The project's header names are unique: the name finds the header.
        get_filename_component(base "${name}" NAME)
        get_property(included GLOBAL PROPERTY "ONDRAVA_UNITY_HEADER_${base}")
      endif()
      if(included)
        _ondrava_unity_reaches("${included}" reached)
        if(reached)
          set(result TRUE)
          break()
        endif()
      endif()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "ONDRAVA_UNITY_REACHES_${path}" ${result})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# ondrava_unity(TARGET ...): compiles the C++ sources of each TARGET in batches. A source keeps
# its batch when another leaves the target's list (it is placed by its position in the list, not
# among the batched ones), so that taking one out gives no others new neighbours.
function(ondrava_unity)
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
        _ondrava_unity_reaches("${path}" own)
      endif()
      math(EXPR slot "${position} / ${ONDRAVA_UNITY_BATCH_SIZE}")
      math(EXPR position "${position} + 1")
      if(NOT own)
        set_property(GLOBAL APPEND PROPERTY ONDRAVA_UNITY_MANIFEST "${target}|${path}")
        if(ONDRAVA_UNITY_BUILD)
          list(APPEND batch_${slot} "${path}")
          list(APPEND slots ${slot})
        endif()
      endif()
    endforeach()
    # Without batches every source is compiled alone; which sources would be batched is still
    # written down for the check of their names.
    if(NOT ONDRAVA_UNITY_BUILD)
      continue()
    endif()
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

# ondrava_unity_manifest(FILE): writes "target|source" for every source that is batched (or would
# be, without -DONDRAVA_UNITY_BUILD=OFF).
function(ondrava_unity_manifest file)
  get_property(entries GLOBAL PROPERTY ONDRAVA_UNITY_MANIFEST)
  list(JOIN entries "\n" text)
  file(CONFIGURE OUTPUT "${file}" CONTENT "${text}\n" @ONLY)
endfunction()
