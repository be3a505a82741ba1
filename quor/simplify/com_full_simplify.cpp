// The full_simplify command: its options and usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "network/network.h"
#include "quor.h"
#include "simplify/simplify_internal.h"
#include "util/util.h"

namespace {

// Returns 1 so that an option error can print the text and end the command with that status in a
// single return statement.
int full_simplify_usage(const char* command) {
    fprintf(quorerr, "usage: %s [-d]", command);
    fprintf(quorerr, "[-o ordering] [-m method] [-l] ");
    fprintf(quorerr, "[-t time] [-v]\n");
    fprintf(quorerr, "    -o 0 \tordering type (uses depths: default) \n");
    fprintf(quorerr, "    -o 1 \tordering type (uses levels) \n");
    fprintf(quorerr, "    -d   \tNo observability don't care set \n");
    fprintf(quorerr, "    -l   \trestricted don't care to preserve the level");
    fprintf(quorerr, "(default is a subset of fanin don't cares)\n");
    fprintf(quorerr, "    -m snocomp\tSingle pass minimizer (default)\n");
    fprintf(quorerr, "    -m nocomp\tMultiple pass minimizer\n");
    fprintf(quorerr, "    -m dcsimp\tAnother single pass minimizer\n");
    fprintf(quorerr, "    -v \tverbose (for debugging)\n");
    return 1;
}

// The minimiser of -m, or -1 for a value not offered.
int full_simplify_method(const char* name) {
    if (strcmp(name, "nocomp") == 0)
        return SIM_METHOD_NOCOMP;
    if (strcmp(name, "snocomp") == 0)
        return SIM_METHOD_SNOCOMP;
    if (strcmp(name, "dcsimp") == 0)
        return SIM_METHOD_DCSIMP;
    return -1;
}

} // namespace

// Options are parsed in full before the network is tested, so a bad option still gives status 1
// when there is no network, while good options with no network give 0.
int com_full_simplify(network_t** network, int argc, char** argv) {
    // Step 1: settings and options.
    simp_debug = 0;
    simp_trace = 0;
    // The simp_ globals outlive a command and the other simplify commands write them too, so a
    // fanin level left by an earlier "-i 3" would carry over without this reset.
    simp_fanin_level = 1;
    simp_fanin_fanout_level = 0;
    hsimp_debug = 0;
    full_simplify_options_t options;
    options.method = SIM_METHOD_SNOCOMP;
    options.dctype = SIM_DCTYPE_ALL;
    options.level_code = SIM_DCTYPE_FANIN;
    options.ordering = 0;
    options.time_limit = 0;
    // util_getopt keeps its scan position between calls; without the reset the loop would resume
    // where the previous command's parse stopped.
    util_getopt_reset();
    int c;
    while ((c = util_getopt(argc, argv, "f:o:m:t:vdl")) != -1) {
        switch (c) {
        case 'd':
            // Only dctype changes here; level_code keeps its own value, so -d combines with -l or
            // -f in either order.
            options.dctype = SIM_DCTYPE_FANIN;
            break;
        case 'l':
            // -l and -f write the same field, so the later one wins: "-l -f all" ends with
            // SIM_FILTER_ALL, "-f all -l" with SIM_DCTYPE_LEVEL.
            options.level_code = SIM_DCTYPE_LEVEL;
            break;
        case 'f':
            if (strcmp(util_optarg, "level") == 0)
                options.level_code = SIM_DCTYPE_LEVEL;
            else if (strcmp(util_optarg, "all") == 0)
                options.level_code = SIM_FILTER_ALL;
            else
                return full_simplify_usage(argv[0]);
            break;
        case 'm':
            options.method = full_simplify_method(util_optarg);
            if (options.method < 0)
                return 1;
            break;
        case 'o':
            // Text that does not start with a number reads as 0, which equals the default
            // ordering.
            options.ordering = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 't':
            options.time_limit = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'v':
            hsimp_debug = 1;
            break;
        default:
            return full_simplify_usage(argv[0]);
        }
    }

    // Step 2: the simplification.
    if (!network || !*network)
        return 0;
    full_simplify(*network, &options);
    return 0;
}
