// The option record of a mapping command filled from its command line, and
// the usage text the mapping commands share.
#include <cstdio>
#include <cstdlib>

#include "error/error.h"
#include "map/map_driver_internal.h"
#include "map/map_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Records the message and gives the failure result.
int option_error(const char* message) {
    // Returning 1 for failure is the reverse of the driver steps, where 1 means success.
    error_append(message);
    return 1;
}

// Completes the internal fanout and inverter removal from the options given.
void complete_defaults(map_options_t* options) {
    // An internal_fanout of -1 counts as not chosen; any other value, such as one from -f, is
    // kept. With fanout_opt 0, new_mode 0 and mode 0.0 it becomes 11; with mode 0.5, new_mode 1 or
    // fanout optimisation on, it becomes 0.
    if (options->fanout_opt == 0) {
        // No option letter sets remove_inverters, so outside this case the value from
        // DEFAULT_OPTIONS stands.
        if (options->new_mode == 0)
            options->remove_inverters = 1;
        if (options->internal_fanout == -1)
            options->internal_fanout = (options->new_mode == 0 && options->mode == 0.0) ? 11 : 0;
    } else if (options->internal_fanout == -1) {
        options->internal_fanout = 0;
    }
}

} // namespace

// Returns 0 when the record is complete, or 1 with a message in the error buffer. After a failure
// the record is already overwritten and holds only the options read so far, without the values
// complete_defaults would add, so it is not fit for a mapping run.
int map_fill_options(map_options_t* options, int argc, char** argv) {
    /* defaults, fanout algorithms and the current library */
    error_init();
    *options = DEFAULT_OPTIONS;
    // Set after the whole-record assignment, which would otherwise overwrite both fields.
    options->fanout_algs = map_fanout_algorithms();
    options->library = lib_get_library();
    if (!options->library)
        return option_error("map_interface: need to load a library with read_library\n");

    /* the command line */
    int c;
    // The option scanner keeps its position between calls, so it is rewound before each new
    // command line.
    util_getopt_reset();
    // A colon after a letter means that it takes an argument, read from util_optarg. With argc 0
    // the loop is skipped and the defaults stand. Options apply in the order given, so the last
    // one to set a field wins.
    while (argc > 0 && (c = util_getopt(argc, argv, "Ab:B:c:dFGf:iI:l:L:m:n:pPrst:v:W")) != -1) {
        switch (c) {
        case 'A':
            options->area_recover = 1;
            options->fanout_opt = 1;
            break;
        case 'G':
            // Does all that -A does and adds resizing, so -G alone is enough.
            options->resize_gates = 1;
            options->area_recover = 1;
            options->fanout_opt = 1;
            break;
        case 'F':
            options->fanout_opt = 1;
            break;
        case 'B':
            options->enforce_load_limit = (int)strtol(util_optarg, nullptr, 10);
            if (options->enforce_load_limit != 0 && options->enforce_load_limit != 1)
                return option_error("map_interface: -B n: n should be 0 or 1\n");
            break;
        case 'b':
            options->load_penalty = (int)strtol(util_optarg, nullptr, 10);
            if (options->load_penalty < 0)
                return option_error("map_interface: -b n: n should be non negative\n");
            break;
        case 'c':
            options->cost_function = (int)strtol(util_optarg, nullptr, 10);
            if (options->cost_function != 0 && options->cost_function != 1)
                return option_error("map_interface: -c n: n should be 0 or 1\n");
            break;
        case 'd':
            options->debug_check = 1;
            break;
        case 'f':
            options->internal_fanout = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'i':
            options->inverter_opt = 0;
            break;
        case 'I':
            options->iterations = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'l':
            options->load_estimation = (int)strtol(util_optarg, nullptr, 10);
            if (options->load_estimation < 0 || options->load_estimation > 3)
                return option_error("map_interface: -l n: n should be 0, 1, 2 or 3\n");
            break;
        case 'L':
            options->fanout_limit = (int)strtol(util_optarg, nullptr, 10);
            // strtol gives 0 for text without digits, so such an argument is refused here along
            // with 0 and negative limits; after -b the same text passes as 0.
            if (options->fanout_limit < 1)
                return option_error("map_interface: -L n: n should be >= 1\n");
            break;
        case 'm':
            options->mode = strtod(util_optarg, nullptr);
            // Both ends of the range are accepted. new_mode is left alone, so -m after -n 1
            // changes mode without going back to the old mode.
            if (options->mode < 0.0 || options->mode > 1.0)
                return option_error("map_interface: -m n: n should be in interval (0,1)\n");
            break;
        case 'n':
            options->new_mode = 1;
            options->new_mode_weight = strtod(util_optarg, nullptr);
            if (options->new_mode_weight < 0.0 || options->new_mode_weight > 1.0)
                return option_error("map_interface: -n n: n should be in interval (0,1)\n");
            // A weight of exactly 0.0 selects the old mode at mode 0.0, replacing an earlier -m:
            // "-m 1 -n 0" ends with new_mode 0 and mode 0.0.
            if (options->new_mode_weight == 0.0) {
                options->new_mode = 0;
                options->mode = 0.0;
            }
            break;
        case 'p':
            options->ignore_pipo = 1;
            break;
        case 'P':
            // Flips the default instead of setting a fixed value, so giving -P twice restores it.
            options->skip_inverter_delay = 1 - options->skip_inverter_delay;
            break;
        case 'r':
            options->raw_map = 1;
            break;
        case 's':
            options->print_stats = 1;
            break;
        case 't':
            // 2.0 lies outside the range -m accepts, which keeps threshold mode distinct from it;
            // a later -m overwrites mode but leaves threshold set.
            options->mode = 2.0;
            options->threshold = strtod(util_optarg, nullptr);
            break;
        case 'v':
            options->verbose = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'W':
            options->no_warning = 1;
            break;
        default:
            return option_error("map_interface: unknown option\n");
        }
    }
    // Waits for the end of the loop because the result depends on the combination of options,
    // whatever their order.
    complete_defaults(options);
    return 0;
}

void map_print_usage() {
    static const char* const lines[] = {
        "############################## VERBOSE OPTIONS ##############################\n",
        "\t-v n\tselect verbosity level; for debugging\n",
        "\t-W\tsuppresses warning messages\n",
        "\t-s\tprint stats at the end\n",
        "############################## BASIC OPTIONS ##############################\n",
        "\t-m n\told map mode: n=0.0: minimize area; n=1.0 minimize delay\n",
        "\t-n n\tnew map mode: n=1.0: better delay minimization\n",
        "\t-F\tfanout optimization for delay\n",
        "\t-A\tsecond fanout optimization pass: less area for no cost in delay\n",
        "\t-G\trecovers area after fanout optimization at no cost in delay by resizing all gates\n",
        "############################## ADVANCED OPTIONS ##############################\n",
        "\t-p\tignore PI/PO delay declarations; use global delay declarations instead\n",
        "\t-B n\tenforce load limit during fanout optimization: 0=no enforcement 1(default)=enforcement\n",
        "\t-b n\t use with -B: multiply load by n when load limit exceeded; default n=1000\n",
        "\t-c n\tcost function in '-n 1': n=0->MAX(rise,fall), n=1->AVER(rise,fall)\n",
        "\t-f n\tallow internal fanout (n = 0: none)\n",
        "\t-i\tinverter optimization\n",
        "############################## EXPERIMENTAL OPTIONS ##############################\n",
        "\t-l n\tn=0->load=load; n=1->load=load*n_fanouts; n=2->load=load*sqrt(n_fanouts)\n",
        "\t-L n\tn = fanout limit when allowing overlaps between covers \n",
        "\t-P\tadd inverter delay if difft polarity than source at fanout node\n",
        "\t-r\traw map\n",
        "\t-t n\told_mode with threshold n\n",
    };
    fprintf(quorerr, "usage: %s\n", "map");
    // The lines go out through fputs, so a percent sign in the text would not be read as a format.
    for (const char* line : lines)
        fputs(line, quorerr);
}
