# Compiles QVTavrinMath as the iOS framework does (arm64, automatic reference
# counting) and compares the Objective-C metadata of the object file with
# EXPECTED: superclass, flags, method list, instance variable and property
# list, in order. The class, its metaclass and its instance variable's offset
# must be external symbols, for applications to link against.
# Arguments: CLANG, OBJDUMP, NM, SOURCE, INCLUDES (;-list), HEADERS (stand-in
# Foundation), OUTPUT, EXPECTED.
set(_includes "")
foreach(_dir IN LISTS INCLUDES)
  list(APPEND _includes "-I${_dir}")
endforeach()
execute_process(
  COMMAND "${CLANG}" -target arm64-apple-ios12.0 -fobjc-arc -fobjc-exceptions -std=gnu11
          -ffreestanding -nostdlibinc -isystem "${HEADERS}" ${_includes}
          -Wall -Wextra -Wpedantic -Wshadow -Werror
          -c "${SOURCE}" -o "${OUTPUT}"
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "the class does not compile for iOS with ARC")
endif()
execute_process(COMMAND "${OBJDUMP}" --macho --objc-meta-data "${OUTPUT}"
  OUTPUT_VARIABLE _dump RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${OUTPUT}")
endif()

# Keep the value of each line that names a part of the metadata; labels of
# local strings (l_OBJC_...) vary between compilers and are dropped.
string(REPLACE "\n" ";" _lines "${_dump}")
set(_actual "")
foreach(_line IN LISTS _lines)
  if(_line MATCHES "__objc_imageinfo")
    break()
  endif()
  if(_line MATCHES "^[ \t]+(superclass|flags|count|name|types|type|attributes)[ \t]+(.*)$")
    set(_key "${CMAKE_MATCH_1}")
    set(_value "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^(0x0 |l_OBJC_[A-Za-z_.0-9]+ )" "" _value "${_value}")
    string(STRIP "${_value}" _value)
    list(APPEND _actual "${_key} ${_value}")
  endif()
endforeach()

file(STRINGS "${EXPECTED}" _expected REGEX "^[^#]")
if(NOT _actual STREQUAL _expected)
  list(JOIN _actual "\n" _a)
  list(JOIN _expected "\n" _e)
  message(FATAL_ERROR "metadata differs.\nexpected:\n${_e}\nactual:\n${_a}")
endif()
list(LENGTH _actual _n)
message(STATUS "${_n} metadata lines as expected")

execute_process(COMMAND "${NM}" -m "${OUTPUT}" OUTPUT_VARIABLE _symbols RESULT_VARIABLE _rc)
foreach(_symbol IN ITEMS "_OBJC_CLASS_$_QVTavrinMath" "_OBJC_METACLASS_$_QVTavrinMath"
                         "_OBJC_IVAR_$_QVTavrinMath.mathptr")
  string(REPLACE "$" "\\$" _pattern "${_symbol}")
  if(NOT _symbols MATCHES "\\) external ${_pattern}\n")
    message(FATAL_ERROR "${_symbol} is not an external symbol:\n${_symbols}")
  endif()
endforeach()
