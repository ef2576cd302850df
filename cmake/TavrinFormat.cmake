# The layout of the library, the catalogue generator, the example host, the
# tests and the benchmarks, kept by clang-format 14 with the project's
# .clang-format (tables whose layout carries meaning are fenced with
# "// clang-format off" and "on"):
#   check_format  fails, listing every difference, where clang-format would
#                 change a file (CI runs it through the format preset)
#   format        rewrites the files in place
set(_tavrin_format_globs)
foreach(_dir DLLSource tools examples tests bench)
  foreach(_ext h c cpp m)
    list(APPEND _tavrin_format_globs "${PROJECT_SOURCE_DIR}/${_dir}/*.${_ext}")
  endforeach()
endforeach()
file(GLOB_RECURSE TAVRIN_FORMAT_FILES CONFIGURE_DEPENDS ${_tavrin_format_globs})
list(SORT TAVRIN_FORMAT_FILES)

find_program(TAVRIN_CLANG_FORMAT clang-format-14)
if(TAVRIN_CLANG_FORMAT)
  add_custom_target(check_format
    COMMAND "${TAVRIN_CLANG_FORMAT}" --dry-run -Werror ${TAVRIN_FORMAT_FILES}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    COMMENT "Checking the layout of ${PROJECT_NAME}'s sources"
    VERBATIM)
  add_custom_target(format
    COMMAND "${TAVRIN_CLANG_FORMAT}" -i ${TAVRIN_FORMAT_FILES}
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    VERBATIM)
else()
  add_custom_target(check_format
    COMMAND "${CMAKE_COMMAND}" -E echo "clang-format-14 not found: the layout cannot be checked"
    COMMAND "${CMAKE_COMMAND}" -E false
    VERBATIM)
endif()
