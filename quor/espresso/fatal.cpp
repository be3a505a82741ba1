// The minimiser's fatal exit for malformed input and internal errors.
#include <cstdio>
#include <cstdlib>

#include "espresso/espresso.h"

void fatal(const char* message) {
    fprintf(stderr, "espresso: %s\n", message);
    exit(1);
}
