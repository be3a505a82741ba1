// The parser of the options of the Prl commands and their usage text.
#include <cstdlib>

#include "error/error.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

// Turns the words of a Prl command into a filled options record, and prints the usage when a
// command rejects its words. Prl_FillOptions sets the defaults first, lets the options overwrite
// them, and installs the functions of the product method last. The commands then go on from
// util_optind, which the scan leaves at the first word that is not an option.
void Prl_PrintUsage(const char* name, const char* args) {
    fprintf(quorerr, "usage: %s [-o d] [-t s] [-v n] [-l m] [-f n] [-r] [-b] [-V] %s\n", name,
            args);
    fprintf(quorerr,
            "---- options for: env_seq_dc, remove_latches, equiv_nets, env_verify_fsm ----\n");
    fprintf(quorerr, "\t[-o d]: depth of search for good variable ordering;");
    fprintf(quorerr, " d == 0 means greedy; default is d = 1\n");
    fprintf(quorerr, "\t[-t s]: time out after s seconds of cpu time\n");
    fprintf(quorerr, "\t[-v n]: verbosity level\n");
    fprintf(quorerr, "---- options specific to remove_latches ----\n");
    fprintf(quorerr, "\t[-f n]: remove a latch only if fanin of its recoding fn is <= n\n");
    fprintf(quorerr, "\t[-l n]: remove a latch only if its recoding fn has a depth <= n\n");
    fprintf(quorerr, "\t[-r]:   do not perform local retiming before remove latches\n");
    fprintf(quorerr, "\t[-i]:   do not attempt to remove boot latches\n");
    fprintf(quorerr, "---- options specific to env_verify_fsm ----\n");
    fprintf(quorerr, "\t[-V]:   returns an error status if verification succeeds\n");
}

// Returns 0 on success and 1 at the first option it rejects. In that case the method fields below
// have not been set here, so a caller must not use the record and should stop. argc and argv are
// only read through their pointers, not changed.
int Prl_FillOptions(prl_options_t* options, int* argc, char*** argv) {
    /* the defaults, a clean error buffer */
    prl_options_init(options);
    error_init();

    /* the options; -p has no meaning */
    util_getopt_reset();
    for (int c; (c = util_getopt(*argc, *argv, "o:p:f:t:v:l:riV")) != -1;) {
        switch (c) {
        case 'v':
            // strtol yields 0 for text that is no number, so "-v abc" is taken as level 0 and not
            // refused; -o behaves the same way.
            options->verbose = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'o':
            options->ordering_depth = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 't':
            // Unlike the strtol cases, -t goes through bounded_number, which gets an upper limit,
            // and a refusal ends the parse.
            if (!bounded_number(util_optarg, 31536000ul, &options->timeout))
                return 1;
            break;
        case 'f':
            options->max_fanin = (int)strtol(util_optarg, nullptr, 10);
            // The least value accepted is 1. Text that is no number becomes 0 and is refused here
            // as well.
            if (options->max_fanin <= 0)
                return 1;
            break;
        case 'l':
            options->max_depth = (int)strtol(util_optarg, nullptr, 10);
            // The least depth accepted is 2: both "-l 1" and "-l 0" end the parse.
            if (options->max_depth <= 1)
                return 1;
            break;
        case 'r':
            // -r and -i switch a step off, so they store 0, while -V stores 1.
            options->local_retime = 0;
            break;
        case 'i':
            options->remove_boot = 0;
            break;
        case 'V':
            options->reverse_status = 1;
            break;
        default:
            return 1;
        }
    }

    /* the product method */
    options->method_name = "product";
    // The method and its function pointers belong together: a different method would need all of
    // them replaced, as the pointers are set one by one and not derived from the method.
    options->method = PRODUCT_METHOD;
    options->bdd_order = Prl_ProductBddOrder;
    options->init_seq_info = Prl_ProductInitSeqInfo;
    options->free_seq_info = Prl_ProductFreeSeqInfo;
    options->compute_next_states = Prl_ProductComputeNextStates;
    options->compute_reverse_image = Prl_ProductReverseImage;
    options->extract_input_names = Prl_ProductExtractNetworkInputNames;
    return 0;
}
