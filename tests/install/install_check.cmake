# Installs the library, then builds and runs a C host against the installed
# tree: through the CMake package and through pkg-config.
#
# WORK       scratch folder (emptied first)
# SOURCE     the host's folder (consumer.c and its CMakeLists.txt)
# C_COMPILER the compiler the pkg-config host is built with (and, with
#            CXX_COMPILER, the library when it is configured here)
# and either
#   BUILD_DIR  a configured build, installed as it is into WORK/prefix
# or, for a distribution's layout,
#   PROJECT_DIR, LIBDIR  the library configured anew with the prefix /usr and
#              that library folder (lib/x86_64-linux-gnu on Debian), built and
#              staged under WORK/stage (DESTDIR), as a package build does
# Cross builds: EMULATOR runs the hosts (under Wine, WINDOWS set, the DLL is
# found on WINEPATH, from the installed bin folder), TOOLCHAIN builds the
# CMake host.

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
if(BUILD_DIR)
  set(root "${WORK}/prefix")
  run("install" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${root}")
else()
  set(build "${WORK}/build")
  run("configuring the library with the library folder ${LIBDIR}"
    ${CMAKE_COMMAND} -S "${PROJECT_DIR}" -B "${build}"
      -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
      -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=${LIBDIR}
      -DTAVRIN_BUILD_TESTS=OFF -DTAVRIN_BUILD_BENCH=OFF -DTAVRIN_BUILD_EXAMPLES=OFF)
  run("building the library" ${CMAKE_COMMAND} --build "${build}" --target tavrin_utils --parallel 4)
  set(ENV{DESTDIR} "${WORK}/stage")
  run("staged install" ${CMAKE_COMMAND} --install "${build}" --prefix /usr)
  unset(ENV{DESTDIR})
  set(root "${WORK}/stage/usr")
  if(NOT EXISTS "${root}/${LIBDIR}/pkgconfig/tavrin_utils.pc")
    message(FATAL_ERROR "no ${LIBDIR}/pkgconfig/tavrin_utils.pc under ${root}")
  endif()
endif()

file(GLOB_RECURSE pcfile "${root}/*/tavrin_utils.pc")
get_filename_component(pcdir "${pcfile}" DIRECTORY)
get_filename_component(libdir "${pcdir}" DIRECTORY)

# The host runs against the installed library: found through the run path on
# ELF platforms, through WINEPATH under Wine.
if(WINDOWS)
  set(ENV{WINEPATH} "${root}/bin")
  set(run_path "")
  set(suffix ".exe")
else()
  set(run_path "-Wl,-rpath,${libdir}")
endif()

# ---- The CMake package -------------------------------------------------------
set(cmake_args -DCMAKE_BUILD_RPATH=${libdir})
if(TOOLCHAIN)
  # The toolchain confines package searches to the target's root; the
  # package's folder is given directly.
  list(APPEND cmake_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -Dtavrin_utils_DIR=${libdir}/cmake/tavrin_utils)
else()
  list(APPEND cmake_args -DCMAKE_PREFIX_PATH=${root})
endif()
run("configuring the host with find_package" ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/cmake-host" ${cmake_args})
run("building the host with find_package" ${CMAKE_COMMAND} --build "${WORK}/cmake-host")
file(GLOB host "${WORK}/cmake-host/consumer" "${WORK}/cmake-host/consumer.exe")
run("the host built with find_package" ${EMULATOR} "${host}")

# ---- pkg-config ----------------------------------------------------------------
# Only the installed file is seen (PKG_CONFIG_LIBDIR replaces the system's
# folders). Each way of reading it must lead into the installed tree:
#   plain          the file's folder on the search path
#   define-prefix  --define-prefix, pkg-config's default on Windows, which
#                  replaces ${prefix} with a guess from the file's folder
#   sysroot        a staged tree read as a sysroot, as cross builds do
set(variants plain define-prefix)
if(NOT BUILD_DIR)
  list(APPEND variants sysroot)
endif()
foreach(variant IN LISTS variants)
  set(ENV{PKG_CONFIG_LIBDIR} "${pcdir}")
  unset(ENV{PKG_CONFIG_PATH})
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
  set(options "")
  if(variant STREQUAL "define-prefix")
    set(options --define-prefix)
  elseif(variant STREQUAL "sysroot")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "${WORK}/stage")
  endif()
  execute_process(COMMAND pkg-config ${options} --cflags --libs tavrin_utils
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${variant}: pkg-config does not find tavrin_utils")
  endif()
  message(STATUS "${variant}: ${flags}")
  separate_arguments(flags UNIX_COMMAND "${flags}")

  # Every folder the flags name holds what the host needs from it, so that a
  # header or library elsewhere on the machine cannot stand in for it.
  set(lib_dirs "")
  foreach(flag IN LISTS flags)
    if(flag MATCHES "^-I(.+)$")
      if(NOT EXISTS "${CMAKE_MATCH_1}/tavrin_utils.h")
        message(FATAL_ERROR "${variant}: no tavrin_utils.h in ${CMAKE_MATCH_1}")
      endif()
    elseif(flag MATCHES "^-L(.+)$")
      list(APPEND lib_dirs "${CMAKE_MATCH_1}")
    elseif(flag MATCHES "^-l(.+)$")
      set(name "${CMAKE_MATCH_1}")
      set(found "")
      foreach(dir IN LISTS lib_dirs)
        file(GLOB candidates "${dir}/lib${name}.so" "${dir}/lib${name}.dll.a" "${dir}/lib${name}.dylib")
        list(APPEND found ${candidates})
      endforeach()
      if(NOT found)
        message(FATAL_ERROR "${variant}: no library for -l${name} in ${lib_dirs}")
      endif()
    endif()
  endforeach()

  set(host "${WORK}/pc-host-${variant}${suffix}")
  run("${variant}: building the host with the pkg-config flags"
    ${C_COMPILER} "${SOURCE}/consumer.c" -o "${host}" ${flags} ${run_path})
  run("${variant}: the host built with the pkg-config flags" ${EMULATOR} "${host}")
endforeach()
