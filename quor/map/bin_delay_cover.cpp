// Delay-oriented covering: every node keeps its best arrival as a function
// of its load over all matches (forward from the inputs, with fanout
// estimates at multi-fanout nodes), and the loads accumulated backward from
// the outputs choose each node's gate.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "error/error.h"
#include "latch/latch.h"
#include "map/fanout_internal.h"
#include "map/map_driver_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

using bin_delay::global;

bool is_wire(lib_gate_t* gate) { return strcmp(gate->name, "**wire**") == 0; }

pwl_t* zero_line() {
    pwl_point_t line = {0.0, 0.0, 0.0, nullptr};
    return pwl_create_linear_max(1, &line);
}

bool is_latch_input(node_t* node) { return node_type(node) == NODE_PO && network_latch_end(node) != nullptr; }

void append_node_error(const char* before, node_t* node, const char* after) {
    std::string text = std::string(before) + node_name(node) + after;
    error_append(text.c_str());
}

// The matcher's callback: every gate of the match merged into the root.
int find_best_delay(prim_t* prim) {
    if (!seq_filter(prim, global.verbose))
        return 1;
    node_t* root = map_prim_get_root(prim);
    std::vector<bin_input_t> inputs(prim->ninputs);
    for (int i = 0; i < prim->ninputs; i++) {
        inputs[i] = {{PWL_INFINITY, PWL_INFINITY}, prim->inputs[i]->binding, nullptr, -1, -1};
        fanout_est_get_prim_pin_fanout(prim, i, &inputs[i]);
    }
    for (lsHandle_t* item = prim->gates->first; item; item = item->next) {
        lib_gate_t* gate = (lib_gate_t*)item->data;
        if (global.verbose > 2)
            fprintf(quorout, "trying gate %s at node %s...\n", gate->name, node_name(root));
        delay_bucket_t* bucket;
        if (is_wire(gate)) {
            bucket = delay_bucket_alloc(BUCKET_WIRE, gate, 1);
            bucket->fanins[0] = inputs[0].node;
            bucket->inputs[0] = inputs[0];
            bin_data_t* data = bin_data_of(inputs[0].node);
            bucket->rise = data->estimate ? zero_line() : pwl_dup(data->arrival_pwl);
            bucket->fall = pwl_dup(bucket->rise);
        } else {
            bucket = bin_delay_compute_gate_bucket(gate, prim->ninputs, inputs.data());
        }
        bin_delay_update_node_pwl(root, bucket);
    }
    return 1;
}

// A bucket of the type without inputs whose functions are given.
void merge_terminal_bucket(node_t* node, int type, lib_gate_t* gate, delay_pwl_t pwl) {
    delay_bucket_t* bucket = delay_bucket_alloc(type, gate, 0);
    bucket->rise = pwl.rise;
    bucket->fall = pwl.fall;
    bin_delay_update_node_pwl(node, bucket);
}

// Step 2: the records, output loads, input curves and empty estimates.
void setup_records(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        bin_free(node);
        bin_alloc(node);
        if (!map_record_of(node))
            map_alloc(node);
        map_record_of(node)->load = 0.0;
    }
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        bin_data_t* data = bin_data_of(node);
        if (node_type(node) == NODE_PO) {
            data->needed = 1;
            double load = pipo_get_po_load(node);
            map_record_of(node)->load = load;
            node_t* driver = node_get_fanin(node, 0);
            bin_data_of(driver)->needed = 1;
            map_record_of(driver)->load += load;
        } else if (node_type(node) == NODE_PI) {
            merge_terminal_bucket(node, BUCKET_PRIMARY_INPUT, nullptr, bin_delay_get_pi_delay_pwl(node));
        }
        if (node_num_fanout(node) > 1)
            data->estimate = fanout_est_alloc_estimate(node);
    }
}

// Every pattern tried at the node; true when some match gave a bucket.
bool match_node(node_t* node, library_t* library) {
    for (lsHandle_t* item = library->patterns->first; item; item = item->next)
        gen_all_matches(node, (prim_t*)item->data, find_best_delay, global.verbose > 5, global.internal_fanout,
                        global.fanout_limit);
    return bin_data_of(node)->arrival_pwl->npoints > 0;
}

// A latch input without a match of its type: the opposite polarity, whose
// clock is then inverted. false with the message when that fails too.
bool match_opposite_latch(node_t* node, latch_t* latch, library_t* library) {
    int type = latch->synch_type;
    if (type == ASYNCH) {
        append_node_error("library error: no gate matches at ", node, "\n");
        return false;
    }
    /* a latch kind without an opposite polarity has nothing left to try */
    int opposite = latch_opposite_polarity(type);
    if (opposite < 0) {
        append_node_error("library error: no latch matches at ", node, "\n");
        return false;
    }
    latch->synch_type = opposite;
    if (!match_node(node, library)) {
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

// Step 5: the node's fanout estimate, reported when asked.
void estimate_fanouts(node_t* node) {
    fanout_est_compute_fanout_info(node, &global);
    if (global.verbose <= 1)
        return;
    bin_input_t input = {ZERO_DELAY, node, node, 0, 0};
    delay_time_t x = fanout_est_get_pin_arrival_time(&input, 0.0);
    input.polarity = 1;
    delay_time_t y = fanout_est_get_pin_arrival_time(&input, 0.0);
    fprintf(quorout, "node %s: ", node_name(node));
    fprintf(quorout, "a(X)=(%2.3f,%2.3f) ", x.rise, x.fall);
    fprintf(quorout, "a(Y)=(%2.3f,%2.3f)\n", y.rise, y.fall);
}

// Steps 3 to 5, fanins first. false with the message in the error buffer.
bool forward_pass(network_t* network, library_t* library) {
    array_t* order = network_dfs(network);
    bool ok = true;
    for (int i = 0; i < array_length(order) && ok; i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_PO && !is_latch_input(node))
            continue;
        if (node_type(node) != NODE_PI) {
            if (node_num_fanin(node) == 0) {
                merge_terminal_bucket(node, BUCKET_CONSTANT, map_record_of(node)->gate,
                                      {zero_line(), zero_line()});
            } else {
                latch_t* latch = nullptr;
                if (network_latch_end(node) && !(latch = latch_from_node(node))) {
                    append_node_error("latch node '", node, "' has no latch structure\n");
                    ok = false;
                    break;
                }
                if (!match_node(node, library)) {
                    if (latch)
                        ok = match_opposite_latch(node, latch, library);
                    else {
                        append_node_error("library error: no gate matches at ", node, "\n");
                        ok = false;
                    }
                    if (!ok)
                        break;
                }
            }
        }
        if (bin_data_of(node)->estimate)
            estimate_fanouts(node);
    }
    array_free(order);
    return ok;
}

// Step 6: a buffer node before every latch input takes over the latch's
// choices and the driver's name.
void insert_latch_buffers(network_t* network) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        node_t* input = ((latch_t*)item->data)->latch_input;
        node_t* buffer = map_splice_latch_input(network, input);
        map_alloc(buffer);
        map_record_of(buffer)->load = map_record_of(input)->load;
        bin_alloc(buffer);
        bin_data_t* data = bin_data_of(buffer);
        pwl_free(data->arrival_pwl);
        data->arrival_pwl = pwl_dup(bin_data_of(input)->arrival_pwl);
        data->needed = 1;
    }
}

// The buffers an earlier run put before the latch inputs go again, so that
// a covering after fanout optimisation sees the subject graph it covered.
void remove_latch_buffers(network_t* network) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        node_t* input = ((latch_t*)item->data)->latch_input;
        node_t* buffer = node_get_fanin(input, 0);
        if (node_function(buffer) != FUNC_BUF || node_num_fanout(buffer) != 1)
            continue;
        node_t* driver = node_get_fanin(buffer, 0);
        node_patch_fanin(input, buffer, driver);
        network_swap_names(network, driver, buffer);
        network_delete_node(network, buffer);
    }
}

// The chosen bucket into the node's mapping record.
void copy_bucket_to_map(node_t* node, delay_bucket_t* bucket) {
    map_t* r = map_record_of(node);
    FREE(r->fanin_links);
    if (node_type(node) == NODE_PO) {
        bin_input_t input = {ZERO_DELAY, node, nullptr, -1, -1};
        fanout_est_get_prim_pin_fanout(nullptr, 0, &input);
        r->fanin_links = ALLOC(map_fanin_link_t, 1);
        r->fanin_links[0] = {input.fanout_source, input.fanout_index};
        return;
    }
    r->gate = bucket->gate;
    r->arrival = bin_delay_compute_pwl_delay(bin_data_of(node)->arrival_pwl, r->load);
    FREE(r->fanin_binding);
    r->ninputs = bucket->ninputs;
    r->fanin_binding = bucket->ninputs > 0 ? nodevec_dup(bucket->fanins, bucket->ninputs) : nullptr;
    r->fanin_links = bucket->ninputs > 0 ? ALLOC(map_fanin_link_t, bucket->ninputs) : nullptr;
    for (int i = 0; i < bucket->ninputs; i++) {
        bin_data_of(bucket->fanins[i])->needed = 1;
        r->fanin_links[i] = {bucket->inputs[i].fanout_source, bucket->inputs[i].fanout_index};
    }
}

double pin_load(lib_gate_t* gate, int i) { return delay_get_load(gate->delay_info[i]); }

// The loads the node's choice puts on its fanins.
void grow_fanin_loads(node_t* node, delay_bucket_t* bucket) {
    map_t* r = map_record_of(node);
    fanout_estimate_t* estimate = bin_data_of(node)->estimate;
    /* the wire has no pins: its fanin takes the node's load unless it is
       the kept source */
    if (estimate && bucket->ninputs == 1 &&
        (bucket->fanins[0] == r->kept_source || bucket->type != BUCKET_WIRE)) {
        node_t* fanin = bucket->fanins[0];
        map_record_of(fanin)->load =
            fanin == r->kept_source ? estimate->source_load[0] : pin_load(bucket->gate, 0);
        return;
    }
    if (bucket->type == BUCKET_WIRE) {
        map_record_of(bucket->fanins[0])->load += r->load;
        return;
    }
    for (int i = 0; i < bucket->ninputs; i++)
        map_record_of(bucket->fanins[i])->load += pin_load(bucket->gate, i);
    if (estimate && global.debug_check && bucket->ninputs > 0)
        map_record_of(bucket->fanins[0])->load = estimate->source_load[0];
}

// Step 7 for one node.
void choose_at_node(node_t* node) {
    bin_data_t* data = bin_data_of(node);
    if (!data)
        return; /* made during this run: already bound */
    map_t* r = map_record_of(node);
    if (!data->needed) {
        r->gate = nullptr;
        FREE(r->fanin_binding);
        r->ninputs = 0;
        return;
    }
    if (node_type(node) == NODE_PO) {
        copy_bucket_to_map(node, nullptr);
        return;
    }
    if (node_type(node) == NODE_PI) {
        if (global.verbose > 1)
            map_report_node_data(node);
        return;
    }
    if (node_num_fanin(node) == 0)
        return;
    fanout_estimate_t* estimate = data->estimate;
    if (estimate)
        r->load = estimate->source_load[estimate->polarity];
    delay_bucket_t* bucket = (delay_bucket_t*)pwl_select(data->arrival_pwl, r->load);
    if (!bucket)
        return;
    copy_bucket_to_map(node, bucket);
    if (global.verbose > 1)
        map_report_node_data(node);
    grow_fanin_loads(node, bucket);
}

// Step 9, on every path: the nodes' records and all buckets.
void release_run(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        bin_free((node_t*)item->data);
    delay_bucket_free_all();
}

} // namespace

int bin_delay_tree_match(network_t* network, library_t* library, map_options_t options) {
    /* 1: a clean start */
    release_run(network);
    global = options;
    global.library = library;
    remove_latch_buffers(network);
    for (lsHandle_t* item = library->patterns->first; item; item = item->next)
        prim_clear_binding((prim_t*)item->data);
    fanout_est_init_trial_algorithm(network);

    /* 2 to 5: records, then the curves from the inputs */
    setup_records(network);
    if (!forward_pass(network, library)) {
        release_run(network);
        return 0;
    }

    /* 6: the latch inputs' buffers */
    insert_latch_buffers(network);

    /* 7, 8: the choices from the outputs */
    bin_for_all_nodes_outputs_first(network, choose_at_node);
    if (global.verbose > 1)
        for (lsHandle_t* item = network->po->first; item; item = item->next)
            map_report_node_data((node_t*)item->data);

    /* 9 */
    release_run(network);
    return 1;
}

int bin_delay_area_tree_match(network_t*, library_t*, map_options_t) {
    fprintf(quorerr, "ERROR: '-n x' with 0 < x < 1 no longer supported\n");
    return 0;
}
