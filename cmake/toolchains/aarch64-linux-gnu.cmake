# Cross build for Linux on 64-bit Arm with Debian's cross compiler (package
# g++-aarch64-linux-gnu); the programs run under qemu-user's qemu-aarch64,
# which finds the target's loader and libraries under the cross compiler's
# root. The analyser's loops take their arm64 form here (NEON lanes), the
# form every Apple build runs.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TAVRIN_CROSS_TRIPLE aarch64-linux-gnu)
find_program(CMAKE_C_COMPILER ${TAVRIN_CROSS_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER ${TAVRIN_CROSS_TRIPLE}-g++ REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVRIN_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(TAVRIN_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIN_QEMU_AARCH64} -L /usr/${TAVRIN_CROSS_TRIPLE})
