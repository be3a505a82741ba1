// The whole technology mapping flow: library and latch checks, the subject
// graph, premapping, covering, building and inverter removal; map_network
// for the other subsystems.
#include <cstdio>

#include "decomp/decomp.h"
#include "delay/delay.h"
#include "error/error.h"
#include "latch/latch.h"
#include "map/fanout_internal.h"
#include "map/map_delay_internal.h"
#include "map/map_driver_internal.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "phase/phase.h"
#include "quor.h"

// Step 1: the library implements any network.
int map_check_library(library_t* library) {
    // The four tests run in order and stop at the first gap, so the error text names one missing
    // cell even when several are absent.
    if (!choose_smallest_gate(library, "f=!a;")) {
        error_append("library_error: no inverter in the library\n");
        return 0;
    }
    // One 2-input cell out of the four functions is enough: a library whose only such gate is
    // f=a+b; passes.
    if (!choose_smallest_gate(library, "f=!(a*b);") && !choose_smallest_gate(library, "f=!(a+b);") &&
        !choose_smallest_gate(library, "f=a*b;") && !choose_smallest_gate(library, "f=a+b;")) {
        error_append("library error: no 2-input nand in the library\n");
        return 0;
    }
    // Both constant cells are demanded without looking at the network, so a library lacking one is
    // refused even for a network that has no constants.
    if (!choose_smallest_gate(library, "f=0;")) {
        error_append("library error: no constant 0 cell in the library\n");
        return 0;
    }
    if (!choose_smallest_gate(library, "f=1;")) {
        error_append("library error: no constant 1 cell in the library\n");
        return 0;
    }
    return 1;
}

namespace {

const char* latch_type_name(int type) {
    switch (type) {
    case RISING_EDGE:
        return "RISING_EDGE";
    case FALLING_EDGE:
        return "FALLING_EDGE";
    case ACTIVE_HIGH:
        return "ACTIVE_HIGH";
    case ACTIVE_LOW:
        return "ACTIVE_LOW";
    default:
        return "ASYNCH";
    }
}

} // namespace

// Besides checking, this writes to the network: latches of UNKNOWN type receive the default type
// found in the library. The result is 0 with an error text when a latch cannot be realised, and 1
// otherwise.
int map_check_latches(network_t* network, library_t* library, const map_options_t& options) {
    /* the latch kinds of the library, and the default in this order */
    static const int order[] = {RISING_EDGE, FALLING_EDGE, ACTIVE_HIGH, ACTIVE_LOW, ASYNCH};
    // Indexed directly by the latch type constants, so a type added to the order table must have a
    // value below 7.
    bool present[7] = {false, false, false, false, false, false, false};
    int default_type = UNKNOWN;
    for (int type : order) {
        present[type] = lib_choose_smallest_latch(library, "q=d;", type) != nullptr;
        // The first kind found wins. A library with only FALLING_EDGE and ACTIVE_HIGH cells gives
        // FALLING_EDGE, because edge-triggered kinds come earlier in the table.
        if (present[type] && default_type == UNKNOWN)
            default_type = type;
    }
    if (!network->latch)
        return 1;

    /* every latch by its type */
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        int type = latch->synch_type;
        if (type == ACTIVE_HIGH || type == ACTIVE_LOW) {
            // Either polarity satisfies both: an ACTIVE_LOW latch passes when the library has only
            // an ACTIVE_HIGH cell. The edge-triggered branch below works the same way.
            if (!present[ACTIVE_HIGH] && !present[ACTIVE_LOW]) {
                error_append("library error: no D-type transparent latches in the library\n");
                return 0;
            }
        } else if (type == RISING_EDGE || type == FALLING_EDGE) {
            if (!present[RISING_EDGE] && !present[FALLING_EDGE]) {
                error_append("library error: no D-type edge-triggered flip-flops in the library\n");
                return 0;
            }
        } else if (type == ASYNCH) {
            // Unlike the other kinds, a missing asynch cell gives at most a warning and the check
            // goes on.
            if (!present[ASYNCH] && !options.no_warning)
                fprintf(quorerr, "warning: no asynch delay in the library\n");
        } else if (type == UNKNOWN) {
            // The default is still UNKNOWN only when the library has none of the five kinds, so
            // there is nothing to assume.
            if (default_type == UNKNOWN) {
                error_append("library error: no D-type flip-flops/latches/delays in the library\n");
                return 0;
            }
            if (!options.no_warning)
                fprintf(quorerr, "warning: unknown latch type at node '%s' (%s assumed)\n",
                        node_name(latch->latch_input), latch_type_name(default_type));
            // The assumed type stays in the network after the return, even if a later latch makes
            // the check fail.
            latch->synch_type = default_type;
        } else {
            error_append("library_error: impossible latch type?\n");
            return 0;
        }
    }
    return 1;
}

namespace {

// Step 3: 1 when the network can be mapped (again).
int check_network_type(network_t* network) {
    // Types up to 2 go on to mapping. Type 4 ends the run without adding an error text here, while
    // 3 or anything above 4 adds one.
    int type = map_get_network_type(network);
    if (type == 4)
        return 0;
    if (type > 2) {
        error_append("map_interface: bad network type\n");
        return 0;
    }
    return 1;
}

// Step 9: the covering the options ask for.
int cover(network_t* network, library_t* library, const map_options_t& options) {
    if (options.new_mode == 0)
        return tree_map(network, library, options);
    // The weight is a floating-point number, so it is compared with 1 within 0.0001: 1.00005
    // selects the pure delay covering, 0.9 the area one.
    if (options.new_mode_weight > 0.9999 && options.new_mode_weight < 1.0001)
        return bin_delay_tree_match(network, library, options);
    return bin_delay_area_tree_match(network, library, options);
}

// Iterated delay mapping: covering and fanout optimisation in rounds, then
// a last round recovering area. 0 when the options do not allow it.
int iterate_delay_mapping(network_t* network, library_t* library, map_options_t* options) {
    // Stricter than the choice in cover: new_mode must be exactly 1 here, where cover takes any
    // nonzero value.
    if (options->new_mode != 1 || !(options->new_mode_weight > 0.9999 && options->new_mode_weight < 1.0001)) {
        error_append("map_interface: can't iterate any other option than '-n 1'\n");
        return 0;
    }
    // These settings overwrite the caller's options through the pointer and remain changed after
    // the return.
    options->fanout_opt = 1;
    options->area_recover = 0;
    options->keep_trees = 1;
    options->allow_single_sink = 1;
    options->log_nodes = 1;
    // With iterations at 2, covering and fanout optimisation run three times: two rounds here and
    // the area-recovering one after the loop.
    for (int round = 0; round < options->iterations; round++) {
        bin_delay_tree_match(network, library, *options);
        map_remove_unnecessary_annotations(network);
        if (options->print_stats)
            map_report_data_annotated(network, options->verbose);
        // Cleared after the first covering, so a nonzero value given by the caller affects that
        // covering alone.
        options->skip_inverter_delay = 0;
        fanout_optimization(network, *options);
        map_remove_unnecessary_annotations(network);
        if (options->print_stats)
            map_report_data_annotated(network, options->verbose);
        fanout_log_cleanup_network(network);
    }
    // The last round turns off what the loop needed between rounds, the kept trees and the node
    // log, and its result is what gets built.
    options->area_recover = 1;
    options->keep_trees = 0;
    options->allow_single_sink = 1;
    options->log_nodes = 0;
    bin_delay_tree_match(network, library, *options);
    map_remove_unnecessary_annotations(network);
    if (options->print_stats)
        map_report_data_annotated(network, options->verbose);
    fanout_optimization(network, *options);
    return 1;
}

} // namespace

// Inverters are added last, so that they apply to the nodes the decomposition produced. The
// library's nand_flag selects the decomposition and is tested again by the form check in
// map_subject_graph.
void map_prep(network_t* network, library_t* library) {
    decomp_quick_network(network);
    if (library->nand_flag)
        decomp_tech_network(network, 0, 2);
    else
        decomp_tech_network(network, 2, 0);
    add_inv_network(network);
}

int map_subject_graph(network_t* network, const map_options_t& options) {
    library_t* library = options.library;

    /* decomposition into the library's form */
    if (options.raw_map)
        add_inv_network(network);
    else
        map_prep(network, library);
    // A raw_map network skipped the decomposition, so it must already have the library's form to
    // pass here.
    if (!map_check_form(network, library->nand_flag)) {
        error_append("map_interface: can't premap the network\n");
        return 0;
    }

    /* both polarities, one constant of each kind, base gates */
    if (library->add_inverters)
        map_add_inverter(network, 1);
    patch_constant_cells(network);
    // The premapping call below takes no options argument, so they are handed over first.
    tree_map_set_options(options);
    if (!do_tree_premap(network, library)) {
        error_append("map_interface: can't premap the network\n");
        return 0;
    }
    return 1;
}

// Returns the network made by map_build_network, or null when building fails, in which case
// neither inverter removal nor the report runs.
network_t* map_build_and_clean(network_t* network, const map_options_t& options) {
    network_t* mapped = map_build_network(network);
    if (!mapped)
        return nullptr;
    if (options.remove_inverters)
        map_remove_inverter(mapped, options.print_stats ? map_report_data_mapped : nullptr);
    if (options.print_stats)
        map_report_data_mapped(mapped);
    return mapped;
}

// Runs the flow in a fixed order and returns null as soon as a step fails. The options are passed
// by pointer because iterated mapping changes them.
network_t* complete_map_interface(network_t* network, map_options_t* options) {
    /* library, latches and the network's kind */
    error_init();
    library_t* library = options->library;
    if (!map_check_library(library) || !map_check_latches(network, library, *options) ||
        !check_network_type(network))
        return nullptr;

    /* sweep, then the run's delay settings */
    network_csweep(network);
    // From here on, each return must first call map_free_delay_info. The delay settings keep their
    // own copy of the options, so later changes by iterated mapping do not reach that copy.
    map_alloc_delay_info(network, options);

    /* subject graph and premapping */
    if (!map_subject_graph(network, *options)) {
        map_free_delay_info();
        return nullptr;
    }

    /* covering */
    if (options->iterations > 0) {
        // Iterated mapping does its own fanout optimisation, so it replaces both the single
        // covering and the optional step in the other branch.
        if (!iterate_delay_mapping(network, library, options)) {
            map_free_delay_info();
            return nullptr;
        }
    } else {
        if (!cover(network, library, *options)) {
            error_append("map_interface: can't treemap the network\n");
            map_free_delay_info();
            return nullptr;
        }
        if (options->fanout_opt && !fanout_optimization(network, *options)) {
            map_free_delay_info();
            return nullptr;
        }
    }

    /* the mapped network */
    network_t* mapped = map_build_and_clean(network, *options);
    // Released only after building and cleaning, and also when the mapped network is null.
    map_free_delay_info();
    return mapped;
}

network_t* map_network(network_t* network, library_t* library, double mode, int inverter_opt,
                       int internal_fanout) {
    map_options_t options;
    // Fills in the defaults from an empty argument list. It must come before the assignments
    // below, which override some of them.
    map_fill_options(&options, 0, nullptr);
    error_init();
    options.mode = mode;
    options.inverter_opt = inverter_opt;
    options.internal_fanout = internal_fanout;
    options.library = library;
    options.remove_inverters = 1;
    options.no_warning = 1;
    return complete_map_interface(network, &options);
}
