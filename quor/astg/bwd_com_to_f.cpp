// The command astg_to_f: the network becomes the next-state logic of the
// current signal transition graph, one primary input per signal and one
// output per output or internal signal, with asynchronous latches.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

const char* const astg_to_f_usage[] = {
    "usage: %s [-v debug_level] [-u] [-f] [-o] [-l] [-d] [-h] [PO_name ...]",
    "    Generates a function for each output signal directly from the STG",
    "    -f: force even if CSC problem (vertices assigned to on-set)",
    "    -o: use the old DAC algorithm (default: the more recent one)",
    "    -r: keep PI's without fanout (default: remove them)",
    "    -l: does not create the asynchronous latches (for debugging)",
    "    -d: the functions of S and R are made disjoint",
    "    -h: do not check potential hazards",
    "    -u: make the cover positive unate (if possible)",
    "    PO_name: ensure mapping of the specified signals into SR flip-flops",
    nullptr,
};

// The latches and the hazard check start on, and -l and -h switch them off; the other choices
// start off.
struct to_f_options {
    int level = 0;
    int unate = 0, force = 0, old = 0, keep = 0, disjoint = 0;
    int latches = 1, hazards = 1;
};

// Looks through the arguments left after the options, so util_optind must still hold the value
// from com_bwd_astg_to_f's scan. The name "*" matches every signal.
bool names_set_reset(int argc, char** argv, const char* name) {
    for (int i = util_optind; i < argc; i++)
        if (strcmp(argv[i], name) == 0 || strcmp(argv[i], "*") == 0)
            return true;
    return false;
}

// Steps after the checks: 1 when a signal could not be built.
int build(network_t* network, astg_graph_t* astg, astg_scode initial_code,
          const to_f_options& options, int argc, char** argv) {
    bwd_record_t* record = bwd_record(astg);
    // com_bwd_astg_slow_down compares this count with the graph's and refuses to run once they
    // differ.
    record->change_count = astg->change_count;
    // With -h the functions are built with a null hazard list, so the record's own list is not
    // handed on.
    st_table_t* hazards = options.hazards ? record->hazards : nullptr;

    /* the network named after the graph, emptied */
    network_set_name(network, astg_name(astg));
    bwd_clear_network(network);
    // The names of the last run go before the list is built anew, or the signals would appear in
    // it twice.
    bwd_free_name_list(record->signal_names);
    record->signal_names = array_make(char*, 0);

    /* a present-state input per signal */
    if (astg_debug_flag > 1)
        fprintf(quorout, "inputs ");
    std::vector<node_t*> inputs;
    for (astg_signal_t* s = astg->first_signal; s; s = s->next) {
        if (s->type == ASTG_DUMMY_SIG)
            continue;
        node_t* input = node_alloc();
        network_add_primary_input(network, input);
        // An input signal lends its own name to the primary input. For the other signals the input
        // stands for the present state, and the name comes from bwd_fake_pi_name, since their
        // next-state function is built separately below.
        const char* name = s->type == ASTG_INPUT_SIG ? s->name : bwd_fake_pi_name(s->name);
        network_change_node_name(network, input, util_strsav(name));
        if (astg_debug_flag > 1)
            fprintf(quorout, "%s (%x) ", node_long_name(input), s->state_bit);
        inputs.push_back(input);
        // Grows in step with inputs, so one position means the same signal in both; astg_slow
        // later takes its signal order from this list.
        array_store_last(char*, record->signal_names, util_strsav(bwd_po_name(s->name)));
    }
    if (astg_debug_flag > 1)
        fprintf(quorout, "\n");

    /* a next-state function per output or internal signal */
    int index = 0;
    for (astg_signal_t* s = astg->first_signal; s; s = s->next) {
        if (s->type == ASTG_DUMMY_SIG)
            continue;
        if (s->type == ASTG_OUTPUT_SIG || s->type == ASTG_INTERNAL_SIG) {
            if (astg_debug_flag > 1)
                fprintf(quorout, "generating function for signal %s\n", s->name);
            if (bwd_astg_to_f(network, astg, s, inputs.data(), (int)inputs.size(), initial_code,
                              hazards, index, options.old, names_set_reset(argc, argv, s->name),
                              options.disjoint, options.force, options.unate))
                return 1;
        }
        // Counts input signals too but not dummies, which skip this line, so index stays the
        // signal's position in inputs. With input a, dummy d and output x in that order, x is
        // built with index 1.
        index++;
    }
    // Comes after the loop, when the functions of all output and internal signals are in place.
    if (options.latches)
        bwd_astg_latch(network, ASYNCH, options.keep);
    return 0;
}

} // namespace

int com_bwd_astg_to_f(network_t** network, int argc, char** argv) {
    util_getopt_reset();
    to_f_options options;
    for (int c; (c = util_getopt(argc, argv, "uforv:dlh")) != -1;) {
        switch (c) {
        case 'u': options.unate = 1; break;
        case 'f': options.force = 1; break;
        case 'o': options.old = 1; break;
        case 'r': options.keep = 1; break;
        case 'd': options.disjoint = 1; break;
        case 'l': options.latches = 0; break;
        case 'h': options.hazards = 0; break;
        case 'v':
            options.level = (int)strtol(util_optarg, nullptr, 10);
            // A level above 100 takes effect at once and so covers the check of the initial
            // marking as well; with "-v 2" the flag is raised only after that check.
            if (options.level > 100)
                astg_debug_flag = options.level;
            break;
        default: astg_usage(astg_to_f_usage, argv[0]); return 1;
        }
    }
    astg_graph_t* astg = astg_current(*network);
    astg_scode initial_code = 0;
    // The null test comes first, so the marking is checked only on a real graph. A nonzero result
    // means failure; otherwise initial_code is what build hands to each signal's function.
    if (!astg || bwd_check_initial_marking(astg, &initial_code)) {
        astg_debug_flag = 0;
        return 1;
    }
    astg_debug_flag = options.level;
    name_mode = 0;
    int status = build(*network, astg, initial_code, options, argc, argv);
    astg_debug_flag = 0;
    return status;
}
