# Where the test command has installed everything the tests need, a test that would report
# itself skipped (exit 77: no X server, desktop or tool here) hides a fault rather than a
# machine's gap, so it fails instead. The test command configures with VELMORA_REQUIRE_ALL=1;
# a developer's own configure keeps the skips.
#
# Call at the end of a directory's CMakeLists.txt: it covers the tests added there before it.
function(velmora_require_all)
  if(NOT "$ENV{VELMORA_REQUIRE_ALL}")
    return()
  endif()
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(tests)
    # CTest's own "no skip code".
    set_tests_properties(${tests} PROPERTIES SKIP_RETURN_CODE -1)
  endif()
endfunction()
