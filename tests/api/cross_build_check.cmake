# Runs ecg_trace of the native (Linux) build, NATIVE, and of this build,
# TARGET (through EMULATOR), on one recording and requires the same output,
# line for line: the same beats with the same bits in every result.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${NATIVE}")
  message("SKIPPED: no native build of ecg_trace at ${NATIVE} (build the dev preset first)")
  return()
endif()
if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "recording not found: ${RECORD}")
endif()

execute_process(COMMAND "${NATIVE}" ${RATE} "${RECORD}"
  OUTPUT_VARIABLE _native RESULT_VARIABLE _native_rc)
execute_process(COMMAND ${EMULATOR} "${TARGET}" ${RATE} "${RECORD}"
  OUTPUT_VARIABLE _target RESULT_VARIABLE _target_rc)
if(NOT _native_rc EQUAL 0 OR NOT _target_rc EQUAL 0)
  message(FATAL_ERROR "ecg_trace failed: native ${_native_rc}, this build ${_target_rc}")
endif()
# Windows writes CR LF.
string(REPLACE "\r" "" _target "${_target}")

if(NOT _native STREQUAL _target)
  string(REPLACE "\n" ";" _native_lines "${_native}")
  string(REPLACE "\n" ";" _target_lines "${_target}")
  list(LENGTH _native_lines _n)
  list(LENGTH _target_lines _t)
  set(_line 0)
  while(_line LESS _n AND _line LESS _t)
    list(GET _native_lines ${_line} _a)
    list(GET _target_lines ${_line} _b)
    if(NOT _a STREQUAL _b)
      break()
    endif()
    math(EXPR _line "${_line} + 1")
  endwhile()
  set(_a "(none)")
  set(_b "(none)")
  if(_line LESS _n)
    list(GET _native_lines ${_line} _a)
  endif()
  if(_line LESS _t)
    list(GET _target_lines ${_line} _b)
  endif()
  math(EXPR _shown "${_line} + 1")
  message(FATAL_ERROR "${RECORD} at ${RATE} Hz: outputs differ from line ${_shown} on\n"
    "  native:     ${_a}\n  this build: ${_b}")
endif()
string(REGEX MATCH "end: [^\n]*" _summary "${_native}")
message(STATUS "${RECORD} at ${RATE} Hz: identical (${_summary})")
