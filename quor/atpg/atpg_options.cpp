// The option parser shared by atpg and red_removal, with its defaults and
// the options short_tests reads alike.
#include <cstdlib>

#include "atpg/atpg_internal.h"
#include "command/command.h"
#include "util/util.h"

namespace {

constexpr unsigned max_timeout = 31536000; // a year of seconds

// Reads the leading decimal digits only, so text with no number at the front gives 0 and anything
// after the digits is ignored.
int number(const char* text) { return (int)strtol(text, nullptr, 10); }

} // namespace

// Has to run before any option is parsed, because the parsers only overwrite the fields their
// options name. The null fp and real_filename also let atpg_close_pattern_file run after a usage
// error that came before any file was opened.
void set_atpg_option_defaults(atpg_options_t* opt) {
    opt->quick = 0;
    opt->reverse_fault_sim = 1;
    opt->use_internal_states = 0;
    opt->all_by_pmt = 0;
    opt->n_sim_sequences = 32;
    opt->deterministic_prop = 1;
    opt->random_prop = 1;
    // -1 means no depth was given; random_tests later replaces it with the traversal depth, or
    // with 1 for a network without latches.
    opt->rtg_depth = -1;
    opt->prop_length = 20;
    opt->n_random_prop = 1;
    opt->fault_sim = 1;
    opt->fast_sat = 0;
    opt->rtg = 1;
    opt->use_product_machines = 1;
    opt->tech_decomp = 0;
    // 0 means no limit: start_run then starts no timer and timed_out stays false.
    opt->timeout = 0;
    opt->verbosity = 0;
    opt->print_sequences = 0;
    opt->real_filename = nullptr;
    opt->fp = nullptr;
    opt->force_comb = 0;
}

// Reads util_optarg, so it must be called while the option just returned by util_getopt is still
// current. False covers both an unknown letter and a bad timeout, and set_atpg_options answers
// both with a usage error.
bool atpg_shared_option(atpg_options_t* opt, int c) {
    switch (c) {
    case 'D':
        opt->deterministic_prop = 0;
        return true;
    case 'f':
        opt->fault_sim = 0;
        return true;
    case 'F':
        opt->reverse_fault_sim = 0;
        return true;
    case 'h':
        opt->fast_sat = 1;
        return true;
    case 't':
        opt->tech_decomp = 1;
        return true;
    case 'T':
        opt->timeout = number(util_optarg);
        // The cast lets one comparison check both ends: -1 becomes 4294967295 and is refused,
        // while 0 and 31536000 pass.
        return (unsigned)opt->timeout <= max_timeout;
    case 'v':
        opt->verbosity = number(util_optarg);
        return true;
    default:
        return false;
    }
}

int set_atpg_options(atpg_info_t* info, int argc, char** argv) {
    atpg_options_t* opt = info->atpg_opt;
    set_atpg_option_defaults(opt);

    /* options; a value out of range is a usage error */
    util_getopt_reset();
    int c;
    while ((c = util_getopt(argc, argv, "cd:DfFhn:qrRptT:v:y:z:")) != -1) {
        switch (c) {
        case 'c':
            opt->force_comb = 1;
            break;
        case 'd':
            opt->rtg_depth = number(util_optarg);
            // -1 is accepted and equals leaving the option out; -2 and below are refused.
            if (opt->rtg_depth < -1)
                return 0;
            break;
        case 'n':
            opt->n_sim_sequences = number(util_optarg);
            if (opt->n_sim_sequences < 1 || opt->n_sim_sequences > 32)
                return 0;
            break;
        case 'q':
            opt->quick = 1;
            // Quick mode implies -p as well, so the order of the two options does not matter.
            opt->use_product_machines = 0;
            break;
        case 'r':
            opt->rtg = 0;
            break;
        case 'R':
            opt->random_prop = 0;
            break;
        case 'p':
            opt->use_product_machines = 0;
            break;
        case 'y':
            opt->prop_length = number(util_optarg);
            if (opt->prop_length < 0)
                return 0;
            break;
        case 'z':
            opt->n_random_prop = number(util_optarg);
            break;
        default:
            if (!atpg_shared_option(opt, c))
                return 0;
        }
    }

    return atpg_open_pattern_operand(opt, argc, argv);
}

// Relies on util_optind pointing at the first operand once the options are consumed: with argc 4
// and util_optind 3, the one operand is argv[3]. Without an operand, print_sequences stays 0 and
// fp null.
int atpg_open_pattern_operand(atpg_options_t* opt, int argc, char** argv) {
    /* at most one operand: the file of the test patterns */
    int operands = argc - util_optind;
    if (operands == 0)
        return 1;
    if (operands > 1)
        return 0;
    opt->print_sequences = 1;
    opt->fp = com_open_file(argv[util_optind], "w", &opt->real_filename, 0);
    if (opt->fp)
        return 1;
    FREE(opt->real_filename);
    return 0;
}
