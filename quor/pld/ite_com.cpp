// The ITE mapping commands: their settings, options and usage lines.
#include <cstdio>
#include <cstdlib>

#include "pld/ite_internal.h"
#include "quor.h"
#include "util/util.h"

// Parses the options of four mapping commands and hands the network to the mapper of each. The
// three ITE commands share one path: reset the global settings, make a default record, read
// options into both, refuse bad input, map, free the record. The reset has to precede the parsing,
// because the settings are globals and would otherwise carry over from an earlier command. The
// Boolean command keeps its options in locals and uses no record. A command returns 0 after
// mapping and 1 when it refuses.
int ACT_ITE_DEBUG = 0;
int ACT_ITE_STATISTICS = 0;
int ACT_ITE_ALPHA = 2;
int ACT_ITE_GAMMA = 1;
int USE_FAC_WHEN_UNATE = 1;
int UNATE_SELECT = 0;

namespace {

// The usage lines shared by the ITE mapping commands, between their own
// first and last lines.
const char* const usage_middle[] = {
    "\t[-f FANIN_COLLAPSE] [F COLLAPSE_FANINS_OF_FANOUT] [-n NUM_ITER] [-s (STATISTICS)] [-L "
    "(last_gasp)] [-N (collapse_method NEW)]\n",
    "\t[-a (use bdd as alternate representation)] [-U (make collapse_update expensive)] [-v "
    "verbosity level]\n",
    "[-m MAP_METHOD 0:old,1:new,2:with_iter3:with_just_decomp] [-V new var selection method - "
    "lit count] HEURISTIC_NUM\t0 => ite, 1 => canonical ite (default 0)\n",
};

// The caller's last line holds the options that differ between commands. The text goes to quorout,
// whereas the heuristic refusal goes to standard output.
void print_usage(const char* command, const char* last) {
    fprintf(quorout,
            "usage: %s [-o (or_gate_not_used)] [-h HEURISTIC_NUM] [-d DECOMP_FANIN] [-c "
            "(complete_matchin)] \n",
            command);
    for (const char* line : usage_middle)
        fputs(line, quorout);
    fputs(last, quorout);
}

// The refusals after the options: a heuristic other than 0, then an
// unknown option; 1 when the command ends there (record released).
int refused(act_map_options_t* options, int unknown, const char* command, const char* last) {
    // Tested first, so a command line with both -h 1 and an unknown letter gets only this message
    // and no usage text.
    if (options->heuristic_num != 0) {
        // The record is released here, so a caller that receives 1 must return without touching
        // it.
        act_map_options_free(options);
        puts("only -h 0 supported");
        return 1;
    }
    if (unknown) {
        act_map_options_free(options);
        print_usage(command, last);
        return 1;
    }
    return 0;
}

// The settings every ITE mapping command starts from.
void reset_settings() {
    ACT_ITE_DEBUG = 0;
    ACT_ITE_STATISTICS = 0;
    // With 0, set by -o, the covering chooses among patterns 0 to 3 instead of all ten.
    act_is_or_used = 1;
    ACT_ITE_ALPHA = 2;
    ACT_ITE_GAMMA = 1;
    USE_FAC_WHEN_UNATE = 1;
    MAXOPTIMAL = 6;
}

// Decimal only, with no error report: "12x" gives 12 and "x" gives 0.
int number(const char* text) { return (int)strtol(text, nullptr, 10); }

// Reads the options shared by the ITE mapping commands into the record
// and the settings; 0 for a letter that is not among them.
int read_option(int option, act_map_options_t* options) {
    // util_optarg belongs to the option just read, so its value is converted at once. The cases
    // from A to v need a colon after their letter in the command's option string; those from D on
    // are plain flags and must have none.
    switch (option) {
    case 'A': ACT_ITE_ALPHA = number(util_optarg); break;
    case 'C': options->collapse_limit_c = number(util_optarg); break;
    case 'F': options->collapse_fanins_of_fanout = number(util_optarg); break;
    case 'G': ACT_ITE_GAMMA = number(util_optarg); break;
    case 'M': MAXOPTIMAL = number(util_optarg); break;
    case 'V': options->var_select_lit_count = number(util_optarg); break;
    case 'b': options->ite_fanin_limit = number(util_optarg); break;
    case 'd': options->decomp_fanin = number(util_optarg); break;
    case 'f': options->collapse_fanin = number(util_optarg); break;
    case 'h': options->heuristic_num = number(util_optarg); break;
    case 'l': options->quick_decomp_literal_limit = number(util_optarg); break;
    case 'm': options->map_method = number(util_optarg); break;
    case 'n': options->num_iteration = number(util_optarg); break;
    case 'v': ACT_ITE_DEBUG = number(util_optarg); break;
    case 'D': options->decomp_method_factored = 1; break;
    case 'L': options->last_gasp = 1; break;
    case 'N': options->collapse_method_new = 1; break;
    case 'U': options->collapse_update_expensive = 1; break;
    case 'a': options->bdd_alternate = 1; break;
    // Complete matching is the absence of partial matching, so this flag clears a default of 1.
    case 'c': options->partial_matching = 0; break;
    case 'o': act_is_or_used = 0; break;
    case 'r': options->break_network = 1; break;
    case 's': ACT_ITE_STATISTICS = 1; break;
    case 'u': USE_FAC_WHEN_UNATE = 0; break;
    // The commands note the 0 and go on parsing, so later options still change the global settings
    // even though the command is refused in the end.
    default: return 0;
    }
    return 1;
}

} // namespace

// A record with the defaults of the ITE commands: area mode, a gain factor
// no option changes.
act_map_options_t* act_ite_default_options() {
    // The caller owns the record and frees it with act_map_options_free, unless refused has
    // already done so.
    act_map_options_t* options = act_map_options_alloc();
    // The one value that refused lets through.
    options->heuristic_num = 0;
    options->num_iteration = 0;
    options->collapse_fanin = 3;
    options->gain_factor = 0.01f;
    options->decomp_fanin = 4;
    options->last_gasp = 0;
    options->break_network = 0;
    options->mode = 0.0f;
    options->collapse_fanins_of_fanout = 15;
    options->partial_matching = 1;
    options->quick_decomp_literal_limit = 200;
    options->ite_fanin_limit = 40;
    options->collapse_limit_c = 3;
    options->collapse_update_expensive = 0;
    options->collapse_method_new = 0;
    options->decomp_method_factored = 0;
    options->bdd_alternate = 0;
    // Method 1 leads act_ite_break_node to the stored ACT or ITE; only methods 2 and 3 make it
    // look for a block network.
    options->map_method = 1;
    options->var_select_lit_count = 15;
    return options;
}

int com_act_ite_map(network_t** network, int argc, char** argv) {
    /* settings and defaults, then the options */
    reset_settings();
    // Not part of reset_settings, since only this command knows -w. A value set by -w stays in
    // force until ite_map runs again.
    UNATE_SELECT = 0;
    act_map_options_t* options = act_ite_default_options();
    int option, unknown = 0;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "A:C:F:G:M:V:b:d:f:h:l:m:n:v:DLNUacorsuw")) != -1) {
        // Caught before read_option, which does not know the letter and would have it counted as
        // unknown.
        if (option == 'w')
            UNATE_SELECT = 1;
        else if (!read_option(option, options))
            unknown = 1;
    }
    if (refused(options, unknown, "ite_map",
                "\t[-D (DECOMP_METHOD: use factored form)] [-w (unate_select = cover)]\n"))
        return 1;
    act_ite_map_network_with_iter(*network, options);
    act_map_options_free(options);
    return 0;
}

int com_act_ite_mux_network(network_t** network, int argc, char** argv) {
    /* as ite_map, without -w, with the factored-to-cover ratio -R */
    reset_settings();
    act_map_options_t* options = act_ite_default_options();
    // Used when -R is absent. The ratio has no field in the record and travels as a separate
    // argument.
    double ratio = 0.7;
    int option, unknown = 0;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "A:C:F:G:M:R:V:b:d:f:h:l:m:n:v:DLNUacorsu")) != -1) {
        if (option == 'R')
            ratio = strtod(util_optarg, nullptr);
        else if (!read_option(option, options))
            unknown = 1;
    }
    if (refused(options, unknown, "ite_mux",
                "\t[-D (DECOMP_METHOD: use factored form)] [-R fac_to_sop_ratio]\n"))
        return 1;
    act_ite_mux_network(*network, options, ratio);
    act_map_options_free(options);
    return 0;
}

int com_act_ite_create_and_map_mroot_network(network_t** network, int argc, char** argv) {
    /* as ite_map, without -w and leaving the unate-select setting alone */
    reset_settings();
    act_map_options_t* options = act_ite_default_options();
    int option, unknown = 0;
    util_getopt_reset();
    // The option string has no w, so -w is refused here like any unknown letter.
    while ((option = util_getopt(argc, argv, "A:C:F:G:M:V:b:d:f:h:l:m:n:v:DLNUacorsu")) != -1)
        if (!read_option(option, options))
            unknown = 1;
    if (refused(options, unknown, "ite_map_mroot", "\t[-D (DECOMP_METHOD: use factored form)] \n"))
        return 1;
    act_ite_create_and_map_mroot_network(*network, options);
    act_map_options_free(options);
    return 0;
}

int com_act_bool_map_network(network_t** network, int argc, char** argv) {
    // All three start switched on, and each option can only switch one off.
    int partial_matching = 1, or_used = 1, print = 1;
    int option;
    util_getopt_reset();
    while ((option = util_getopt(argc, argv, "cop")) != -1) {
        switch (option) {
        case 'c':
            partial_matching = 0;
            break;
        case 'o':
            or_used = 0;
            break;
        case 'p':
            print = 0;
            break;
        default:
            // An unknown letter ends the command at once, unlike in the ITE commands; no record
            // exists yet that would need releasing.
            fprintf(quorout, "usage: act_bool [-c (complete_matching)] [-p (do not print matches)]\n");
            return 1;
        }
    }
    // The print flag doubles as the debug level, so a run without -p leaves it at 1 until another
    // command sets it.
    ACT_ITE_DEBUG = print;
    act_bool_map_network(*network, partial_matching, or_used, print);
    return 0;
}
