# Read by CTest after the tests of real_ecg_test are discovered: the block-size
# runs, which push the record one sample at a time, are labelled slow as well.
foreach(_test IN LISTS real_ecg_test_TESTS)
  if(_test MATCHES "SmallBlocks")
    set_tests_properties("${_test}" PROPERTIES LABELS "ecg;slow")
  endif()
endforeach()
