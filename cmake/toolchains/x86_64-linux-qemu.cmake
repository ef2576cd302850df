# The native x86-64 Linux build, set up as a cross build whose programs run
# under qemu-user's qemu-x86_64 (package qemu-user). The processor model is
# chosen when they run, by QEMU_CPU in the environment (the test presets set
# it): the library picks its loops by the processor's instructions at run
# time (AVX lanes, fused multiply-add) and glibc picks its pow the same way,
# so one build runs every x86-64 arithmetic path, model by model.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

find_program(TAVRIN_QEMU_X86_64 qemu-x86_64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVRIN_QEMU_X86_64})
