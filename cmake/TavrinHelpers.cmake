# Warning set used by every target of the project.
function(tavrin_set_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Woverloaded-virtual>)
  endif()
endfunction()

# Filter arithmetic is reproduced bit for bit across builds: no contraction of
# a*b+c into fused multiply-add, on any platform. The iOS framework's
# second-order sections call std::fma for their two sums; those are its only
# fused operations (tests/ios/fused_operations_check.cmake).
set(TAVRIN_FP_FLAGS -ffp-contract=off)
function(tavrin_set_fp_model target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE ${TAVRIN_FP_FLAGS})
  endif()
endfunction()

# tavrin_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...])
function(tavrin_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(NOT TAVRIN_GTEST_MAIN)
    set(TAVRIN_GTEST_MAIN GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${TAVRIN_GTEST_MAIN})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  tavrin_set_warnings(${name})
  tavrin_set_fp_model(${name})
  target_compile_definitions(${name} PRIVATE
    TAVRIN_ECG_DATA_DIR="${TAVRIN_ECG_DATA_DIR}"
    TAVRIN_GOLDEN_DIR="${TAVRIN_GOLDEN_DIR}"
    TAVRIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  # Listing the tests runs the program; under an emulator (Wine) its first
  # start can take far longer than the default five seconds.
  list(GET ARG_LABELS 0 _first_label)
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${_first_label}")
  # gtest_discover_tests passes a property's list on as separate words, so
  # several labels are set by a file CTest reads after the discovered tests.
  list(LENGTH ARG_LABELS _label_count)
  if(_label_count GREATER 1)
    set(_labels_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake")
    file(WRITE "${_labels_file}"
      "if(${name}_TESTS)\n"
      "  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${ARG_LABELS}\")\n"
      "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${_labels_file}")
  endif()
endfunction()
