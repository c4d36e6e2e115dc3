# The compiler runs through ccache where it is installed, set up so that a fresh clone in another
# folder (as CI makes) reuses the objects of an earlier build of the same sources.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Paths under the source root are rewritten relative to it, and the build folder is not hashed.
  # The precompiled headers are new files of every build: ccache may take them, and the sources
  # that include them, without comparing their times (the hash of their contents decides).
  set(ccache_launcher /usr/bin/env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${ccache_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ccache_launcher})
  # Objects with debug information name the folder they were compiled in, which ccache then does
  # not hash: mapped to a relative name, they are right for every checkout (a debugger started at
  # the source root finds the sources).
  add_compile_options(
    "$<$<AND:$<CONFIG:Debug,RelWithDebInfo>,$<COMPILE_LANGUAGE:C,CXX>>:-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.>")
endif()

# The resource compiler writes each file's modification time into the C++ it makes, and a clone
# checks every file out anew, so no resource's object would be reused. The first format of
# resources has no times; QML's disk cache then dates a resource by the program's own file, which
# every link renews (a fixed time instead would keep compiled QML of an older view).
if(TARGET Qt6::rcc)
  get_target_property(ondrava_rcc Qt6::rcc LOCATION)
  set(ondrava_rcc_wrapper ${CMAKE_BINARY_DIR}/cmake/rcc)
  # Rewritten only when it changes: every resource depends on it.
  file(CONFIGURE OUTPUT ${ondrava_rcc_wrapper} CONTENT "#!/bin/sh\nexec \"${ondrava_rcc}\" --format-version 1 \"$@\"\n")
  file(CHMOD ${ondrava_rcc_wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)
  get_target_property(configurations Qt6::rcc IMPORTED_CONFIGURATIONS)
  set_target_properties(Qt6::rcc PROPERTIES IMPORTED_LOCATION ${ondrava_rcc_wrapper})
  foreach(configuration IN LISTS configurations)
    set_target_properties(Qt6::rcc PROPERTIES IMPORTED_LOCATION_${configuration} ${ondrava_rcc_wrapper})
  endforeach()
endif()
