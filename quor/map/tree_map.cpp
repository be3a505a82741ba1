// Tree covering of a premapped subject graph: the state of a covering run,
// the walk that matches every pattern at every node in depth-first order,
// the opposite-polarity fallback for latches, the bookkeeping of inverters
// the cover already provides, and the move of latch gates off the inputs.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "error/error.h"
#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace treemap {
map_options_t global = DEFAULT_OPTIONS;
double global_area_mode = 0.0;
int global_inverter_optz = 1;
int g_allow_internal_fanout = 0;
double global_thresh = 0.0;
int global_debug = 0;
double area_estimate = 0.0;
double max_arrival_estimate = 0.0;
} // namespace treemap

using namespace treemap;

namespace {

bool is_latch_input(node_t* node) {
    return node_type(node) == NODE_PO && network_latch_end(node) != nullptr;
}

// Skips inputs, constants and outputs that are not latch inputs.
bool is_covered(node_t* node) {
    switch (node_type(node)) {
    case NODE_INTERNAL:
        return node_num_fanin(node) > 0;
    case NODE_PO:
        return is_latch_input(node) && node_num_fanin(node) > 0;
    default:
        return false;
    }
}

// Every pattern of the library tried at the node; true when a match was kept.
bool match_node(node_t* node, library_t* library, int debug, int fanout_limit) {
    map_t* record = map_record_of(node);
    record->gate = nullptr;
    for (lsHandle_t* item = library->patterns->first; item; item = item->next)
        gen_all_matches(node, (prim_t*)item->data, find_best_match, debug >= 6,
                        g_allow_internal_fanout, fanout_limit);
    return record->gate && record->cost >= 0.0;
}

// A message naming the node between two texts, whatever its length.
void append_node_error(const char* before, node_t* node, const char* after) {
    std::string text = std::string(before) + node_name(node) + after;
    error_append(text.c_str());
}

// A latch input without a match of its own type tries the opposite polarity,
// whose clock is then inverted. false with the message when none matches.
bool match_opposite_latch(node_t* node, latch_t* latch, library_t* library, int debug,
                          int fanout_limit) {
    int type = latch->synch_type;
    int opposite = latch_opposite_polarity(type);
    if (opposite < 0) {
        append_node_error("library error: no latch matches at ", node, "\n");
        return false;
    }
    latch->synch_type = opposite;
    if (!match_node(node, library, debug, fanout_limit)) {
        append_node_error("library error: no latch matches at ", node, "\n");
        return false;
    }
    if (!global.no_warning)
        fprintf(quorerr, "warning: no %s type latch matches at %s (opposite polarity latch used)\n",
                latch_polarity_text(type), node_name(node));
    if (latch->control)
        map_invert_latch_control(node->network, latch, library);
    return true;
}

// An inverter of its own fanin 0: the match has that fanin as its only input.
bool inverts_own_fanin(node_t* node, map_t* record) {
    return record->ninputs == 1 && node_num_fanin(node) > 0 &&
           record->fanin_binding[0] == node_get_fanin(node, 0);
}

// Inverters of a tree root's cover make complements available at leaves.
void mark_complements(node_t* node) {
    if (!global_inverter_optz || node_num_fanout(node) <= 1)
        return;
    map_t* record = map_record_of(node);
    if (inverts_own_fanin(node, record)) {
        record->complement_available = 1;
        record->complement_arrival = record->arrival;
    }
    for (int i = record->ninputs - 1; i >= 0; i--)
        set_leaf_inverter_flag(record->fanin_binding[i]);
}

// Area and latest arrival of the cover at the outputs.
void add_estimates(node_t* node) {
    for (lsHandle_t* item = node->fanout->first; item; item = item->next) {
        if (node_type(((fanout_t*)item->data)->fanout) != NODE_PO)
            continue;
        map_t* record = map_record_of(node);
        area_estimate += record->cost / node_num_fanout(node);
        max_arrival_estimate =
            std::max(max_arrival_estimate, std::max(record->arrival.rise, record->arrival.fall));
        return;
    }
}

// Every latch's gate moves from its input to a new node between the input
// and its driver, which takes the driver's name.
void move_latch_gates(network_t* network) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        node_t* input = ((latch_t*)item->data)->latch_input;
        node_t* node = map_splice_latch_input(network, input);
        map_alloc(node);
        map_t* record = map_record_of(node);
        map_t* input_record = map_record_of(input);
        record->gate = input_record->gate;
        record->cost = input_record->cost;
        record->arrival = input_record->arrival;
        record->ninputs = input_record->ninputs;
        record->fanin_binding = input_record->ninputs > 0 ? nodevec_dup(input_record->fanin_binding,
                                                                        input_record->ninputs)
                                                          : nullptr;
        input_record->gate = nullptr;
    }
}

} // namespace

node_t* map_splice_latch_input(network_t* network, node_t* input) {
    node_t* driver = node_get_fanin(input, 0);
    node_t* node = node_literal(driver, 1);
    node_patch_fanin(input, driver, node);
    network_add_node(network, node);
    network_swap_names(network, driver, node);
    return node;
}

// The type of opposite polarity, or -1 for a type without one.
int latch_opposite_polarity(int type) {
    switch (type) {
    case ACTIVE_HIGH:
        return ACTIVE_LOW;
    case ACTIVE_LOW:
        return ACTIVE_HIGH;
    case RISING_EDGE:
        return FALLING_EDGE;
    case FALLING_EDGE:
        return RISING_EDGE;
    default:
        return -1;
    }
}

const char* latch_polarity_text(int type) {
    switch (type) {
    case RISING_EDGE:
        return "RISING_EDGE";
    case FALLING_EDGE:
        return "FALLING_EDGE";
    case ACTIVE_HIGH:
        return "ACTIVE_HIGH";
    default:
        return "ACTIVE_LOW";
    }
}

// The latch's clock is inverted by a new inverter node bound to the
// smallest inverter.
void map_invert_latch_control(network_t* network, latch_t* latch, library_t* library) {
    node_t* control = latch->control;
    node_t* fanin = node_get_fanin(control, 0);
    node_t* inverter = node_literal(fanin, 0);
    node_patch_fanin(control, fanin, inverter);
    network_add_node(network, inverter);

    map_alloc(inverter);
    map_t* record = map_record_of(inverter);
    record->gate = choose_smallest_gate(library, "f=!a;");
    record->cost = lib_gate_area(record->gate);
    map_t* fanin_record = map_record_of(fanin);
    record->arrival = fanin_record ? fanin_record->arrival : ZERO_DELAY;
    record->ninputs = 1;
    record->fanin_binding = ALLOC(node_t*, 1);
    record->fanin_binding[0] = fanin;
}

void tree_map_set_options(const map_options_t& options) {
    global = options;
    global_area_mode = options.mode;
    global_inverter_optz = options.inverter_opt;
    g_allow_internal_fanout = options.internal_fanout;
    global_thresh = options.threshold;
    global_debug = options.verbose;
}

int tree_map(network_t* network, library_t* library, map_options_t options) {
    tree_map_set_options(options);
    area_estimate = 0.0;
    max_arrival_estimate = 0.0;
    int fanout_limit = options.fanout_limit;
    return do_tree_match(network, library, options.verbose, &fanout_limit);
}

void set_leaf_inverter_flag(node_t* node) {
    if (node_type(node) == NODE_PI || node_num_fanout(node) > 1)
        return;
    map_t* record = map_record_of(node);
    if (inverts_own_fanin(node, record)) {
        node_t* fanin = node_get_fanin(node, 0);
        map_t* fanin_record = map_record_of(fanin);
        bool leaf = node_type(fanin) == NODE_PI || node_num_fanout(fanin) > 1;
        if (leaf && !fanin_record->complement_available) {
            fanin_record->complement_available = 1;
            fanin_record->complement_arrival = record->arrival;
        }
    }
    for (int i = record->ninputs - 1; i >= 0; i--)
        set_leaf_inverter_flag(record->fanin_binding[i]);
}

int do_tree_match(network_t* network, library_t* library, int debug, int* fanout_limit) {
    /* 1: no pattern bound */
    for (lsHandle_t* item = library->patterns->first; item; item = item->next)
        prim_clear_binding((prim_t*)item->data);

    /* 2: every node after its fanins */
    array_t* order = network_dfs(network);
    int result = 1;
    for (int i = 0; i < array_length(order) && result; i++) {
        node_t* node = array_item(node_t*, order, i);
        if (!is_covered(node))
            continue;

        /* 3: the latch of a latch input */
        latch_t* latch = nullptr;
        if (network_latch_end(node)) {
            latch = latch_from_node(node);
            if (!latch) {
                append_node_error("latch node '", node, "' has no latch structure\n");
                result = 0;
                break;
            }
        }

        /* 4, 5: the best match, for a latch in either polarity */
        if (!match_node(node, library, debug, *fanout_limit)) {
            if (!latch || latch->synch_type == ASYNCH) {
                append_node_error("library error: no gate matches at ", node, "\n");
                result = 0;
            } else if (!match_opposite_latch(node, latch, library, debug, *fanout_limit)) {
                result = 0;
            }
            if (!result)
                break;
        }

        /* 6, 7: inverter bookkeeping and the estimates */
        mark_complements(node);
        add_estimates(node);

        /* 8: the choice */
        if (debug >= 1) {
            map_t* record = map_record_of(node);
            fprintf(quorout, "Best match at %s is %s area=%5.2f arrival=(%5.2f %5.2f)\n",
                    node_name(node), record->gate->name, record->cost, record->arrival.rise,
                    record->arrival.fall);
        }
    }
    array_free(order);
    if (!result)
        return 0;

    /* 9: latch gates off the latch inputs */
    move_latch_gates(network);
    return 1;
}
