# Lazy linking of large libraries that only a few features use (contacts, text recognition,
# PDF pages, HEIC photos, voice input, archives). Each such library is replaced at link time
# by a small static stub: one jump per exported function, which opens the real library the
# first time any of its functions is called. The program then starts without loading,
# relocating and initialising those libraries and everything they pull in.
# Only x86-64 Linux; elsewhere, or with -DONDRAVA_LAZY_LIBRARIES=OFF, they link as usual.
option(ONDRAVA_LAZY_LIBRARIES "Open rarely used libraries on first use" ON)

set(ONDRAVA_LAZY_ENABLED OFF)
# The undefined-behaviour sanitizer's vptr check (part of -fsanitize=undefined, as `make fuzz`
# builds) reads the type information of every class whose members a source calls, and a stub
# holds only the functions: such a build links the libraries directly. What the stubs save is
# start-up time, which a sanitizer build does not measure.
string(TOUPPER "${CMAKE_BUILD_TYPE}" ondrava_lazy_type)
set(ondrava_lazy_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${ondrava_lazy_type}}")
if(ONDRAVA_LAZY_LIBRARIES AND ondrava_lazy_flags MATCHES "-fsanitize=([^ ]*,)?(undefined|vptr)([, ]|$)"
    AND NOT ondrava_lazy_flags MATCHES "-fno-sanitize=([^ ]*,)?(undefined|vptr)([, ]|$)")
  message(STATUS "Linking every library directly: the sanitizer's vptr check needs their type information")
elseif(ONDRAVA_LAZY_LIBRARIES AND CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  find_program(ONDRAVA_NM NAMES ${CMAKE_NM} nm)
  find_program(ONDRAVA_READELF NAMES ${CMAKE_READELF} readelf)
  if(ONDRAVA_NM AND ONDRAVA_READELF)
    enable_language(ASM)
    set(ONDRAVA_LAZY_ENABLED ON)
    add_library(OndravaLazyRuntime STATIC ${CMAKE_CURRENT_LIST_DIR}/lazy/LazyResolve.c)
    set_target_properties(OndravaLazyRuntime PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
    target_link_libraries(OndravaLazyRuntime PUBLIC ${CMAKE_DL_LIBS})
  endif()
endif()

# _ondrava_lazy_stub(PATH OUT): OUT is the stub target standing in for the shared library at
# PATH, or empty when the library cannot be stubbed.
function(_ondrava_lazy_stub path out)
  set(${out} "" PARENT_SCOPE)
  get_filename_component(real ${path} REALPATH)
  if(NOT EXISTS ${real})
    return()
  endif()
  execute_process(COMMAND ${ONDRAVA_READELF} -d ${real} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed OR NOT dynamic MATCHES "\\(SONAME\\)[^[]*\\[([^]]+)\\]")
    return()
  endif()
  set(soname ${CMAKE_MATCH_1})
  string(MAKE_C_IDENTIFIER ${soname} id)
  set(target OndravaLazy_${id})
  if(TARGET ${target})
    set(${out} ${target} PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${ONDRAVA_NM} -D --defined-only --without-symbol-versions ${real}
    OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    return()
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]+ T ([A-Za-z_][A-Za-z0-9_.$]*)$")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(REMOVE_ITEM names _init _fini)
  list(LENGTH names count)
  if(count EQUAL 0)
    return()
  endif()

  # Each function: jump through its slot once filled; the first call pushes its index and
  # lets the common path save the argument registers, fill the slot and jump on.
  set(table ondrava_lazy_${id}_table)
  set(common ondrava_lazy_${id}_common)
  set(asm "# Generated from ${soname}: a jump for each of its ${count} functions.\n\t.text\n")
  set(blob "")
  set(index 0)
  foreach(name IN LISTS names)
    math(EXPR offset "${index} * 8")
    string(APPEND asm "\t.globl ${name}\n\t.hidden ${name}\n\t.type ${name},@function\n${name}:\n"
      "\tmovq ${table}+${offset}(%rip), %r11\n\ttestq %r11, %r11\n\tjz 1f\n\tjmp *%r11\n"
      "1:\tpushq $${index}\n\tjmp ${common}\n\t.size ${name},.-${name}\n")
    string(APPEND blob "\t.asciz \"${name}\"\n")
    math(EXPR index "${index} + 1")
  endforeach()
  math(EXPR tableSize "${count} * 8")
  string(APPEND asm
    "\t.p2align 4\n${common}:\n"
    "\tpushq %rdi\n\tpushq %rsi\n\tpushq %rdx\n\tpushq %rcx\n\tpushq %r8\n\tpushq %r9\n\tpushq %rax\n"
    "\tsubq $136, %rsp\n"
    "\tmovdqu %xmm0, 0(%rsp)\n\tmovdqu %xmm1, 16(%rsp)\n\tmovdqu %xmm2, 32(%rsp)\n\tmovdqu %xmm3, 48(%rsp)\n"
    "\tmovdqu %xmm4, 64(%rsp)\n\tmovdqu %xmm5, 80(%rsp)\n\tmovdqu %xmm6, 96(%rsp)\n\tmovdqu %xmm7, 112(%rsp)\n"
    "\tleaq ondrava_lazy_${id}_library(%rip), %rdi\n\tmovq 192(%rsp), %rsi\n"
    "\tcall ondrava_lazy_resolve@PLT\n\tmovq %rax, %r11\n"
    "\tmovdqu 0(%rsp), %xmm0\n\tmovdqu 16(%rsp), %xmm1\n\tmovdqu 32(%rsp), %xmm2\n\tmovdqu 48(%rsp), %xmm3\n"
    "\tmovdqu 64(%rsp), %xmm4\n\tmovdqu 80(%rsp), %xmm5\n\tmovdqu 96(%rsp), %xmm6\n\tmovdqu 112(%rsp), %xmm7\n"
    "\taddq $136, %rsp\n"
    "\tpopq %rax\n\tpopq %r9\n\tpopq %r8\n\tpopq %rcx\n\tpopq %rdx\n\tpopq %rsi\n\tpopq %rdi\n"
    "\taddq $8, %rsp\n\tjmp *%r11\n"
    "\t.bss\n\t.p2align 3\n${table}:\n\t.zero ${tableSize}\n"
    "\t.section .rodata\nondrava_lazy_${id}_soname:\n\t.asciz \"${soname}\"\nondrava_lazy_${id}_names:\n${blob}"
    "\t.data\n\t.p2align 3\nondrava_lazy_${id}_library:\n"
    "\t.quad ondrava_lazy_${id}_soname\n\t.quad ondrava_lazy_${id}_names\n\t.quad ${table}\n\t.quad ${count}\n\t.quad 0\n"
    "\t.section .note.GNU-stack,\"\",@progbits\n")
  set(file ${CMAKE_BINARY_DIR}/lazy/${id}.S)
  # Written only when it changes, so a new configure run relinks nothing.
  file(WRITE ${file}.new "${asm}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
  add_library(${target} STATIC ${file})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
  target_link_libraries(${target} INTERFACE OndravaLazyRuntime)
  set(${out} ${target} PARENT_SCOPE)
endfunction()

# _ondrava_lazy_rewrite(LIST_VAR PATTERN): replaces every shared library in the list whose
# file name matches PATTERN by its stub.
function(_ondrava_lazy_rewrite var pattern)
  set(result)
  foreach(item IN LISTS ${var})
    get_filename_component(name "${item}" NAME)
    if(IS_ABSOLUTE "${item}" AND name MATCHES "${pattern}" AND name MATCHES "\\.so")
      _ondrava_lazy_stub(${item} stub)
      if(stub)
        list(APPEND result ${stub})
        continue()
      endif()
    endif()
    list(APPEND result "${item}")
  endforeach()
  set(${var} "${result}" PARENT_SCOPE)
endfunction()

# ondrava_lazy_target(TARGET PATTERN): the imported library TARGET links the libraries whose
# file names match PATTERN (a regular expression) through stubs.
function(ondrava_lazy_target target pattern)
  # A library opened through a stub loads no plugins of the program's, so the program need
  # not export its symbols for it (which makes every symbol look-up at start slower).
  get_target_property(options ${target} INTERFACE_LINK_OPTIONS)
  if(options)
    list(REMOVE_ITEM options "-Wl,--export-dynamic" "-rdynamic")
    set_target_properties(${target} PROPERTIES INTERFACE_LINK_OPTIONS "${options}")
  endif()
  if(NOT ONDRAVA_LAZY_ENABLED)
    return()
  endif()
  get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  if(NOT libraries)
    return()
  endif()
  _ondrava_lazy_rewrite(libraries "${pattern}")
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()

# ondrava_lazy_list(VAR PATTERN): the same for a plain list of libraries.
function(ondrava_lazy_list var pattern)
  if(NOT ONDRAVA_LAZY_ENABLED)
    return()
  endif()
  _ondrava_lazy_rewrite(${var} "${pattern}")
  set(${var} "${${var}}" PARENT_SCOPE)
endfunction()

# ondrava_lazy_imported(VAR TARGET PATTERN): VAR names what to link instead of the imported
# shared library TARGET: its stub, which carries the target's include folders, when the file
# name matches PATTERN; otherwise TARGET itself.
function(ondrava_lazy_imported var target pattern)
  set(${var} ${target} PARENT_SCOPE)
  if(NOT ONDRAVA_LAZY_ENABLED)
    return()
  endif()
  get_target_property(location ${target} IMPORTED_LOCATION)
  if(NOT location)
    get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
    list(GET configurations 0 configuration)
    get_target_property(location ${target} IMPORTED_LOCATION_${configuration})
  endif()
  get_filename_component(name "${location}" NAME)
  if(NOT location OR NOT name MATCHES "${pattern}")
    return()
  endif()
  _ondrava_lazy_stub(${location} stub)
  if(stub)
    # Read now: an imported target is seen only in the folder that found it.
    get_target_property(includes ${target} INTERFACE_INCLUDE_DIRECTORIES)
    if(includes)
      target_include_directories(${stub} INTERFACE ${includes})
    endif()
    set(${var} ${stub} PARENT_SCOPE)
  endif()
endfunction()
