/* A host built against the installed library. */
#include <stdio.h>

#include "tavrin_utils.h"

int main(void) {
  char text[] = "K = 2\n";
  bool error = true;
  TFilterHandle* f = create_custom_TFilter(text, &error);
  const double y = TFilter_Filter(f, 1.5, &error);
  delete_TFilter(f, &error);
  printf("consumer: %g\n", y);
  return (y == 3.0 && !error) ? 0 : 1;
}
