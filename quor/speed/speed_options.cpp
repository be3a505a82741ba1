// The option record of the speed-up operations: its defaults and its parser,
// and the package's current selection of local transformations.
#include <cstdlib>
#include <cstring>

#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

// Builds the option record for a speed-up run, defaults first and command-line flags on top. The
// flag loop hands an argument to the helpers through the global util_optarg, so they are valid
// only right after util_getopt has returned a flag that takes one. Flags apply in order, so a
// later one overrides an earlier one on the same field. A bad flag stops the loop with 1 and
// leaves the record partly updated. The selection of transformations is created on first use and
// its pointer is shared by the records filled here.
array_t* current_speedup_alg = nullptr;

namespace {

// Text with no leading number gives 0, so "-a x" fails its >= 1 test and keeps the default, while
// "-d x" passes >= 0 and sets dist to 0.
int int_argument() { return (int)strtol(util_optarg, nullptr, 10); }

double real_argument() { return strtod(util_optarg, nullptr); }

// The delay model named by -m; 1 after an unknown name.
int parse_model(speed_options_t* options) {
    delay_model_t model = delay_get_model_from_name(util_optarg);
    // The library model is never stored: it is replaced by the mapped one, and the notice appears
    // only in interactive use. The defaults don't assign interactive, so the caller must set it
    // beforehand.
    if (model == DELAY_MODEL_LIBRARY) {
        model = DELAY_MODEL_MAPPED;
        if (options->interactive)
            fprintf(quorout, "Using MAPPED model instead of LIBRARY\n");
    } else if (model == DELAY_MODEL_UNKNOWN) {
        fprintf(quorerr, "Unknown delay model %s\n", util_optarg);
        return 1;
    }
    // Reached only for a known name, so a failed -m leaves the earlier model in place.
    options->model = model;
    return 0;
}

// The region selection named by -s; 1 after any other word.
int parse_region(speed_options_t* options) {
    static const char* const methods[] = {"crit", "transitive", "compromise", "tree"};
    for (int i = 0; i < 4; i++) {
        if (strcmp(util_optarg, methods[i]) == 0) {
            // The position in the table is the stored code: "crit" gives 0, the default, and
            // "tree" gives 3.
            options->region_flag = i;
            return 0;
        }
    }
    fprintf(quorout, "Illegal argument to the -s flag\n");
    return 1;
}

} // namespace

array_t* speed_set_default_options(speed_options_t* options) {
    if (!current_speedup_alg)
        current_speedup_alg = sp_get_local_trans(0, nullptr);
    options->local_trans = current_speedup_alg;

    options->do_reduce = 1;
    options->trace = 0;
    options->debug = 0;
    options->add_inv = 0;
    options->del_crit_cubes = 1;
    options->num_tries = 1;
    options->thresh = 0.5;
    options->coeff = 0.0;
    options->dist = 3;
    options->do_script = 1;
    options->speed_repeat = 1;
    options->only_init_decomp = 0;
    options->model = DELAY_MODEL_UNIT;
    options->library_accl = 0;
    options->pin_load = 0.0;
    options->req_times_set = 0;
    options->region_flag = 0;
    options->transform_flag = 0;
    options->max_recur = 1;
    // 1 << 30 seconds is about 34 years, in effect no limit until -I sets one.
    options->timeout = 1 << 30;
    options->new_mode = 1;
    options->red_removal = 0;
    options->objective = 0;
    options->num_cuts = 50;
    return current_speedup_alg;
}

int speed_fill_options(speed_options_t* options, int argc, char** argv) {
    speed_set_default_options(options);
    // Without arguments the defaults stand and the call succeeds.
    if (!argc || !argv)
        return 0;

    int c, n;
    while ((c = util_getopt(argc, argv, "a:d:l:m:s:w:t:C:D:I:ABRTcnfipvr")) != -1) {
        switch (c) {
        case 'a':
            if ((n = int_argument()) >= 1)
                options->num_tries = n;
            break;
        case 'd':
            if ((n = int_argument()) >= 0)
                options->dist = n;
            // Cleared even when the distance is rejected: "-d -1" keeps dist at 3 but still turns
            // do_script off, as -t, -c and -i do.
            options->do_script = 0;
            break;
        case 'l':
            if ((n = int_argument()) >= 1)
                options->max_recur = n;
            break;
        case 'm':
            if (parse_model(options))
                return 1;
            break;
        case 's':
            if (parse_region(options))
                return 1;
            break;
        case 'w': {
            double coeff = real_argument();
            // Clamped to 0.0 through 1.0, so 1.7 is stored as 1.0.
            options->coeff = coeff < 0.0 ? 0.0 : (coeff > 1.0 ? 1.0 : coeff);
            break;
        }
        case 't':
            options->thresh = real_argument();
            options->do_script = 0;
            break;
        case 'C':
            if ((n = int_argument()) >= 1)
                options->num_cuts = n;
            break;
        case 'D':
            n = int_argument();
            options->debug = n < 0 ? 0 : n;
            break;
        case 'I':
            options->timeout = int_argument();
            fprintf(quorout, "INFO: optimization limit = %d seconds\n", options->timeout);
            break;
        case 'A':
            options->del_crit_cubes = 0;
            break;
        case 'B':
            options->transform_flag = 1;
            break;
        case 'R':
            options->red_removal = 1;
            break;
        case 'T':
            options->trace = 1;
            break;
        case 'c':
            options->speed_repeat = 0;
            options->do_script = 0;
            break;
        case 'n':
            options->objective = 1;
            break;
        case 'f':
            options->new_mode = 0;
            break;
        case 'i':
            options->only_init_decomp = 1;
            options->do_script = 0;
            break;
        case 'p':
            options->add_inv = 1;
            break;
        case 'v':
            // Shares its field with -D, so "-D 3 -v" ends at 1 and "-v -D 3" at 3.
            options->debug = 1;
            break;
        case 'r':
            options->do_reduce = 0;
            break;
        default:
            fprintf(quorerr, "ERROR: Unknown option\n");
            return 1;
        }
    }
    return 0;
}
