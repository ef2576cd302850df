/* The part of <stdlib.h> that QVTavrinMath uses. */
#include <stddef.h>
void* malloc(size_t size);
void free(void* ptr);
