// The fatal stop for internal inconsistencies.
#include <cstdio>
#include <cstdlib>

#include "util/util.h"

void fail(const char* file, int line, const char* message) {
    fprintf(stderr, "Fatal error: file %s, line %d\n%s\n", file, line, message);
    fflush(stdout);
    abort();
}
