// Processor time of the process and its printed form.
#include <cstdio>
#include <ctime>

#include "util/util.h"

int util_cpu_time() {
    clock_t ticks = clock();
    // Multiplying in long long keeps ticks * 1000 from overflowing a narrower clock_t.
    return (int)((long long)ticks * 1000 / CLOCKS_PER_SEC);
}

char* util_print_time(int milliseconds) {
    static char text[40];
    // Hundredths are cut off, not rounded: 12349 ms gives "12.34 sec".
    snprintf(text, sizeof text, "%ld.%02ld sec", (long)(milliseconds / 1000),
             (long)((milliseconds % 1000) / 10));
    return text;
}

void util_print_cpu_stats(FILE* file) { fprintf(file, "Usage statistics not available\n"); }
