# Runs cpu_features (TOOL) under qemu-x86_64 (EMULATOR) and requires the
# instructions of the processor model named by QEMU_CPU, as the test preset
# sets it: the runs of the exactness tests on that model take the arithmetic
# paths of its instructions only if the library cannot see the others.
cmake_minimum_required(VERSION 3.25)

# What each model offers of the instructions the library and glibc choose by.
set(_Nehalem "avx=0 fma=0")      # SSE4.2: two lanes, unfused products
set(_SandyBridge "avx=1 fma=0")  # four lanes, unfused products

set(_model "$ENV{QEMU_CPU}")
if(NOT _model OR NOT DEFINED _${_model})
  message(FATAL_ERROR "QEMU_CPU is '${_model}': run this test with a model listed in "
    "${CMAKE_CURRENT_LIST_FILE} (the cpu-nehalem and cpu-sandybridge test presets set it)")
endif()

execute_process(COMMAND ${EMULATOR} "${TOOL}"
  OUTPUT_VARIABLE _seen OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "cpu_features failed (${_rc})")
endif()
if(NOT _seen STREQUAL _${_model})
  message(FATAL_ERROR "under ${EMULATOR} as ${_model} the program sees ${_seen}, "
    "where the model has ${_${_model}}")
endif()
message(STATUS "${_model}: ${_seen}")
