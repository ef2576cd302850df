# Compiles the section arithmetic as the iOS framework does (clang, arm64,
# the library's floating-point flags) and counts the fused multiply-add
# instructions of each function in the assembly. The framework's form
# (TAVRIN_FUSED_SECTIONS) must hold exactly the two explicit fused sums of
# the second-order section, and the form of every other build none, at the
# optimisation levels of a debug and of a release build.
# Arguments: CLANG, SOURCE, INCLUDES, HEADERS (stand-in SDK headers),
# FP_FLAGS (;-list), OUTPUT_DIR.

# Scalar and vector forms: fmadd, fmsub, fnmadd, fnmsub, fmla, fmls, fmlal...
set(fused_instruction "^[ \t]+(fn?m(add|sub)|fml[as]l?2?)[ \t]")

# Each form: its definition, and the section classes (or other functions)
# that hold fused multiply-adds, with their counts. A section's arithmetic is
# its class's Step, inlined into Filter when optimising: both count for the
# class.
set(framework_definition -DTAVRIN_FUSED_SECTIONS)
set(framework_expected "FullfilterCascade 2")
set(rounded_definition "")
set(rounded_expected "")

file(MAKE_DIRECTORY "${OUTPUT_DIR}")
set(failures "")
foreach(name framework rounded)
  set(definition ${${name}_definition})
  set(expected "${${name}_expected}")
  foreach(level -O0 -O3)
    set(asm "${OUTPUT_DIR}/filter_cascade-${name}${level}.s")
    execute_process(
      COMMAND "${CLANG}" --target=arm64-apple-ios12.0 -x c++ -std=c++17 ${level}
              -nostdinc++ -nostdlibinc -isystem "${HEADERS}" -I "${INCLUDES}"
              ${FP_FLAGS} ${definition} -S "${SOURCE}" -o "${asm}"
      RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the sections do not compile for iOS:\n${err}")
    endif()

    # The function of each fused instruction: the last symbol label before it.
    file(STRINGS "${asm}" lines)
    set(function "")
    set(counted "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^__ZN7Filters4Impl10Algorithms[0-9]+([A-Za-z]+)[0-9]+([A-Za-z]+)E")
        set(function "${CMAKE_MATCH_1}")
      elseif(line MATCHES "^(_[A-Za-z0-9_.$]*):")
        set(function "${CMAKE_MATCH_1}")
      elseif(line MATCHES "${fused_instruction}")
        list(APPEND counted "${function}")
      endif()
    endforeach()
    set(found "")
    set(functions ${counted})
    list(REMOVE_DUPLICATES functions)
    foreach(f IN LISTS functions)
      set(n ${counted})
      list(FILTER n INCLUDE REGEX "^${f}$")
      list(LENGTH n n)
      list(APPEND found "${f} ${n}")
    endforeach()
    list(SORT found)

    list(LENGTH counted total)
    list(JOIN found ", " shown)
    message(STATUS "${name} form ${level}: ${total} fused multiply-adds (${shown})")
    if(NOT found STREQUAL expected)
      list(APPEND failures "${name} form ${level}: fused multiply-adds in (${shown}), expected (${expected})")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n" failures)
  message(FATAL_ERROR "${failures}\nassembly in ${OUTPUT_DIR}")
endif()
