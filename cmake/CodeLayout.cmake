# Layout of the program's code in the optimised build types. A start runs only a small share of
# the program, but the kernel maps a whole 64 KB window (or a large folio) around every page
# fault, so start-up code spread over the binary makes nearly all of it resident. Every function
# and object gets a section of its own, unused ones are dropped, and lld places the functions
# that a start runs together at the front of the code, and the byte code of the views it loads and
# the tables that registering the QML types reads at the front of the read-only data, as listed in
# cmake/startup-order.txt.
# To regenerate the list, build the Release type and run tools/startup-order.sh on its program
# (needs valgrind), e.g. `tools/startup-order.sh build-rel/bin/ondrava`, then commit the list.
# The Dev type keeps the default linker and flags, so the test build stays as fast as before.
if(NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
# lld 16 (package lld-16) also packs the relative relocations (DT_RELR, with the GLIBC_ABI_DT_RELR
# dependency that glibc 2.36 asks for): the table the loader reads at every start shrinks from
# about 650 KB to 240. Debian's default lld, 14, cannot write that dependency.
find_program(ONDRAVA_LLD16 ld.lld PATHS /usr/lib/llvm-16/bin NO_DEFAULT_PATH)
find_program(ONDRAVA_LLD ld.lld)
if(ONDRAVA_LLD16)
  set(lld ${ONDRAVA_LLD16})
elseif(ONDRAVA_LLD)
  set(lld ${ONDRAVA_LLD})
else()
  message(WARNING "ld.lld was not found (package lld): the program is linked without its start-up code layout")
  return()
endif()
add_compile_options(-ffunction-sections -fdata-sections)
add_link_options(-fuse-ld=lld -Wl,--gc-sections)
if(ONDRAVA_LLD16)
  # GCC takes the ld.lld of a -B folder before the one on the path.
  get_filename_component(lld_folder ${ONDRAVA_LLD16} DIRECTORY)
  add_link_options(-B${lld_folder}/)
endif()
execute_process(COMMAND ${lld} --version OUTPUT_VARIABLE lld_version ERROR_QUIET)
if(lld_version MATCHES "LLD ([0-9]+)" AND CMAKE_MATCH_1 GREATER_EQUAL 15)
  add_link_options(-Wl,-z,pack-relative-relocs)
else()
  message(STATUS "${lld} is older than lld 15: relative relocations are not packed (package lld-16)")
endif()

# ondrava_startup_order(TARGET): orders TARGET's code by the checked-in start-up list. A stale list
# does no harm: symbols that no longer exist are skipped without a warning, and functions not in
# the list keep their usual place after the listed ones.
function(ondrava_startup_order target)
  set(list ${CMAKE_SOURCE_DIR}/cmake/startup-order.txt)
  if(EXISTS ${list} AND TARGET ${target})
    target_link_options(${target} PRIVATE
      -Wl,--symbol-ordering-file=${list} -Wl,--no-warn-symbol-ordering)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
  endif()
endfunction()
