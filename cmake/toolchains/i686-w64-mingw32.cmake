# Cross build for Windows on 32-bit x86 with Debian's MinGW-w64 (package
# g++-mingw-w64-i686). The -posix compilers are used: the win32 thread model
# has no std::shared_mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(TAVRIN_MINGW_TRIPLE i686-w64-mingw32)
find_program(CMAKE_C_COMPILER ${TAVRIN_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${TAVRIN_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${TAVRIN_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVRIN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Doubles stay doubles: SSE2 arithmetic instead of the x87 unit, whose 80-bit
# registers would round sums and products differently from the 64-bit builds.
# No fused multiply-add either.
set(_tavrin_fp "-msse2 -mfpmath=sse -ffp-contract=off")
set(CMAKE_C_FLAGS_INIT "${_tavrin_fp}")
set(CMAKE_CXX_FLAGS_INIT "${_tavrin_fp}")

# The compiler runtime (libgcc, libstdc++, winpthread) is linked in, so the
# DLL and the test programs need no DLL beside them but Windows' own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
