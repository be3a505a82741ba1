// The options of buffering: their defaults and their parser.
#include <cstdlib>

#include "error/error.h"
#include "speed/speed.h"
#include "util/util.h"

// Resets the buffering options and lets command-line flags override them one at a time. The parser
// starts from the defaults, so an empty command line leaves them in place and returns 0, while an
// unknown flag or a bad -f value returns 1 with the earlier flags already applied.
void buf_set_default_options(buf_options_t* options) {
    options->trace = 0;
    options->one_node = 0;
    options->decompose = 0;
    options->debug = 0;
    options->max_load_only = 0;
    options->warn_defaults = 0;
    options->epsilon = 2e-6;
    options->fanout_limit = 2;
    // Bit mask read by the recursion: 1 for Trans1, 2 for Trans3, 4 for Trans2, so 7 enables the
    // three.
    options->transformations = 7;
}

int buffer_fill_options(buf_options_t* options, int argc, char** argv) {
    buf_set_default_options(options);
    if (!argc || !argv)
        return 0;

    int c;
    while ((c = util_getopt(argc, argv, "cdLTDf:v:l:")) != -1) {
        switch (c) {
        case 'c':
            options->one_node = 1;
            break;
        case 'd':
            options->decompose = 1;
            break;
        case 'L':
            options->max_load_only = 1;
            break;
        case 'T':
            options->trace = 1;
            break;
        case 'D':
            options->debug = 1;
            break;
        case 'f':
            options->transformations = (int)strtol(util_optarg, nullptr, 10);
            // Text that is not a number parses as 0 and is refused here.
            if (options->transformations < 1 || options->transformations > 7) {
                error_append("ERROR: Valid range of -f option is 1 to 7\n");
                return 1;
            }
            break;
        case 'v':
            options->debug = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'l':
            options->fanout_limit = (int)strtol(util_optarg, nullptr, 10);
            break;
        default:
            error_append("buffering: Unknown option\n");
            return 1;
        }
    }
    return 0;
}
