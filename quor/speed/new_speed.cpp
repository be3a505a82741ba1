// The restructuring speed-up engine: one pass prices the critical nodes,
// chooses a cutset, cuts each chosen node's region out, resynthesises it
// with its best transformation (with deeper levels speeding up the side
// paths), keeps the better configuration and splices every region back.
#include <algorithm>
#include <string>
#include <vector>

#include "io/io.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// The callers pass slacks, so the smaller edge is the worse one.
double min_edge(delay_time_t t) { return std::min(t.rise, t.fall); }

// Rise and fall go through two separate parameters, so the caller must name a matching pair.
// speed_restore_required_times also uses this with DELAY_NOT_SET on both edges to take a time
// back.
void set_pair(node_t* node, delay_param_t rise, delay_param_t fall, delay_time_t value) {
    delay_set_parameter(node, rise, value.rise);
    delay_set_parameter(node, fall, value.fall);
}

// Null when the node has no record. new_speed_recur relies on each selected node having one for as
// long as the table lives.
weight_info_t* record_of(st_table_t* weights, node_t* node) {
    char* value = nullptr;
    return st_lookup(weights, (char*)node, &value) ? (weight_info_t*)value : nullptr;
}

// The mapping checks of the mapped model, on quorerr.
void check_mapped(network_t* network, speed_options_t* options, const char* message) {
    // A failed check is only reported: the pass carries on with the network as it is.
    if (options->model == DELAY_MODEL_MAPPED && !lib_network_is_mapped(network))
        fprintf(quorerr, "%s", message);
}

// The value a region reaches: the required time at its critical input for
// the required type, else the arrival at its output (corrected for an
// inverter the fanouts could absorb).
delay_time_t region_value(collapse_record_t* record, int line, const char* message) {
    speed_options_t* options = record->options;
    switch (record->trans->type) {
    case 1:
        // The pin is a position among the region's primary inputs. new_speed_recur fills it in for
        // type 1 records, so that must happen before this call.
        return delay_required_time(network_get_pi(record->network, record->pin));
    case 0: {
        // The arrival is measured by the transformation's own delay function, and the correction
        // then changes t in place.
        delay_time_t t = record->trans->delay_func(network_get_po(record->network, 0));
        new_speed_adjust_po_arrival(record, options->model, &t);
        return t;
    }
    default:
        // No value is returned on this path, so fail must not come back. The line number is handed
        // in by the caller to tell the call sites apart.
        fail("speed/new_speed", line, message);
    }
}

// Runs the record's transformation on its region with debugging off and
// keeps the result as the region.
void resynthesise(collapse_record_t* record) {
    speed_options_t* options = record->options;
    int debug = options->debug;
    // The options are shared by the whole pass, so the old debug level has to be put back before
    // anything else prints.
    options->debug = 0;
    network_t* result = record->trans->optimize(record->network, record->trans, options);
    options->debug = debug;
    // The old region is freed after the call, so the transformation must return a separate network
    // and must not free its input.
    network_free(record->network);
    record->network = result;
}

// A string-keyed table of string copies, freed with its strings.
void free_names(st_table_t* names) {
    st_generator_t* walk = st_init_gen(names);
    char *key, *value;
    while (st_gen(walk, &key, &value)) {
        // Both strings belong to the table's entries, so they are released during the walk, while
        // the table still leads to them.
        FREE(key);
        FREE(value);
    }
    st_free_gen(walk);
    st_free_table(names);
}

node_t* named_in(st_table_t* names, const char* name) {
    char* value = nullptr;
    // A null table and an unknown name give the same answer. The values here are node pointers,
    // not strings, so such a table must not go to free_names.
    return names && st_lookup(names, name, &value) ? (node_t*)value : nullptr;
}

// Step 11: how far each terminal of a region would have to move for the
// new region to meet its old value.
void side_path_deltas(network_t* network, std::vector<collapse_record_t*>& records,
                      speed_options_t* options) {
    delay_model_t model = options->model;
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        collapse_record_t* rec = *it;
        network_t* region = rec->network;
        double first;
        double reached;
        std::vector<double> before;
        // Entry 0 of the deltas belongs to the critical terminal. The entries after it follow the
        // walk order of the region's inputs (type 0) or outputs (type 1), and side_requirements
        // depends on that order.
        if (rec->trans->type == 0) {
            delay_time_t t = rec->trans->delay_func(node_get_fanin(network_get_po(region, 0), 0));
            new_speed_adjust_po_arrival(rec, model, &t);
            // Negative when an edge got better: an old arrival of 5.0 and a new one of 4.2 give
            // -0.8. The type 1 branch subtracts the other way round, so the sign means the same
            // there.
            first = std::min(t.rise - rec->old_delay.rise, t.fall - rec->old_delay.fall);
            reached = t.rise;
            lsGen_t* gen;
            node_t* input;
            foreach_primary_input(region, gen, input) {
                node_t* source = nsp_network_find_node(network, node_long_name(input));
                if (!source)
                    fail("speed/new_speed", 603, "Failed to find node corresponding to input ");
                double load = 0.0;
                // Other regions that read the same signal as a primary input will load its driver
                // too, so their load is added up and charged against the slack.
                for (collapse_record_t* other : records) {
                    if (other == rec)
                        continue;
                    node_t* same = network_find_node(other->network, node_long_name(input));
                    if (same && same->type == NODE_PI)
                        load += delay_load(same);
                }
                delay_time_t drive = get_pin_delay(input, 0, model)->drive;
                delay_time_t slack = delay_slack_time(source);
                // The slack comes from the surrounding network, not from the region. With a slack
                // of 3.0, a foreign load of 2.0 and a drive of 0.5 the input has 2.0 left.
                before.push_back(std::min(slack.rise - load * drive.rise, slack.fall - load * drive.fall));
            }
            // With the old arrival as the required time at the output, the trace shows how much
            // slack each input has if the new region is merely to match the old one.
            set_pair(network_get_po(region, 0), DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL,
                     rec->old_delay);
            delay_trace(region, model);
            array_store_last(double, rec->deltas, first);
            int k = 0;
            // A second walk in the same order pairs each input with its earlier value. A slack of
            // 2.0 before and -0.5 now gives a delta of 2.5, the time by which this input would
            // have to arrive earlier.
            foreach_primary_input(region, gen, input)
                array_store_last(double, rec->deltas, before[k++] - min_edge(delay_slack_time(input)));
        } else {
            node_t* input = network_get_pi(region, rec->pin);
            delay_time_t r = {10000.0, 10000.0};
            delay_wire_required_time(input, 0, model, &r);
            first = std::min(rec->old_delay.rise - r.rise, rec->old_delay.fall - r.fall);
            reached = r.rise;
            lsGen_t* gen;
            node_t* output;
            // These slacks must be read before the trace below, which replaces them.
            foreach_primary_output(region, gen, output) before.push_back(min_edge(delay_slack_time(output)));
            // The mirror image of the type 0 branch: the critical input is made to arrive at its
            // old required time, and the retraced outputs show what slack that leaves.
            set_pair(input, DELAY_ARRIVAL_RISE, DELAY_ARRIVAL_FALL, rec->old_delay);
            delay_trace(region, model);
            array_store_last(double, rec->deltas, first);
            int k = 0;
            foreach_primary_output(region, gen, output)
                array_store_last(double, rec->deltas, before[k++] - min_edge(delay_slack_time(output)));
        }
        if (options->debug > 1)
            fprintf(quorout, "At %s INITIAL %.2f to %.2f DELTA %.2f\n", rec->name,
                    rec->old_delay.rise, reached, first);
    }
}

// Step 15a: the side requirements the deltas put on the placeholders; true
// when some delta is positive.
bool side_requirements(std::vector<collapse_record_t*>& records) {
    bool positive = false;
    for (collapse_record_t* rec : records) {
        std::vector<node_t*> terminals;
        lsGen_t* gen;
        node_t* node;
        if (rec->trans->type == 0) {
            foreach_primary_input(rec->network, gen, node) terminals.push_back(node);
        } else {
            foreach_primary_output(rec->network, gen, node) terminals.push_back(node);
        }
        // The deltas start with the critical terminal, so delta m belongs to terminal m - 1. If no
        // deltas were stored, the loop does nothing.
        for (size_t m = 1; m < (size_t)array_length(rec->deltas) && m <= terminals.size(); m++) {
            // A terminal with slack to spare has a negative delta, which counts as 0: its
            // placeholder then gets the given time unchanged rather than a looser one.
            double d = std::max(array_item(double, rec->deltas, (int)m), 0.0);
            // This is noted before the placeholder is looked up, so a positive delta counts even
            // when the terminal has no placeholder to carry it.
            positive = positive || d > 0;
            node_t* terminal = terminals[m - 1];
            node_t* target = named_in(rec->names, node_long_name(terminal));
            if (!target)
                continue;
            delay_time_t given;
            if (rec->trans->type == 0) {
                if (!delay_get_pi_arrival_time(terminal, &given))
                    continue;
                // The placeholder stands in the network where the region read this signal, so the
                // region's arrival becomes a required time there. An arrival of 5.0 with a delta
                // of 2.5 asks for the signal at 2.5.
                set_pair(target, DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL,
                         {given.rise - d, given.fall - d});
            } else {
                if (!delay_get_po_required_time(terminal, &given))
                    continue;
                // Seen from the network, a region's output is a source, so its required time turns
                // into an arrival, made later by the delta: 5.0 with a delta of 2.5 becomes 7.5.
                set_pair(target, DELAY_ARRIVAL_RISE, DELAY_ARRIVAL_FALL,
                         {given.rise + d, given.fall + d});
            }
        }
    }
    return positive;
}

// Step 15c: the regions rebuilt after a deeper level changed their sides.
void redecompose(network_t* network, std::vector<collapse_record_t*>& records,
                 speed_options_t* options) {
    for (collapse_record_t* rec : records) {
        if (options->debug > 1)
            fprintf(quorout, "Redecomposing %s\n", rec->name);
        // Only type 0 regions get fresh times at their inputs; type 1 regions are resynthesised
        // with the times they already carry.
        if (rec->trans->type == 0) {
            lsGen_t* gen;
            node_t* input;
            foreach_primary_input(rec->network, gen, input) {
                node_t* source = network_find_node(network, node_long_name(input));
                if (!source)
                    continue;
                // This reads the last trace of the network, so the caller must trace again after
                // the recursion and before this call.
                delay_time_t arrival = delay_arrival_time(source);
                char* adjust;
                // The correction is stored per source node of the surrounding network, not per
                // region input. Inputs whose source has no entry take the arrival as it is.
                if (st_lookup(rec->adjust, (char*)source, &adjust)) {
                    arrival.rise -= ((delay_time_t*)adjust)->rise;
                    arrival.fall -= ((delay_time_t*)adjust)->fall;
                }
                set_pair(input, DELAY_ARRIVAL_RISE, DELAY_ARRIVAL_FALL, arrival);
            }
        }
        resynthesise(rec);
    }
}

// Step 17: each region keeps its new configuration only when it is better
// on both edges; 1 when some region improved.
int final_comparison(std::vector<collapse_record_t*>& records, speed_options_t* options) {
    int result = 0;
    for (collapse_record_t* rec : records) {
        delay_time_t t = region_value(rec, 366, "Do not know how to handle DUAL networks yet");
        // Both edges must win by more than 1e-6. Going from 5.0:4.0 to 4.5:4.0 is no improvement,
        // because the fall edge only ties.
        bool improved = rec->trans->type == 0
                            ? t.rise < rec->old_delay.rise - 1e-6 && t.fall < rec->old_delay.fall - 1e-6
                            : t.rise > rec->old_delay.rise + 1e-6 && t.fall > rec->old_delay.fall + 1e-6;
        if (improved) {
            result = 1;
            if (options->debug > 2) {
                fprintf(quorout, "++++ USING NEW CONFIGURATION\n");
                speed_print_network(rec->network);
            }
        } else {
            if (options->debug > 2) {
                fprintf(quorout, "---- USING ORIGINAL CONFIGURATION\n");
                speed_print_network(rec->old_network);
                fprintf(quorout, "---- INSTEAD OF\n");
                speed_print_network(rec->network);
            }
            network_free(rec->network);
            // The splice takes rec->network whatever the outcome, so the old configuration is put
            // there. It is a copy, so that the record's two fields do not name the same network
            // when it is released.
            rec->network = speed_network_dup(rec->old_network);
            t = rec->old_delay;
        }
        if (options->debug > 1) {
            const char* kind =
                rec->trans->type == 0 ? "ARRIVAL" : (rec->trans->type == 1 ? "REQUIRED" : "SLACK");
            fprintf(quorout, "At %s FINAL %s %s %.2f:%-.2f\n", rec->name,
                    improved ? "IMPROVED" : "ORIGINAL", kind, t.rise, t.fall);
        }
    }
    return result;
}

// Step 20: single-fanin roots folded away (unmapped models) and outputs
// that read an unmapped buffer reconnected to its fanin.
void tidy_seams(network_t* network, array_t* roots, speed_options_t* options) {
    if (options->model == DELAY_MODEL_MAPPED) {
        check_mapped(network, options, "ERROR: network becomes mapped after append\n");
    } else {
        for (int i = 0; i < array_length(roots); i++) {
            node_t* root = array_item(node_t*, roots, i);
            // Left alone are roots that are not in this network, roots with no fanin or several,
            // and roots for which new_speed_is_fanout_po holds.
            if (root->network != network || node_num_fanin(root) != 1 ||
                new_speed_is_fanout_po(root))
                continue;
            if (options->debug > 2)
                fprintf(quorout, "Collapsing added root with single fanin\n");
            speed_delete_single_fanin_node(network, root);
        }
    }
    // The outputs are collected first because the loop below deletes nodes, which must not happen
    // while a generator walks the network.
    std::vector<node_t*> outputs;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) outputs.push_back(output);
    for (node_t* po : outputs) {
        node_t* buffer = node_get_fanin(po, 0);
        // A buffer bound to a library gate is a real cell and stays.
        if (node_function(buffer) != FUNC_BUF || lib_gate_of(buffer))
            continue;
        node_patch_fanin(po, buffer, node_get_fanin(buffer, 0));
        for (node_t* fanout : node_fanouts(buffer))
            node_collapse(fanout, buffer);
        // The buffer's fanin now feeds the output as well, so it has a second fanout and
        // speed_network_delete_node does not take it along with the buffer.
        if (node_num_fanout(buffer) == 0)
            speed_network_delete_node(network, buffer);
    }
}

} // namespace

// Returns the name of the file, which the caller must free, or null when the file cannot be
// opened.
char* sp_save_failed_network(network_t* network, speed_options_t* options) {
    char* name = util_tempnam(nullptr, "sp_fail");
    FILE* file = fopen(name, "w");
    if (!file) {
        FREE(name);
        return nullptr;
    }
    write_blif(file, network, 0, options->model == DELAY_MODEL_MAPPED ? 1 : 0);
    bool written = ferror(file) == 0;
    // fclose stands first in the condition so that the file is closed even after a write error.
    // Its own result counts too, since buffered data may fail only at that point.
    written = fclose(file) == 0 && written;
    if (!written)
        FREE(name);
    return name;
}

// Finds, for each edge, the distance from the worst output slack to the next distinct one, and
// gives the smaller distance. Rise slacks of 1, 1 and 3 and fall slacks of 2, 2.5 and 4 have
// distances 2 and 0.5, so the gap is 0.5.
int nsp_first_slack_diff(network_t* network, double* gap) {
    *gap = 0.0;
    if (network_num_po(network) == 1)
        return 0;
    double mr = 10000.0, mf = 10000.0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t slack = delay_slack_time(output);
        mr = std::min(mr, slack.rise);
        mf = std::min(mf, slack.fall);
    }
    double dr = 10000.0, df = 10000.0;
    foreach_primary_output(network, gen, output) {
        delay_time_t slack = delay_slack_time(output);
        // Slacks within 1e-6 of the worst belong to the same level; without this margin, rounding
        // noise could pass for a gap.
        if (slack.rise > mr + 1e-6)
            dr = std::min(dr, slack.rise - mr);
        if (slack.fall > mf + 1e-6)
            df = std::min(df, slack.fall - mf);
    }
    // The start value doubles as the mark for "no second level". If either edge lacks one, the
    // function returns 0 and the gap stays 0.
    if (dr == 10000.0 || df == 10000.0)
        return 0;
    *gap = std::min(dr, df);
    return 1;
}

// Fixes the current required time on each output that has none of its own, so that later traces
// measure against the same target while the logic changes. The returned table is a set of just
// those outputs, needed to undo this.
st_table_t* speed_store_required_times(network_t* network) {
    st_table_t* pinned = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        delay_time_t required;
        if (delay_get_po_required_time(output, &required))
            continue;
        set_pair(output, DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL, delay_required_time(output));
        st_insert(pinned, (char*)output, nullptr);
    }
    return pinned;
}

// Undoes speed_store_required_times and frees its table. The keys are node pointers, so the pinned
// outputs must still exist; outputs that had their own required time are not touched.
void speed_restore_required_times(st_table_t* pinned) {
    st_generator_t* walk = st_init_gen(pinned);
    char *key, *value;
    while (st_gen(walk, &key, &value))
        set_pair((node_t*)key, DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL, {DELAY_NOT_SET, DELAY_NOT_SET});
    st_free_gen(walk);
    st_free_table(pinned);
}

// A wire is critical when the slack of either edge is below the limit by more than 1e-6. With a
// limit of 0.5, a required time of 5.0 and an arrival of 4.8 leave 0.2 and give 1. A wire without
// a required time gives 0.
int nsp_critical_edge(node_t* node, int pin, delay_model_t model, double limit) {
    delay_time_t required;
    if (!delay_wire_required_time(node, pin, model, &required))
        return 0;
    delay_time_t arrival = delay_arrival_time(node_get_fanin(node, pin));
    return required.rise - arrival.rise < limit - 1e-6 || required.fall - arrival.fall < limit - 1e-6;
}

// The slacks and required times read here come from before the first trace of the pass, so the
// caller must hand over a network with valid timing.
int new_speed(network_t* network, speed_options_t* options) {
    if (network_num_pi(network) == 0)
        return 0;
    double thresh = options->thresh;
    double gap;
    // For this call the threshold becomes twice the gap, so a gap of 0.3 gives 0.6. When no gap is
    // found, the caller's threshold stays in force.
    if (options->new_mode && nsp_first_slack_diff(network, &gap))
        options->thresh = 2 * gap;
    st_table_t* pinned = speed_store_required_times(network);
    int result = new_speed_recur(network, options, 0);
    speed_restore_required_times(pinned);
    options->thresh = thresh;
    return result;
}

// Returns 1 when a region improved at this level, 0 when none did or the level limit is reached,
// and -1 when there is nothing to gain or no selection is left. In the -1 cases no region has been
// cut out yet.
int new_speed_recur(network_t* network, speed_options_t* options, int level) {
    int debug = options->debug;
    delay_model_t model = options->model;

    /* 1-4: the limit, the checks, the weights */
    if (level >= options->max_recur) {
        if (debug > 1)
            fprintf(quorout, "HIT RECURSION LIMIT\n");
        return 0;
    }
    if (debug > 1)
        fprintf(quorout, "\n<<<< RECURSION LEVEL %d\n", level);
    check_mapped(network, options, "ERROR: initial network not mapped \n");
    // A deeper level starts on a network whose regions were just cut out and whose placeholders
    // got new times, so the old trace no longer holds.
    delay_trace(network, model);
    set_speed_thresh(network, options);
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    double saving;
    new_speed_compute_weight(network, options, weights, &saving);
    if (saving < 1e-6) {
        if (debug)
            fprintf(quorout, "No saving possible at this stage\n");
        new_free_weight_info(weights);
        return -1;
    }

    /* 5-8: the selection */
    array_t* selection = new_speed_select_xform(network, options, weights, saving);
    nsp_free_buf_param();
    if (!selection) {
        char* saved = sp_save_failed_network(network, options);
        std::string message = saved ? std::string("ERROR: no mincut :: Saved network in ") + saved
                                    : std::string("ERROR: no mincut :: The network could not be saved");
        // The message already holds a copy of the name, so the string can go before fail is
        // called.
        FREE(saved);
        fail("speed/new_speed", 146, message.c_str());
    }
    if (array_length(selection) == 0) {
        if (debug)
            fprintf(quorout, "All selections were rejected !!!\n");
        array_free(selection);
        new_free_weight_info(weights);
        return -1;
    }
    st_table_t* chosen;
    // The chosen table is made here and consulted at each cut below, so it is freed only at the
    // end of the level.
    sp_expand_selection(options, selection, weights, &chosen);
    if (debug > 1) {
        fprintf(quorout, "Original selection\n");
        for (int i = 0; i < array_length(selection); i++)
            fprintf(quorout, "  %s", node_long_name(array_item(node_t*, selection, i)));
        fprintf(quorout, "\n");
    }
    // The array is passed by address, so the selection may be another array afterwards; pointers
    // to the old one must not be kept.
    speed_reorder_cutset(options, weights, &selection);
    if (debug) {
        fprintf(quorout, "Revised selection order\n");
        for (int i = 0; i < array_length(selection); i++) {
            node_t* node = array_item(node_t*, selection, i);
            weight_info_t* w = record_of(weights, node);
            fprintf(quorout, "\t%10s :d=(%.2f) a=%6.2f %s\n", node_long_name(node), w->saving[w->best],
                    w->area[w->best], w->can_invert ? "CAN_INV" : "NO-INVERT");
        }
    }
    check_mapped(network, options, "ERROR: network not mapped after selection\n");

    /* 9: cut every region out and resynthesise it */
    std::vector<collapse_record_t*> records;
    for (int i = 0; i < array_length(selection); i++) {
        node_t* x = array_item(node_t*, selection, i);
        weight_info_t* w = record_of(weights, x);
        local_trans_t* trans = sp_local_trans_from_index(options, w->best);
        // The options are the channel by which the record and the transformation get this node's
        // critical slack, so it is set before both and changes with each node.
        options->crit_slack = w->crit_slack;
        collapse_record_t* rec = sp_create_collapse_record(x, w, options, trans);
        if (trans->type == 1) {
            rec->pin = w->crit_pin;
            // Type 1 is judged by required times, so the node's old required time replaces
            // whatever the new record holds as its old value.
            rec->old_delay = w->old_required;
        }
        records.push_back(rec);
        // The table must exist before the cut, which receives it to note the placeholders by
        // terminal name; side_requirements looks them up there.
        rec->names = st_init_table(strcmp, st_strhash);
        sp_delete_network(options, network, x, rec->network, chosen, weights, rec->names);
        if (debug > 2) {
            fprintf(quorout, "^^^^ ORIGINAL CONFIGURATION at %s\n", rec->name);
            sp_print_network(rec->network, "Before Initial Resynthesis");
        }
        resynthesise(rec);
        // This runs at all debug levels, so a transformation that is neither type 0 nor type 1
        // stops here, before any recursion or splicing.
        delay_time_t t = region_value(rec, 1127, "write this");
        if (debug)
            fprintf(quorout, "At %10s \"%s\" new= %.2f:%.2f old= %.2f:%.2f CS=%.2f \n",
                    network_name(rec->network), trans->name, t.rise, t.fall, rec->old_delay.rise,
                    rec->old_delay.fall, options->crit_slack);
        if (debug > 2)
            sp_print_network(rec->network, "After Initial Resynthesis");
    }

    /* 10-12: tidy, side-path deltas */
    nsp_free_buf_param();
    network_ccleanup(network);
    // The deltas serve just the next level, so they are skipped when it would hit the limit. With
    // max_recur 1, level 0 already works without them.
    bool deeper = level + 1 < options->max_recur;
    if (deeper)
        side_path_deltas(network, records, options);
    if (debug > 3)
        sp_print_network(network, "After applying transforms\n");
    // The next level builds a weights table of its own, so this one can go before the recursion.
    new_free_weight_info(weights);

    /* 13-18: recursion on the side paths, the final comparison */
    int result = 0;
    if (!records.empty()) {
        if (debug > 1)
            fprintf(quorout, "CUTSET TRIES improvement at %d nodes\n", (int)records.size());
        bool positive = deeper && side_requirements(records);
        check_mapped(network, options, "ERROR: network not mapped before recursion\n");
        if (deeper && positive) {
            int sub = new_speed_recur(network, options, level + 1);
            if (debug > 1)
                fprintf(quorout, "RECURSION %s\n", sub ? "HELPED" : "DID NOT HELP AT ALL");
            // The recursion has changed the side logic, and redecompose reads the arrivals from
            // this trace.
            delay_trace(network, model);
            if (sub)
                redecompose(network, records, options);
        }
        if (deeper)
            nsp_free_buf_param();
        check_mapped(network, options, "ERROR: network not mapped before check\n");
        // The verdict has to wait until the regions were rebuilt with their final side arrivals.
        result = final_comparison(records, options);
        check_mapped(network, options, "ERROR: network not mapped before append\n");

        /* 19-21: splice every region back and tidy the seams */
        st_table_t* names = st_init_table(strcmp, st_strhash);
        array_t* roots = array_make(node_t*, 0);
        for (collapse_record_t* rec : records) {
            sp_append_network(options, network, rec->network, rec->trans, names, roots);
            nsp_free_collapse_record(rec);
        }
        free_names(names);
        // Tidying looks at the fanouts and outputs of the whole network, so it waits until the
        // last region is back.
        tidy_seams(network, roots, options);
        array_free(roots);
    }
    st_free_table(chosen);
    array_free(selection);

    if (debug > 1)
        fprintf(quorout, ">>>> END RECURSION LEVEL %d\n\n", level);
    return result;
}
