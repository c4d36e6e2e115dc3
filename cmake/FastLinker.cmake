# The linker of the builds that are not laid out for start-up (cmake/CodeLayout.cmake takes lld
# there): mold where it is installed, else lld, else GNU ld. The test programs are large, and GNU
# ld links them several times slower.
# -DONDRAVA_LINKER=bfd (or mold, lld) picks one.
if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
if(NOT DEFINED ONDRAVA_LINKER)
  find_program(ONDRAVA_MOLD mold)
  find_program(ONDRAVA_LLD ld.lld)
  if(ONDRAVA_MOLD)
    set(linker mold)
  elseif(ONDRAVA_LLD)
    set(linker lld)
  else()
    set(linker bfd)
  endif()
  set(ONDRAVA_LINKER ${linker} CACHE STRING "The linker of the test builds (mold, lld or bfd)")
endif()
add_link_options(-fuse-ld=${ONDRAVA_LINKER})

# The test build's programs carry no symbol table: C++ names took more than half of each program
# (AppTests 69 MB, 38 MB of it names), and the build's programs together 2.1 GB of a 3.3 GB folder,
# which a CI machine with little disk ran out of. A backtrace with names wants the Debug type.
# Its static libraries are thin archives, which name their objects instead of holding a second
# copy of them (300 MB). The fuzzing programs keep their names: a sanitizer's report names the
# frames of a failing input by them.
if(CMAKE_BUILD_TYPE STREQUAL "Dev")
  if(NOT ONDRAVA_FUZZ)
    add_link_options(-Wl,--strip-all)
  endif()
  foreach(language C CXX)
    set(CMAKE_${language}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
    set(CMAKE_${language}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  endforeach()
endif()
