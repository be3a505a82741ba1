// Recursive buffering of the fanouts of one driving node: repowering, the
// unbalanced split and the balanced partition, then the same on the new
// buffer nodes and on the driver again.
#include <algorithm>
#include <vector>

#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// The state of one call.
struct recur_call {
    network_t* network;
    buf_options_t* options;
    buf_fanout_data_t* data;
    // Shared by the nested calls of a run and raised on entry to each one that has something to
    // gain; first is true for the call that brings it to 1.
    int* counter;
    bool first;
    bool trace;
    // Owned by this struct together with areas and released by the destructor, whichever return
    // the call takes.
    delay_pin_t* versions = nullptr;
    double* areas = nullptr;
    int num_versions = 0;
    bool own_pin = false;
    // Indexed by a count of sorted entries: element i is the load of the first i, the last element
    // the total. With loads 1, 2 and 4 and a split at 1, the moved part weighs 7 - 1 = 6.
    std::vector<double> cum_pos{}, cum_neg{};
    delay_time_t req_in{};
    // Fixed for the whole call as the starting req_in plus the aim. When Trans1 gains something,
    // req_in rises and aim shrinks by the same amount.
    delay_time_t target{};
    delay_time_t aim{};

    // Pass the struct by reference: a copy would free the same two arrays again.
    ~recur_call() {
        FREE(versions);
        FREE(areas);
    }
    node_t* driver() const { return data->node; }
    buf_fanout_entry_t* pos() const { return data->entries; }
    // The entries form one array, the npos positive fanouts first and the negative ones behind
    // them.
    buf_fanout_entry_t* neg() const { return data->entries + data->npos; }
};

void take_versions(recur_call& call) {
    // Kept for later, because implement_trans3 must tell buf_set_driver_version whether the chosen
    // index refers to the driver's own pin data or to the list of library versions.
    call.own_pin = buf_versions_are_own_pin(call.options, call.data);
    if (call.own_pin) {
        call.versions = buf_own_pin_version(call.driver(), call.options, &call.areas);
        call.num_versions = 1;
    } else {
        call.versions =
            sp_get_versions_of_node(call.driver(), call.options, &call.num_versions, &call.areas);
    }
}

// Whether the required times of one polarity spread by more than the
// fastest buffer in rise and in fall.
bool spread_beyond(buf_fanout_entry_t* entries, int count, double width) {
    if (count == 0)
        return false;
    delay_time_t low = entries[0].required, high = entries[0].required;
    for (int i = 1; i < count; i++) {
        low = buf_earlier(low, entries[i].required);
        high.rise = std::max(high.rise, entries[i].required.rise);
        high.fall = std::max(high.fall, entries[i].required.fall);
    }
    // Both edges have to exceed the width. With width 0.5, a rise spread of 0.8 and a fall spread
    // of 0.4 give false; a single entry has spread 0.
    return high.rise - low.rise > width && high.fall - low.fall > width;
}

void trace_entries(recur_call& call, delay_time_t aim) {
    buf_fanout_data_t* data = call.data;
    fprintf(quorout, "******Iteration %d -- %d nodes -- aim to save %.3f:%.3f\n", *call.counter,
            data->npos + data->nneg, aim.rise, aim.fall);
    fprintf(quorout, "\tRequired time and Load distribution (max_ip_load = %.3f) \n",
            data->max_ip_load);
    buf_dump_fanout_data(quorout, data->entries, data->npos + data->nneg);
}

// Repowering of a driver with a single fanout on a run's first call.
int repower_single_fanout(recur_call& call, delay_time_t aim) {
    if (call.trace) {
        fprintf(quorout, "********Iteration %d -- %d nodes -- aim to save %.3f:%.3f\n",
                *call.counter, call.data->npos + call.data->nneg, aim.rise, aim.fall);
        fprintf(quorout, "\tSingle fanout node -- TERMINATE \n");
    }
    buf_fanout_entry_t& entry = call.data->entries[0];
    delay_time_t saving;
    // The one fanout is passed as the positive side whatever its polarity; the negative side gets
    // large_req_time and load 0, so it sets no constraint.
    return sp_replace_cell_strength(call.network, call.options, call.data, call.versions,
                                    call.num_versions, entry.required, large_req_time, entry.load,
                                    0.0, &saving);
}

// Trans1: the best version of the driver for its fanouts as they are.
int repower_first(recur_call& call) {
    if (call.trace)
        fprintf(quorout, "\tCOMPUTING BEST VERSION OF CELL\n");
    buf_fanout_data_t* data = call.data;
    int decompose = call.options->decompose;
    // Decomposition is switched off just for this choice of version. The options object is shared
    // by the whole run and the final pass tests the same flag, so the old value has to be put back
    // afterwards.
    call.options->decompose = 0;
    delay_time_t saving;
    int applied = sp_replace_cell_strength(
        call.network, call.options, data, call.versions, call.num_versions,
        buf_earliest_required(call.pos(), 0, data->npos),
        buf_earliest_required(call.neg(), 0, data->nneg), call.cum_pos[data->npos],
        call.cum_neg[data->nneg], &saving);
    call.options->decompose = decompose;
    // Moves the saving from aim to req_in so that their sum stays at the target: req_in 2.0 and
    // aim 0.5 with a saving of 0.2 become 2.2 and 0.3.
    call.aim = {call.aim.rise - saving.rise, call.aim.fall - saving.fall};
    call.req_in = {call.req_in.rise + saving.rise, call.req_in.fall + saving.fall};
    if (call.trace)
        fprintf(quorout, "Required time after powering %6.3f:%-6.3f\n", call.req_in.rise,
                call.req_in.fall);
    return applied;
}

// The nodes of an implemented split.
struct split_nodes {
    // Existing inverter node that keeps the critical negative fanouts; null when there is none or
    // when it serves as B.
    node_t* gI = nullptr;
    node_t* b = nullptr;
    node_t* B = nullptr;
    // True when B is the inverter node that was already there, so no node was added and no fanout
    // was patched for it.
    bool B_is_inverter_node = false;
};

node_t* new_literal(network_t* network, node_t* fanin, int phase) {
    node_t* node = node_literal(fanin, phase);
    network_add_node(network, node);
    return node;
}

// Takes the entries from .. to-1 off old and hangs them on fresh; an empty range changes nothing.
void move_fanouts(buf_fanout_entry_t* entries, int from, int to, node_t* old, node_t* fresh) {
    for (int i = from; i < to; i++)
        node_patch_fanin(entries[i].fanout, old, fresh);
}

// Builds the chosen split into the network and times its nodes.
split_nodes implement_trans3(recur_call& call, const trans3_choice_t& c) {
    network_t* network = call.network;
    buf_options_t* options = call.options;
    buf_fanout_data_t* data = call.data;
    buf_impl_t** units = options->buffers;
    node_t* driver = call.driver();
    split_nodes nodes;

    /* B: the less critical negative fanouts */
    if (c.has_B) {
        // With s = 0 every negative fanout goes to B, and they already hang on the inverter node,
        // so that node takes the role as it stands.
        if (c.inverting && c.s == 0 && data->inv_node) {
            nodes.B = data->inv_node;
            nodes.B_is_inverter_node = true;
        } else {
            // In the inverting form B is a new inverter on the driver; otherwise it is a buffer
            // behind the inverter node. Either way its output has the negative polarity its
            // fanouts expect.
            nodes.B = c.inverting ? new_literal(network, driver, 0)
                                  : new_literal(network, data->inv_node, 1);
            move_fanouts(call.neg(), c.s, data->nneg, data->inv_node, nodes.B);
        }
    }
    /* b: the less critical positive fanouts */
    if (c.has_b) {
        // In the inverting form b inverts B and so restores the positive polarity, which is why B
        // has to exist before this step.
        nodes.b = c.inverting ? new_literal(network, nodes.B, 0) : new_literal(network, driver, 1);
        move_fanouts(call.pos(), c.t, data->npos, driver, nodes.b);
    }
    if (c.has_gI && data->inv_node && !nodes.B_is_inverter_node)
        nodes.gI = data->inv_node;

    /* the driver's version, then the units of the roles */
    buf_set_driver_version(network, options, driver, c.version, call.own_pin, 1);
    const delay_pin_t& version = call.versions[c.version];
    // A primary input has no cell of its own, so the nodes behind it are timed with zero drive and
    // a non-inverting phase.
    delay_time_t drive = driver->type == NODE_PI ? delay_time_t{0.0, 0.0} : version.drive;
    int phase = driver->type == NODE_PI ? (int)DELAY_PHASE_NONINVERTING : version.phase;
    // The inverter carries its s direct fanouts and, in the non-inverting form, the input of B as
    // well: 3.0 of fanout load and a load_B of 1.0 make 4.0.
    if (nodes.gI)
        buf_set_role_node(network, nodes.gI, units[c.gI],
                          call.cum_neg[c.s] + (!c.inverting && nodes.B ? c.load_B : 0.0),
                          c.req_gI, drive, phase);
    if (nodes.B) {
        // The drive and phase handed to a role node are those of whatever feeds it. In the
        // non-inverting form with gI present that is gI's unit, otherwise the driver.
        bool behind_gI = !c.inverting && nodes.gI;
        buf_set_role_node(network, nodes.B, units[c.B],
                          call.cum_neg[data->nneg] - call.cum_neg[c.s] +
                              (c.inverting && nodes.b ? c.load_b : 0.0),
                          c.req_B, behind_gI ? units[c.gI]->drive : drive,
                          behind_gI ? (int)DELAY_PHASE_INVERTING : phase);
    }
    if (nodes.b)
        buf_set_role_node(network, nodes.b, units[c.b],
                          call.cum_pos[data->npos] - call.cum_pos[c.t], c.req_b,
                          c.inverting ? units[c.B]->drive : drive,
                          c.inverting ? units[c.B]->phase : phase);
    buffer_t* buffer = buffer_of(driver);
    // c.output is the required time at the driver's output. The version's delay under c.load is
    // taken off before it is stored in the driver's record.
    delay_time_t required = c.output;
    sp_subtract_delay(version.phase, version.block, version.drive, c.load, &required);
    buffer->required = required;
    buffer->load = c.load;
    return nodes;
}

int load_limit_violations(const split_nodes& nodes) {
    int violations = 0;
    for (node_t* node : {nodes.gI, nodes.b, nodes.B})
        if (node && !buf_load_constraint_met(node))
            violations++;
    return violations;
}

// Positive when the role is the more critical side. With the others at 5.0 and the role at 4.2,
// the role can improve by 0.8 before the others become the limit.
delay_time_t margin_of(delay_time_t others, delay_time_t role) {
    return {others.rise - role.rise, others.fall - role.fall};
}

void trace_trans3(recur_call& call, const trans3_choice_t& c, const split_nodes& nodes,
                  delay_time_t margin_pos, delay_time_t margin_neg) {
    buf_fanout_data_t* data = call.data;
    fprintf(quorout, "Transformation 3 data ----\n");
    fprintf(quorout, "\troot node %s driving %d -- t_r =%6.3f:%-6.3f\n",
            sp_name_of_impl(call.driver()), c.t, c.input.rise, c.input.fall);
    fprintf(quorout, "\tgI is %s driving %d -- t_r = %6.3f:%-6.3f\n", sp_name_of_impl(nodes.gI),
            c.s, c.req_gI.rise, c.req_gI.fall);
    fprintf(quorout, "\tb is %s driving %d -- t_r = %6.3f:%-6.3f\n", sp_name_of_impl(nodes.b),
            data->npos - c.t, c.req_b.rise, c.req_b.fall);
    fprintf(quorout, "\tB is %s driving %d -- t_r = %6.3f:%-6.3f\n", sp_name_of_impl(nodes.B),
            data->nneg - c.s, c.req_B.rise, c.req_B.fall);
    if (!c.inverting)
        fprintf(quorout, "\tAfter Trans3: margin_pos =  %6.3f:%-6.f margin_neg =  %6.3f:%-6.f\n",
                margin_pos.rise, margin_pos.fall, margin_neg.rise, margin_neg.fall);
    else
        fprintf(quorout, "\tAfter Trans3: margin =  %6.3f:%-6.3f\n", margin_pos.rise,
                margin_pos.fall);
    fprintf(quorout, "NOTE: There are %d load_limit violations\n", load_limit_violations(nodes));
}

// A copy of entries from .. to-1 with the given phase.
std::vector<buf_fanout_entry_t> entries_as(buf_fanout_entry_t* entries, int from, int to,
                                           int phase) {
    // The nested call sorts the entries it is given, so it works on a copy and leaves the order
    // behind this call's split indexes and cumulative loads intact.
    std::vector<buf_fanout_entry_t> copy(entries + from, entries + to);
    for (buf_fanout_entry_t& entry : copy)
        entry.phase = phase;
    return copy;
}

int recur_on(recur_call& call, node_t* node, node_t* inv_node,
             std::vector<buf_fanout_entry_t> entries, int npos, double max_ip_load,
             delay_time_t aim) {
    // The sub-problem points into the local vector, which stays alive until the nested call
    // returns. The entries after the first npos count as negative.
    buf_fanout_data_t sub = {call.data->root, node,    inv_node,   entries.data(),
                             npos,            (int)entries.size() - npos, max_ip_load};
    return sp_buffer_recur(call.network, call.options, &sub, aim, call.counter);
}

// The recursions on the new role nodes: the count of their transformations.
int recur_on_new_nodes(recur_call& call, const trans3_choice_t& c, const split_nodes& nodes,
                       delay_time_t margin_pos, delay_time_t margin_neg) {
    buf_fanout_data_t* data = call.data;
    buf_impl_t** units = call.options->buffers;
    const delay_pin_t& version = call.versions[c.version];
    // Turns spare time into spare load, taking the larger drive and the smaller margin so that
    // neither edge is overrun. A margin of 0.8:1.2, a drive of 0.4 and a unit load of 1.0 allow
    // 0.8 / 0.4 + 1.0 = 3.0.
    double d = std::max(version.drive.rise, version.drive.fall);
    auto room = [&](delay_time_t margin, double load) {
        return std::min(margin.rise, margin.fall) / d + load;
    };
    int applied = 0;
    if (!c.inverting) {
        // The moved fanouts become the positive side of their new node and there is no negative
        // side, hence the null inverter. An absent role has a hugely negative margin and fails the
        // test.
        if (nodes.b && buf_later_by_eps(margin_pos, {0.0, 0.0}))
            applied += recur_on(call, nodes.b, nullptr,
                                entries_as(call.pos(), c.t, data->npos, DELAY_PHASE_NONINVERTING),
                                data->npos - c.t, room(margin_pos, units[c.b]->load), margin_pos);
        if (nodes.B && !nodes.B_is_inverter_node && buf_later_by_eps(margin_neg, {0.0, 0.0}))
            applied += recur_on(call, nodes.B, nullptr,
                                entries_as(call.neg(), c.s, data->nneg, DELAY_PHASE_NONINVERTING),
                                data->nneg - c.s, room(margin_neg, units[c.B]->load), margin_neg);
        return applied;
    }
    // Phases are now relative to B. The negative fanouts hang on it directly and become its
    // positive side, while the moved positive ones sit behind b, which plays the inverter node. B
    // is not null here, since without it the margin stays hugely negative and apply_trans3 skips
    // this call.
    std::vector<buf_fanout_entry_t> entries =
        entries_as(call.neg(), c.s, data->nneg, DELAY_PHASE_NONINVERTING);
    std::vector<buf_fanout_entry_t> moved_pos =
        entries_as(call.pos(), c.t, data->npos, DELAY_PHASE_INVERTING);
    entries.insert(entries.end(), moved_pos.begin(), moved_pos.end());
    return recur_on(call, nodes.B, nodes.b, entries, data->nneg - c.s,
                    room(margin_pos, units[c.B]->load), margin_pos);
}

// The driver again, with what now hangs on it.
int recur_on_driver(recur_call& call, const trans3_choice_t& c, const split_nodes& nodes) {
    buf_options_t* options = call.options;
    buf_fanout_data_t* data = call.data;
    node_t* driver = call.driver();
    std::vector<buf_fanout_entry_t> entries(call.pos(), call.pos() + c.t);
    // The node that now hangs directly on the driver stands in for the fanouts moved behind it and
    // joins the positive side with its own pin load and required time.
    node_t* role = c.inverting ? nodes.B : nodes.b;
    if (role)
        entries.push_back({0, options->auto_route + sp_get_pin_load(role, options->model), role,
                           buffer_of(role)->required, DELAY_PHASE_NONINVERTING});
    // Counted before the negative entries are appended, because the positive ones must come first
    // in the array.
    int npos = (int)entries.size();
    entries.insert(entries.end(), call.neg(), call.neg() + c.s);
    // Once the inverter node serves as B it is already in the positive entries, so it must not be
    // passed a second time as the inverter.
    node_t* inv_node = nodes.B_is_inverter_node ? nullptr : data->inv_node;

    /* the driver's required time from what it drives directly and gI */
    delay_time_t output = buf_earliest_required(entries.data(), 0, npos);
    double load = 0.0;
    for (int i = 0; i < npos; i++)
        load += entries[i].load;
    if (nodes.gI) {
        output = buf_earlier(output, buffer_of(nodes.gI)->required);
        load += options->auto_route + sp_get_pin_load(nodes.gI, options->model);
    }
    const delay_pin_t& version = call.versions[c.version];
    buffer_t* buffer = buffer_of(driver);
    sp_subtract_delay(version.phase, version.block, version.drive, load, &output);
    // Replaces the values implement_trans3 stored, since the recursion on the new nodes may have
    // changed their required times and pin loads.
    buffer->required = output;
    buffer->load = load;
    delay_time_t now = buf_driver_input_required(driver, options);
    // Measured against the call's fixed target: target 2.5 and a present value of 2.3 leave 0.2.
    // When nothing is left on either edge, the nested call returns 0 at once.
    delay_time_t aim = {call.target.rise - now.rise, call.target.fall - now.fall};

    buf_fanout_data_t again = {data->root, driver, inv_node, entries.data(),
                               npos,       c.s,    data->max_ip_load};
    return sp_buffer_recur(call.network, options, &again, aim, call.counter);
}

// Carries the split out and recurses; the count of transformations.
int apply_trans3(recur_call& call, const trans3_choice_t& c, bool met) {
    split_nodes nodes = implement_trans3(call, c);
    buf_fanout_data_t* data = call.data;

    /* margins: how much the moved fanouts could still gain */
    const delay_time_t none = {-BUF_LARGE_REQ_TIME, -BUF_LARGE_REQ_TIME};
    delay_time_t others = buf_earliest_required(call.pos(), 0, c.t);
    if (nodes.gI)
        others = buf_earlier(others, c.req_gI);
    delay_time_t margin_pos = none, margin_neg = none;
    if (!c.inverting) {
        if (nodes.b)
            margin_pos = margin_of(others, c.req_b);
        if (nodes.B)
            margin_neg = margin_of(buf_earliest_required(call.neg(), 0, c.s), c.req_B);
    } else if (nodes.B) {
        // B feeds its negative fanouts and, through b, the moved positive ones, so one margin
        // covers both groups.
        margin_pos = margin_of(others, c.req_B);
    }
    if (call.trace)
        trace_trans3(call, c, nodes, margin_pos, margin_neg);

    if (met) {
        if (call.trace)
            fprintf(quorout, "\t--- ACHIEVED DESIRED SAVING ---\n");
        return 1;
    }
    // Without a new node or an inverter, just the driver's version has changed, and a recursion
    // would meet the same fanouts again.
    if (!nodes.b && !nodes.B && !data->inv_node) {
        if (call.trace)
            fprintf(quorout, "--- NO CHANGE IN FANOUT SET ---\n");
        return 1;
    }
    int applied = 1;
    // In the non-inverting form both roles must be out of margin, as either of them can still be
    // worth a recursion.
    bool below = std::max(margin_pos.rise, margin_pos.fall) < BUF_EPSILON &&
                 (c.inverting || std::max(margin_neg.rise, margin_neg.fall) < BUF_EPSILON);
    // Negative fanouts under a reused inverter node stay where they were, so they do not count as
    // moved.
    bool moved = c.t < data->npos || (c.s < data->nneg && !nodes.B_is_inverter_node);
    if (below) {
        if (call.trace)
            fprintf(quorout, "\t--- RECURSION ON NEW NODES WONT HELP ---\n");
    } else if (!moved) {
        if (call.trace)
            fprintf(quorout, "\t -- NO FANOUTS TO RECUR ON --\n");
    } else {
        applied += recur_on_new_nodes(call, c, nodes, margin_pos, margin_neg);
    }
    // The driver is tried again even when the new nodes were skipped, because its own set of
    // fanouts may have changed.
    return applied + recur_on_driver(call, c, nodes);
}

// Trans3 and, where it does not help, Trans2; -1 to return at once, else
// the count of transformations so far.
int split_or_partition(recur_call& call, bool worth, bool* done) {
    buf_options_t* options = call.options;
    buf_fanout_data_t* data = call.data;
    int transformations = options->transformations;
    *done = false;

    bool met = false;
    trans3_choice_t best;
    // Trans3 needs a spread in required times to exploit and at least one inverter to build with.
    bool tried = worth && (transformations & 2) && options->num_inverters >= 1;
    if (tried) {
        trans3_problem_t problem = {options,         data,         call.versions,
                                    call.areas,      call.num_versions, call.cum_pos,
                                    call.cum_neg,    buffer_of(call.driver())->prev_drive,
                                    call.target};
        best = buf_trans3_search(problem, &met);
    }
    if (call.trace && (transformations & 2)) {
        if (worth)
            fprintf(quorout, "Trans3 can get %6.3f:%-6.3f at %d fanin\n", best.input.rise,
                    best.input.fall, buffer_of(call.driver())->pin);
        else
            fprintf(quorout, "NO NEED TO DO THE UNBALANCED DECOMP\n");
    }

    if (met) {
        *done = true;
        // Setting done makes the caller return without the final pass.
        return apply_trans3(call, best, true);
    }
    // A version below 0 means the search found no choice. A found one must also beat the present
    // input required time by the tolerance.
    bool improves = tried && best.version >= 0 && buf_later_by_eps(best.input, call.req_in);
    // The slack check can veto the split for drivers with two or more inputs; control then falls
    // to Trans2 if its bit is set.
    if (improves && options->warn_defaults && node_num_fanin(call.driver()) >= 2 &&
        buf_failed_slack_test(call.driver(), options, best.version, best.output, best.load)) {
        if (call.trace)
            fprintf(quorout, "SLACK CHECK during unbalanced xform\n");
        improves = false;
    }
    if (improves) {
        const delay_pin_t& version = call.versions[best.version];
        // Without gI the comparison below uses a very late required time and no load, so an absent
        // inverter does not make the two sides look close.
        double gI_load = best.has_gI ? best.load_gI : 0.0;
        delay_time_t gI_req = best.has_gI ? best.req_gI : large_req_time;
        // Compares the lead of B over gI with the difference in driver delay their loads cause.
        // With gI at 3.0, B at 2.9, a drive of 0.2 and loads 2.0 and 1.0, the gap 0.1 is below
        // 0.2, so they are close; one edge is enough.
        bool close = gI_req.rise - best.req_B.rise <
                         BUF_EPSILON + version.drive.rise * (gI_load - best.load_B) ||
                     gI_req.fall - best.req_B.fall <
                         BUF_EPSILON + version.drive.fall * (gI_load - best.load_B);
        // With no positive fanouts and both inverters about equally critical, the balanced
        // partition replaces the unbalanced split.
        if ((transformations & 4) && best.inverting && data->npos == 0 && close) {
            *done = true;
            return buf_evaluate_trans2(call.network, options, data, call.versions, call.areas,
                                       call.num_versions, call.cum_pos.data(),
                                       call.cum_neg.data(), call.aim, call.counter);
        }
        return apply_trans3(call, best, false);
    }
    if (transformations & 4) {
        delay_time_t aim = {call.target.rise - call.req_in.rise,
                            call.target.fall - call.req_in.fall};
        return buf_evaluate_trans2(call.network, options, data, call.versions, call.areas,
                                   call.num_versions, call.cum_pos.data(), call.cum_neg.data(),
                                   aim, call.counter);
    }
    // Reached when no split was applied and Trans2 is disabled. The caller adds nothing to its
    // count, skips the target test and can still run the final pass.
    return -1;
}

// The driver's version chosen once more for all its fanouts as they are now.
int final_repower(recur_call& call) {
    buf_options_t* options = call.options;
    node_t* driver = call.driver();
    delay_time_t required = large_req_time;
    double load = 0.0;
    lsGen_t* gen;
    node_t* fanout;
    int pin;
    // Walks the network instead of data->entries, because the splits have moved fanouts and added
    // nodes since the entries were collected.
    foreach_fanout_pin(driver, gen, fanout, pin) {
        delay_time_t fanout_required;
        double fanout_load;
        // A fanout that has been given a buffer role has its required time in its record; primary
        // outputs and ordinary gates are asked through sp_buf_req_time.
        if (fanout->type != NODE_PO && buffer_of(fanout)->kind != BUF_KIND_NONE) {
            fanout_required = buffer_of(fanout)->required;
            fanout_load = sp_get_pin_load(fanout, options->model);
        } else {
            sp_buf_req_time(fanout, options, pin, &fanout_required, &fanout_load);
        }
        required = buf_earlier(required, fanout_required);
        load += fanout_load;
    }
    // Inverters hanging on the driver were counted in the loop as plain fanouts, so the negative
    // side is passed as empty.
    call.data->inv_node = nullptr;
    delay_time_t saving;
    int applied = sp_replace_cell_strength(call.network, options, call.data, call.versions,
                                           call.num_versions, required, large_req_time, load,
                                           0.0, &saving);
    if (call.trace && saving.rise > 0.0 && saving.fall > 0.0)
        fprintf(quorout, "Saved %6.3f:%-6.3f in the end for node %s\n", saving.rise, saving.fall,
                node_name(driver));
    return applied;
}

} // namespace

int sp_buffer_recur(network_t* network, buf_options_t* options, buf_fanout_data_t* data,
                    delay_time_t aim, int* counter) {
    /* nothing left to gain */
    if (std::max(aim.rise, aim.fall) < BUF_EPSILON) {
        if (options->debug)
            fprintf(quorout, "REQUIRED TIME DATA DOES NOT WARRANT BUFFERING\n");
        return 0;
    }
    // Raised after the check above, so a call that returns there does not use up the first number.
    ++*counter;
    recur_call call{network, options, data, counter, *counter == 1, options->debug > 10};
    call.aim = aim;
    take_versions(call);

    /* a single fanout: only the driver's own strength */
    if (call.first && data->npos + data->nneg == 1)
        return repower_single_fanout(call, aim);
    // Sorting has to come before the cumulative loads and the split search, since the indexes t
    // and s cut the sorted order into a critical front and a less critical rest.
    buf_sort_fanouts(data);
    if (call.trace)
        trace_entries(call, aim);
    call.cum_pos = buf_cumulative_loads(call.pos(), data->npos);
    call.cum_neg = buf_cumulative_loads(call.neg(), data->nneg);

    // One polarity with enough spread is sufficient to try the unbalanced split.
    bool worth = spread_beyond(call.pos(), data->npos, options->min_buffer_delay) ||
                 spread_beyond(call.neg(), data->nneg, options->min_buffer_delay);
    call.req_in = buf_driver_input_required(call.driver(), options);
    call.target = {call.req_in.rise + aim.rise, call.req_in.fall + aim.fall};
    if (call.trace)
        fprintf(quorout, "Initial req_time %6.3f:%-6.3f , Target %6.3f:%-6.3f\n", call.req_in.rise,
                call.req_in.fall, call.target.rise, call.target.fall);

    /* Trans1 */
    int applied = 0;
    // Limited to the first call; nested calls choose a driver version through Trans3 or Trans2
    // instead.
    if (call.first && (options->transformations & 1)) {
        applied += repower_first(call);
        if (buf_later_by_eps(call.req_in, call.target))
            return applied;
    }

    /* Trans3, Trans2 and the recursions */
    bool done;
    // Sets done on entry, so the flag is valid on every return from it.
    int more = split_or_partition(call, worth, &done);
    if (more >= 0)
        applied += more;
    if (done)
        return applied;
    if (more >= 0 && buf_later_by_eps(buf_driver_input_required(call.driver(), options), call.target))
        return applied;

    /* the final pass */
    if (call.first && options->decompose)
        applied += final_repower(call);
    return applied;
}
