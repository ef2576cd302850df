/* Prints whether this processor has the instructions that the analyser's
   loops (math/lanes.h) choose by at run time, checked as the library checks
   them: "avx=1 fma=0". cpu_model_check.cmake compares it with the processor
   model that qemu-x86_64 emulates. */
#include <stdio.h>

int main(void) {
  __builtin_cpu_init();
  printf("avx=%d fma=%d\n", __builtin_cpu_supports("avx") ? 1 : 0,
         __builtin_cpu_supports("fma") ? 1 : 0);
  return 0;
}
