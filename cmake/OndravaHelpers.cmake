# ondrava_add_test(NAME name SOURCES ... LIBS ...)
# One test program, run through CTest with the shared test main (offscreen Qt).
function(ondrava_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE OndravaTestMain OndravaTestSupport ${T_LIBS})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software" TIMEOUT 300)
endfunction()

# ondrava_add_bench(NAME name SOURCES ... LIBS ...)
function(ondrava_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE benchmark::benchmark OndravaTestSupport ${B_LIBS})
endfunction()
