// The option record of the table-lookup engines and the package-wide trace
// and improvement switches.
#include "pld/pld_internal.h"
#include "util/util.h"

#include <cstdio>
#include <cstdlib>

int XLN_DEBUG = 0;
int XLN_BEST = 0;

xln_options_t* xln_options_alloc() {
    xln_options_t* options = ALLOC(xln_options_t, 1);
    *options = xln_options_t{};
    return options;
}

void xln_options_free(xln_options_t* options) { FREE(options); }

int xln_max_fanins_arg(const char* arg) {
    int max_fanins = (int)strtol(arg, nullptr, 10);
    if (max_fanins > 31) {
        printf("**warning, MAX_FANINS > 31, making it 31");
        max_fanins = 31;
    }
    return max_fanins;
}
