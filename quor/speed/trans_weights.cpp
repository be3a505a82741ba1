// Transformation weights of the restructuring engine: every critical node
// priced with each active local transformation on its region, the best one
// kept, and the guaranteed saving derived in one sweep from the inputs.
#include <algorithm>
#include <cmath>
#include <vector>

#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Characters of progress output on the current line.
int nsp_num_char = 0;

// The worse edge governs: a slack of 0.5 rising and -1 falling counts as -1.
double min_edge(delay_time_t t) { return std::min(t.rise, t.fall); }

// The pointer is cleared because the record outlives the region: new_free_weight_info later passes
// the same field to network_free, and a stale pointer would be freed twice.
void free_network(network_t** network) {
    network_free(*network);
    *network = nullptr;
}

// An unset parameter comes back as the sentinel DELAY_NOT_SET, which would distort any load it was
// added to, so it counts as zero.
double default_or_zero(network_t* network, delay_param_t code) {
    double value = delay_get_default_parameter(network, code);
    return value == DELAY_NOT_SET ? 0.0 : value;
}

// Each mark must be a single character, because the count grows by one per call and
// price_critical_nodes breaks the line by that count.
void progress(speed_options_t* options, const char* mark) {
    if (!options->debug)
        return;
    fprintf(quorout, "%s", mark);
    fflush(quorout);
    nsp_num_char++;
}

// An unmapped node has no gate and counts as not bound; a gate of type UNKNOWN gets the same
// treatment as a combinational one.
bool bound_to_latch(node_t* node) {
    lib_gate_t* gate = lib_gate_of(node);
    return gate && gate->type != COMBINATIONAL && gate->type != UNKNOWN;
}

int has_wide_node(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL && node_num_fanin(node) > 1) {
            // Leaving foreach_node early skips the end of its walk, so the generator must be
            // closed by hand.
            lsFinish(gen);
            return 1;
        }
    }
    return 0;
}

// The regions and the timing of a new record.
void prepare_record(network_t* network, node_t* node, weight_info_t* w, speed_options_t* options,
                    bool fanout_regions) {
    // Timing is copied into the record now, so the delay trace of the network must be current
    // before pricing starts.
    delay_model_t model = options->model;
    w->arrival = delay_arrival_time(node);
    w->slack = delay_slack_time(node);
    w->load = delay_load(node);
    w->crit_slack = options->crit_slack;
    w->can_invert = 1 - new_speed_is_fanout_po(node);
    // A latch-bound node keeps its record but gets no regions, as does the single-fanout case
    // below; the transformations then receive null.
    if (bound_to_latch(node))
        return;
    if (options->region_flag == 3 && node_num_fanout(node) <= 1 && !new_speed_is_fanout_po(node))
        return;

    // A region is extracted just for the types with active rows. The area of the original region
    // is kept as the baseline against which price_result compares each result.
    if (sp_num_local_trans_of_type(options, 0) > 0) {
        w->collapse_net = sp_get_network_to_collapse(node, options, &w->dup_area);
        w->region_area = sp_get_netw_area(w->collapse_net);
    }
    if (fanout_regions) {
        w->fanout_net = buf_get_fanout_network(node, options);
        w->crit_pin = sp_buf_get_crit_fanin(node, model);
        // The old load is measured the same way as the new one in price_result, pin load plus wire
        // slope for an internal node, so that their difference shows only what the transformation
        // changed.
        if (node->type == NODE_INTERNAL)
            w->old_load = get_pin_delay(node, w->crit_pin, model)->load +
                          default_or_zero(network, DELAY_WIRE_LOAD_SLOPE);
        else
            w->old_load = delay_load(node);
        w->old_required = {10000.0, 10000.0};
        delay_wire_required_time(node, w->crit_pin, model, &w->old_required);
    }
    if (sp_num_local_trans_of_type(options, 2) > 0)
        w->dual_net = nsp_get_dual_network(node, options);
}

// The saving and area entry of a transformation's result.
void price_result(network_t* network, node_t* node, weight_info_t* w, local_trans_t* row,
                  network_t* result, speed_options_t* options, double* saving, double* area) {
    delay_model_t model = options->model;
    // Type 0 restructures the collapsed region. Its area entry is the net growth, including logic
    // that must be duplicated: a result of 12 with 3 duplicated, replacing a region of 10, costs
    // 5.
    if (row->type == 0) {
        *area = sp_get_netw_area(result) + w->dup_area - w->region_area;
        // A result without a node of two or more fanins is just wires and inverters. It gets a
        // negative saving, which keep_best_region discards, and is not timed.
        if (!has_wide_node(result)) {
            *saving = -1.0;
            return;
        }
        node_t* output = network_get_po(result, 0);
        delay_time_t t = row->delay_func(output);
        node_t* root = node_get_fanin(output, 0);
        // If the node may be delivered inverted, a single-input root at the output can be dropped,
        // so its delay is taken off the arrival. Mapped networks keep the root and its full delay.
        if (w->can_invert && model != DELAY_MODEL_MAPPED && node_num_fanin(root) == 1) {
            delay_time_t removed = nsp_compute_delay_saving(output, root, model);
            t.rise -= removed.rise;
            t.fall -= removed.fall;
        }
        *saving = std::min(w->arrival.rise - t.rise, w->arrival.fall - t.fall);
        return;
    }
    // Type 1 rebuilds the fanout side, so the gain is a later required time at the signal driving
    // the region, less the delay its driver loses to added load. With 0.5 extra load and a drive
    // of 2, the required time drops by 1 before the comparison. The area entry here is that of the
    // whole result, with no baseline subtracted.
    if (row->type == 1) {
        *area = sp_get_netw_area(result);
        node_t* first = network_get_pi(result, 0);
        node_t* copy;
        int pin;
        delay_time_t required = {10000.0, 10000.0};
        double extra;
        // For an internal node the region's first input feeds the copy of the node, so the
        // measurement is made at the copy's critical pin. For a primary input the signal itself is
        // measured.
        if (node->type == NODE_INTERNAL) {
            copy = node_fanouts(first).front();
            pin = w->crit_pin;
            delay_wire_required_time(copy, pin, model, &required);
            extra = get_pin_delay(copy, pin, model)->load - w->old_load +
                    default_or_zero(network, DELAY_WIRE_LOAD_SLOPE);
            first = node_get_fanin(copy, pin);
        } else {
            delay_wire_required_time(first, 0, model, &required);
            extra = delay_compute_fo_load(first, model) - w->old_load;
        }
        delay_time_t drive = {0.0, 0.0};
        delay_get_pi_drive(first, &drive);
        required.rise -= extra * drive.rise;
        required.fall -= extra * drive.fall;
        *saving = std::min(required.rise - w->old_required.rise, required.fall - w->old_required.fall);
        return;
    }
    // Rows of any other type cannot be priced, so a type 2 transformation that returns a result
    // stops the program here.
    fail("speed/new_wght_util", 496, "Need to find the slack impr on dualizing\n");
}

// Runs every active transformation on the node's regions and keeps the best.
void evaluate_transformations(network_t* network, node_t* node, weight_info_t* w,
                              speed_options_t* options) {
    array_t* selection = options->local_trans;
    for (int i = 0; selection && i < array_length(selection); i++) {
        local_trans_t* row = array_item(local_trans_t*, selection, i);
        if (!row->on)
            continue;
        // The row's type picks the region. It may be null when prepare_record stopped early, and
        // the transformation must cope with that.
        network_t* region =
            row->type == 0 ? w->collapse_net : (row->type == 1 ? w->fanout_net : w->dual_net);
        // Debug output is silenced during the trial so that it does not break up the line of
        // progress marks, and is restored before the next mark is printed.
        int debug = options->debug;
        options->debug = 0;
        network_t* result = row->optimize(region, row, options);
        options->debug = debug;
        // Null means the transformation does not apply. Its saving and area stay at the zeros set
        // by new_weight_info and it cannot become the best.
        if (!result) {
            progress(options, "-");
            continue;
        }
        double saving, area;
        price_result(network, node, w, row, result, options, &saving, &area);
        w->saving[i] = saving;
        w->area[i] = area;
        // The first result is taken whatever its saving, even a negative one; keep_best_region
        // later rejects a best that gains nothing. The index i is the row's place in the
        // selection, the same for saving, area and best.
        if (w->best < 0 || sp_transform_is_better(saving, area, w->saving[w->best],
                                                  w->area[w->best], options->transform_flag))
            w->best = i;
        progress(options, saving > 0 ? "+" : "-");
        network_free(result);
    }
}

// Only the region of the best transformation's type stays.
void keep_best_region(weight_info_t* w, speed_options_t* options) {
    double best_saving = w->best >= 0 ? w->saving[w->best] : -10000.0;
    // A best that gains nothing counts as no best, so guaranteed_savings then relies on the node's
    // fanins alone.
    if (best_saving < 1e-6) {
        w->best = -1;
        free_network(&w->collapse_net);
        free_network(&w->fanout_net);
        return;
    }
    int type = sp_local_trans_from_index(options, w->best)->type;
    if (type != 0)
        free_network(&w->collapse_net);
    if (type != 1)
        free_network(&w->fanout_net);
    if (type != 2)
        free_network(&w->dual_net);
}

// The format must take a string, an int and four doubles, in that order. Without a best, -10000
// and 10000 stand in for saving and area.
void print_record(const char* format, node_t* node, weight_info_t* w) {
    double saving = w->best >= 0 ? w->saving[w->best] : -10000.0;
    double area = w->best >= 0 ? w->area[w->best] : 10000.0;
    fprintf(quorout, format, node_name(node), w->best, saving, area, w->dup_area, w->region_area);
}

// One pass over the critical nodes not yet priced; the number of records.
int price_critical_nodes(network_t* network, speed_options_t* options, st_table_t* weights,
                         int pass) {
    // Fanout regions are built under the mapped model only, even when type 1 rows are active.
    bool fanout_regions =
        sp_num_local_trans_of_type(options, 1) > 0 && options->model == DELAY_MODEL_MAPPED;
    nsp_num_char = 0;
    if (options->debug)
        fprintf(quorout, "\nPass %d: Computing weigths, crit_slack = %.2f\n", pass,
                options->crit_slack);
    int made = 0;
    int rows = options->local_trans ? array_length(options->local_trans) : 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        // Outputs get no record; network_saving looks up the node that drives them. Nodes with a
        // record are skipped, so the second pass keeps the prices of the first and adds only new
        // nodes.
        if (node->type == NODE_PO || !speed_critical(node, options) ||
            st_lookup(weights, (char*)node, nullptr))
            continue;
        weight_info_t* w = new_weight_info(rows);
        prepare_record(network, node, w, options, fanout_regions);
        st_insert(weights, (char*)node, (char*)w);
        made++;
        evaluate_transformations(network, node, w, options);
        if (options->debug) {
            fprintf(quorout, "|");
            if (++nsp_num_char > 70) {
                fprintf(quorout, "\n");
                nsp_num_char = 0;
            }
        }
        // Printed before keep_best_region, which may reset the best and free regions, so the log
        // still shows a rejected best.
        if (options->debug > 1)
            print_record("At %s (%d) D=%.2f A=%.2f (da=%.2f oa=%.2f)\n", node, w);
        keep_best_region(w, options);
    }
    if (options->debug)
        fprintf(quorout, "\nPass %d: Computed weigthts of %d nodes\n", pass, made);
    return made;
}

// The guaranteed saving of every priced node, inputs first.
void guaranteed_savings(network_t* network, speed_options_t* options, st_table_t* weights) {
    // The depth-first order puts fanins before the nodes they feed, so the eps of a fanin read
    // below is already this sweep's value.
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        weight_info_t* w;
        // Records from an earlier pass are recomputed too, since newly priced fanins can change
        // their result.
        if (!st_lookup(weights, (char*)node, (char**)&w))
            continue;
        if (options->debug > 1)
            fprintf(quorout, "EPS %s (%s) --", node_long_name(node), node->short_name);

        /* the critical fanins that have records, with their edge slacks */
        std::vector<std::pair<weight_info_t*, double>> fanins;
        std::vector<node_t*> fanin_nodes;
        double mins = 10000.0;
        for (int j = 0; j < node_num_fanin(node); j++) {
            node_t* fanin = node_get_fanin(node, j);
            weight_info_t* fw;
            if (!st_lookup(weights, (char*)fanin, (char**)&fw))
                continue;
            delay_time_t required;
            if (!delay_wire_required_time(node, j, options->model, &required))
                continue;
            delay_time_t arrival = delay_arrival_time(fanin);
            double s = std::min(required.rise - arrival.rise, required.fall - arrival.fall);
            // A fanin edge at or above the threshold does not limit the node and is left out of
            // the minimum.
            if (s >= options->crit_slack - 1e-6)
                continue;
            fanins.push_back({fw, s});
            fanin_nodes.push_back(fanin);
            mins = std::min(mins, s);
        }
        double val = 0.0;
        if (!fanins.empty()) {
            val = 10000.0;
            for (size_t k = 0; k < fanins.size(); k++) {
                // A less critical fanin has room to spare, so its slack above the worst is added
                // to its own saving. With eps 1 at slack -3 and eps 0.5 at slack -2, the terms are
                // 1 and 1.5, and the node can count on 1.
                double term = fanins[k].first->eps + fanins[k].second - mins;
                if (options->debug > 1)
                    fprintf(quorout, " (%5.2f+%5.2f)%s", fanins[k].first->eps,
                            fanins[k].second - mins, node_name(fanin_nodes[k]));
                val = std::min(val, term);
            }
            if (val >= 10000.0)
                fail("speed/new_wght_util", 605, "error in the computation of improvement\n");
        }
        double best_saving = w->best >= 0 ? w->saving[w->best] : -10000.0;
        // Either the node is improved itself or its critical fanins are; the two are alternatives
        // and are not added. With 1 from the fanins and a best saving of 2, eps is 2. As val
        // starts at 0, eps is never negative.
        w->eps = std::max(val, best_saving);
        w->eps_set = 1;
        if (options->debug > 1)
            fprintf(quorout, "  AND (%.2f) = %5.2f\n", best_saving, w->eps);
    }
    array_free(order);
}

// The predicted smallest output slack after the improvement, and the
// guaranteed saving of the network.
double network_saving(network_t* network, speed_options_t* options, st_table_t* weights,
                      double min0, double* predicted) {
    double new_rise = 10000.0, new_fall = 10000.0;
    int critical = 0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) {
        if (!speed_critical(output, options))
            continue;
        critical++;
        node_t* fanin = node_get_fanin(output, 0);
        weight_info_t* w;
        double e = 0.0;
        // An output driven directly by a primary input is credited with no saving, even if that
        // input has a record.
        if (fanin->type == NODE_INTERNAL && st_lookup(weights, (char*)fanin, (char**)&w))
            e = w->eps;
        delay_time_t slack = delay_slack_time(output);
        new_rise = std::min(new_rise, slack.rise + e);
        new_fall = std::min(new_fall, slack.fall + e);
        if (options->debug > 1)
            fprintf(quorout, "PO %s : new slack = %.2f + %.2f = %.2f\n", node_name(output),
                    min_edge(slack), e, min_edge(slack) + e);
    }
    double m = std::min(new_rise, new_fall);
    // The worst output after improvement is compared with the worst before. With min0 at -3 and
    // outputs of -3 and -2 whose drivers promise 1 and 0.5, the new slacks are -2 and -1.5, so the
    // gain is 1.
    double g = m - min0;
    if (options->debug)
        fprintf(quorout, "Guaranteed saving = %.2f\n", g);
    double saving = std::max(g, 0.0);

    /* outputs that become critical after the improvement */
    int newly = 0;
    // The count of newly critical outputs is for the debug line; it does not affect the result.
    foreach_primary_output(network, gen, output) {
        if (speed_critical(output, options))
            continue;
        delay_time_t slack = delay_slack_time(output);
        if (slack.fall < new_fall - 1e-6 || slack.rise < new_rise - 1e-6)
            newly++;
    }
    if (options->debug)
        fprintf(quorout, "%d (%d new) critical PO's: thresh = %.2f\n", critical, newly, saving);
    *predicted = m;
    return saving;
}

} // namespace

// Decides whether a candidate replaces the best so far. Equal savings go to the smaller area in
// both modes; otherwise a candidate that saves nothing loses. Without benefit_cost the larger
// saving wins, with it the saving per area.
int sp_transform_is_better(double saving, double area, double best_saving, double best_area,
                           int benefit_cost) {
    if (std::fabs(saving - best_saving) < 1e-6)
        return area < best_area;
    if (saving <= 1e-6)
        return 0;
    if (!benefit_cost)
        return saving > best_saving;
    if (best_saving < 1e-6)
        return 1;
    // Areas near zero are settled before the ratios below, which would otherwise divide by almost
    // nothing.
    if (std::fabs(area) < 1e-6)
        return best_area > 0 || (std::fabs(best_area) < 1e-6 && area < 0);
    if (std::fabs(best_area) < 1e-6)
        return area < 0;
    if (area < 0 && best_area > 0)
        return 1;
    // The better ratio can beat the larger saving: 2 for an area of 4 gives 0.5 and replaces 3 for
    // an area of 10, which gives 0.3.
    if (area > 0 && best_area > 0 && saving / area > best_saving / best_area)
        return 1;
    if (area < 0 && best_area < 0 && best_saving / best_area > saving / area)
        return 1;
    return 0;
}

// Creates a record with null regions, no best and no critical pin. The arrays are indexed like
// options->local_trans, so rows must be that list's length. The caller owns the record until
// new_free_weight_info releases it.
weight_info_t* new_weight_info(int rows) {
    weight_info_t* w = ALLOC(weight_info_t, 1);
    *w = weight_info_t{};
    w->crit_pin = -1;
    w->best = -1;
    // At least one element is allocated, so an empty selection does not ask for zero bytes.
    w->saving = ALLOC(double, rows > 0 ? rows : 1);
    w->area = ALLOC(double, rows > 0 ? rows : 1);
    for (int i = 0; i < rows; i++)
        w->saving[i] = w->area[i] = 0.0;
    return w;
}

// Removing the inverter saves its own delay, and its driver then sees the output's load in place
// of the inverter pin. With a delay of 1, loads of 2 and 1 and a drive of 0.5, the saving is 1 +
// (2 - 1) * 0.5 = 1.5. It shrinks when the output is the heavier load.
delay_time_t nsp_compute_delay_saving(node_t* po, node_t* inverter, delay_model_t model) {
    delay_time_t block = delay_node_pin(inverter, 0, model);
    double input_load = get_pin_delay(inverter, 0, model)->load;
    double output_load = 0.0;
    delay_get_po_load(po, &output_load);
    delay_time_t drive = get_pin_delay(node_get_fanin(inverter, 0), 0, model)->drive;
    return {block.rise + (input_load - output_load) * drive.rise,
            block.fall + (input_load - output_load) * drive.fall};
}

void new_speed_compute_weight(network_t* network, speed_options_t* options, st_table_t* weights,
                              double* guaranteed) {
    *guaranteed = 0.0;

    /* nothing to do while no output is critical */
    double min0 = 10000.0;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) min0 = std::min(min0, min_edge(delay_slack_time(output)));
    // An output slack of exactly zero still goes on to pricing. On this exit the table is left
    // untouched and the guaranteed saving stays 0.
    if (min0 > 1e-6) {
        nsp_free_buf_param();
        return;
    }

    /* a second pass, when the first promises more than the threshold,
       prices the nodes that become critical at the predicted slack */
    for (int pass = 1; pass <= 2; pass++) {
        price_critical_nodes(network, options, weights, pass);
        guaranteed_savings(network, options, weights);
        double predicted;
        *guaranteed = network_saving(network, options, weights, min0, &predicted);
        if (pass == 2 || *guaranteed <= options->thresh)
            break;
        // This changes the caller's options, and the new threshold remains after the return.
        // Records from the first pass keep the old one in their crit_slack.
        options->crit_slack = predicted;
    }

    if (options->debug > 2) {
        st_generator_t* walk = st_init_gen(weights);
        char *key, *value;
        while (st_gen(walk, &key, &value))
            print_record("At %s %d D=%.2f A=%.2f (da=%.2f oa=%.2f)\n", (node_t*)key,
                         (weight_info_t*)value);
        st_free_gen(walk);
    }
    // sp_fanout_opt sets up the shared buffer parameters on first use and later calls reuse them,
    // so they are released once pricing is over; otherwise the next call would work with the old
    // settings.
    nsp_free_buf_param();
}

// Frees the records, the regions they still hold and the table itself, so the caller must drop its
// pointer. The keys are nodes of the network and are left alone.
void new_free_weight_info(st_table_t* weights) {
    st_generator_t* walk = st_init_gen(weights);
    char *key, *value;
    while (st_gen(walk, &key, &value)) {
        weight_info_t* w = (weight_info_t*)value;
        FREE(w->saving);
        FREE(w->area);
        network_free(w->collapse_net);
        network_free(w->dual_net);
        network_free(w->fanout_net);
        network_free(w->best_net);
        FREE(w);
    }
    st_free_gen(walk);
    st_free_table(weights);
}
