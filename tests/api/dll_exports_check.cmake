# Checks the headers of the Windows DLL (LIBRARY) with OBJDUMP -p: a 32-bit
# x86 image named tavrin_utils-x86.dll whose export table holds exactly the
# names in EXPORTS, undecorated, and whose import table names only DLLs that
# come with Windows (no compiler runtime to ship beside it).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY}
  OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${LIBRARY}")
endif()

set(_errors "")
if(NOT _dump MATCHES "file format pei-i386")
  string(APPEND _errors "not a 32-bit x86 image\n")
endif()

string(REPLACE "\n" ";" _lines "${_dump}")
set(_exported "")
set(_imports "")
set(_dll_name "")
set(_in_names FALSE)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^[ \t]*DLL Name: (.+)$")
    list(APPEND _imports "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^Name[ \t]+[0-9a-fA-F]+ (.+)$")
    set(_dll_name "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(_in_names TRUE)
  elseif(_in_names AND _line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
    list(APPEND _exported "${CMAKE_MATCH_1}")
  elseif(_in_names AND NOT _line STREQUAL "")
    set(_in_names FALSE)
  endif()
endforeach()

if(NOT _dll_name STREQUAL "tavrin_utils-x86.dll")
  string(APPEND _errors "export directory names the DLL '${_dll_name}'\n")
endif()

file(STRINGS ${EXPORTS} _expected REGEX "^[A-Za-z_]")
list(SORT _exported)
list(SORT _expected)
if(NOT _exported STREQUAL _expected)
  string(APPEND _errors "exported names differ\n  expected: ${_expected}\n  exported: ${_exported}\n")
endif()

# DLLs that every supported Windows has.
set(_system kernel32.dll msvcrt.dll user32.dll advapi32.dll ntdll.dll bcrypt.dll)
if(NOT _imports)
  string(APPEND _errors "no import table found\n")
endif()
foreach(_dll IN LISTS _imports)
  string(TOLOWER "${_dll}" _lower)
  if(NOT _lower IN_LIST _system AND NOT _lower MATCHES "^api-ms-win-")
    string(APPEND _errors "imports ${_dll}, which is not a Windows system DLL\n")
  endif()
endforeach()

if(_errors)
  message(FATAL_ERROR "${LIBRARY}:\n${_errors}")
endif()
list(LENGTH _exported _n)
message(STATUS "${_n} names exported, as expected; imports only ${_imports}")
