# Runs ecg_digest (through EMULATOR, if any) on every recording of DATA_DIR
# and requires the lines of EXPECTED: the analyser's results after every push
# and every process call, bit for bit, as the build they are pinned to gave
# them. A recording without a line there fails too.
cmake_minimum_required(VERSION 3.25)

file(GLOB _records "${DATA_DIR}/*.f32")
list(SORT _records)
if(NOT _records)
  message(FATAL_ERROR "no recordings in ${DATA_DIR}")
endif()
file(READ "${EXPECTED}" _expected)

execute_process(COMMAND ${EMULATOR} "${TOOL}" ${_records}
  OUTPUT_VARIABLE _actual RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "ecg_digest failed (${_rc})")
endif()
# Windows writes CR LF.
string(REPLACE "\r" "" _actual "${_actual}")

if(NOT _actual STREQUAL _expected)
  string(REPLACE "\n" ";" _expected_lines "${_expected}")
  string(REPLACE "\n" ";" _actual_lines "${_actual}")
  set(_report "")
  foreach(_line IN LISTS _actual_lines)
    if(_line AND NOT _line IN_LIST _expected_lines)
      string(APPEND _report "\n  now:      ${_line}")
    endif()
  endforeach()
  foreach(_line IN LISTS _expected_lines)
    if(_line AND NOT _line IN_LIST _actual_lines)
      string(APPEND _report "\n  expected: ${_line}")
    endif()
  endforeach()
  message(FATAL_ERROR "the analyser's results changed:${_report}")
endif()
list(LENGTH _records _count)
message(STATUS "${_count} recordings, three push patterns each: identical")
