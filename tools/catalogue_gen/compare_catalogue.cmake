# Runs the generator into OUTPUT and requires the same files, byte for byte,
# as COMMITTED.
#
# With COMMA_LOCALE set, the generator runs as on a machine whose user writes
# numbers with a decimal comma: LC_ALL names a German locale, made with
# localedef in a folder of its own (the definitions come with Debian's package
# "locales"). Without them the check is skipped, unless the environment sets
# TAVRIN_REQUIRE_COMMA_LOCALE (as CI does): then it fails.
file(REMOVE_RECURSE "${OUTPUT}")
file(MAKE_DIRECTORY "${OUTPUT}")
set(_environment "")
if(COMMA_LOCALE)
  set(_locales "${OUTPUT}-locales")
  file(REMOVE_RECURSE "${_locales}")
  file(MAKE_DIRECTORY "${_locales}")
  execute_process(COMMAND localedef -i de_DE -f UTF-8 "${_locales}/de_DE.UTF-8"
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE _made)
  set(_environment LOCPATH=${_locales} LC_ALL=de_DE.UTF-8)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_environment} locale decimal_point
    OUTPUT_VARIABLE _point OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT _point STREQUAL ",")
    set(_why "no comma locale (localedef: ${_made}, decimal point \"${_point}\")")
    if("$ENV{TAVRIN_REQUIRE_COMMA_LOCALE}" STREQUAL "" OR "$ENV{TAVRIN_REQUIRE_COMMA_LOCALE}" STREQUAL "0")
      message("SKIPPED: ${_why}")
      return()
    endif()
    message(FATAL_ERROR "${_why}")
  endif()
  message(STATUS "generating under LC_ALL=de_DE.UTF-8, decimal point \"${_point}\"")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${_environment} "${GENERATOR}" "${OUTPUT}"
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "catalogue_gen failed (${_rc})")
endif()

file(GLOB _made RELATIVE "${OUTPUT}" "${OUTPUT}/*")
file(GLOB _kept RELATIVE "${COMMITTED}" "${COMMITTED}/*")
list(SORT _made)
list(SORT _kept)
if(NOT _made STREQUAL _kept)
  message(FATAL_ERROR "the generator writes other files than those committed:\n"
    "made: ${_made}\ncommitted: ${_kept}")
endif()
list(LENGTH _made _count)
if(NOT _count EQUAL 151)
  message(FATAL_ERROR "expected 151 catalogue files, found ${_count}")
endif()

set(_differ "")
foreach(_name IN LISTS _made)
  file(READ "${OUTPUT}/${_name}" _new HEX)
  file(READ "${COMMITTED}/${_name}" _old HEX)
  if(NOT _new STREQUAL _old)
    list(APPEND _differ "${_name}")
  endif()
endforeach()
if(_differ)
  message(FATAL_ERROR "regenerated texts differ from the committed ones: ${_differ}")
endif()
message(STATUS "151 catalogue texts regenerated unchanged")
