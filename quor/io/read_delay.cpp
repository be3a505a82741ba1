// The timing directives of netlist files. Networks hold no delay records
// yet: the network-wide wire-load slope is checked and taken without being
// kept; every other timing directive is refused, so that no network whose
// node timing was dropped replaces the current one.
#include <cstdio>
#include <cstring>

#include "io/io_internal.h"

namespace {

const char* const timing_words[] = {
    "area",
    "cost",
    "delay",
    "wire_load_slope",
    "wire",
    "default_input_arrival",
    "default_output_required",
    "default_input_drive",
    "default_output_load",
    "default_max_input_load",
    "input_arrival",
    "output_required",
    "input_drive",
    "output_load",
    "max_input_load",
};

} // namespace

int read_delay(network_t* network, lsList_t* outputs, const char* word, char* rest, int mode) {
    /* the wire-load slope: one number */
    if (strcmp(word, "wire_load_slope") == 0) {
        double slope;
        if (!rest || sscanf(rest, "%lf", &slope) != 1) {
            read_error("expect load value in wire_load_slope");
            return 0;
        }
        return 1;
    }

    for (const char* timing_word : timing_words)
        if (strcmp(word, timing_word) == 0) {
            read_error("timing directive .%s is not supported yet", word);
            return 0;
        }
    return -1;
}
