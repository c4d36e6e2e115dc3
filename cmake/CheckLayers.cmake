# cmake -DMANIFEST=<file> -P CheckLayers.cmake
#
# Fails when a library includes a header of a library above it. The manifest holds one line
# per source file, "<layer>|<library>|<relative path>|<absolute path>", written at configure
# time from the libraries' own source lists in layer order (cmake/LayerManifest.cmake).
# A quoted include names a header by file name; it resolves to the library that holds a
# header of that name, the includer's own library first.

# Includes allowed to cross upwards, each "<relative path of the includer>:<header>"; none now.
set(CARD_DOMAIN_PENDING_MOVE)

cmake_policy(SET CMP0057 NEW) # if(... IN_LIST ...)

if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "layer check: no manifest given (-DMANIFEST=...)")
endif()
if(DEFINED NO_EXCEPTIONS)
  set(CARD_DOMAIN_PENDING_MOVE)
endif()

file(STRINGS "${MANIFEST}" entries)
set(files)
foreach(entry IN LISTS entries)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 layer)
  list(GET fields 1 library)
  list(GET fields 2 relative)
  list(GET fields 3 path)
  get_filename_component(name "${path}" NAME)
  if(name MATCHES "\\.h$")
    # Headers of one name in several libraries: each keeps its own list.
    list(APPEND "owners_${name}" "${layer}|${library}")
  endif()
  list(APPEND files "${layer}|${library}|${relative}|${path}")
endforeach()

set(violations 0)
set(used_exceptions)
foreach(entry IN LISTS files)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 layer)
  list(GET fields 1 library)
  list(GET fields 2 relative)
  list(GET fields 3 path)
  file(STRINGS "${path}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" included "${line}")
    get_filename_component(header "${included}" NAME)
    if(NOT DEFINED "owners_${header}")
      continue() # a header of no library (generated, third party)
    endif()
    set(target_layer "")
    set(target_library "")
    foreach(owner IN LISTS "owners_${header}")
      string(REPLACE "|" ";" owner_fields "${owner}")
      list(GET owner_fields 0 owner_layer)
      list(GET owner_fields 1 owner_library)
      if(owner_library STREQUAL library)
        set(target_layer "${owner_layer}")
        set(target_library "${owner_library}")
        break()
      endif()
      # Otherwise the lowest library with that header: an include can only mean one below.
      if(target_layer STREQUAL "" OR owner_layer LESS target_layer)
        set(target_layer "${owner_layer}")
        set(target_library "${owner_library}")
      endif()
    endforeach()
    if(target_layer GREATER layer)
      if("${relative}:${header}" IN_LIST CARD_DOMAIN_PENDING_MOVE)
        list(APPEND used_exceptions "${relative}:${header}")
        continue()
      endif()
      message(SEND_ERROR "${relative} (${library}) includes \"${included}\" of ${target_library}, a layer above it")
      math(EXPR violations "${violations} + 1")
    endif()
  endforeach()
endforeach()

# An exception whose include is gone must leave the list, so that it cannot come back unseen.
foreach(exception IN LISTS CARD_DOMAIN_PENDING_MOVE)
  if(NOT exception IN_LIST used_exceptions)
    message(SEND_ERROR "layer check: the exception \"${exception}\" no longer applies; remove it")
    math(EXPR violations "${violations} + 1")
  endif()
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "layer check: ${violations} problem(s). Layers run one way: a library may include "
                      "headers of its own layer and of the layers below it only (see DEVELOPERS.md).")
endif()
list(LENGTH files count)
message(STATUS "layer check: ${count} files, every include points down")
