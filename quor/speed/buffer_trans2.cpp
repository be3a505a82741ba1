// The balanced partition of a driver's fanouts: the fanouts of each
// polarity cut into groups of nearly equal size, each group behind an
// inverter of its own, repeated one level up while the aim is outstanding.
#include <algorithm>
#include <vector>

#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// The group sizes: later groups are never smaller than earlier ones.
std::vector<int> group_starts(int count, int groups) {
    std::vector<int> starts(groups + 1, 0);
    // Each step divides what is left by the groups still to fill, so the last start always equals
    // count. Seven fanouts in three groups give 7/3 = 2, then 5/2 = 2, then 3/1 = 3, hence the
    // starts 0, 2, 4, 7.
    for (int k = 0; k < groups; k++)
        starts[k + 1] = starts[k] + (count - starts[k]) / (groups - k);
    return starts;
}

// The numbers of groups to try for `count` fanouts.
std::vector<int> group_counts(int count) {
    // A side without fanouts yields one entry of zero groups rather than an empty list; an empty
    // list would stop the nested loops of run and the other side would not be tried.
    if (count == 0)
        return {0};
    if (count == 1)
        return {1};
    std::vector<int> counts;
    // The upper limit keeps the average group at two fanouts or more, except that two groups are
    // tried even for two or three fanouts. Eight fanouts give 2, 3 and 4 groups; three fanouts
    // give just 2, of sizes 1 and 2.
    for (int g = 2; g <= std::max(2, count / 2); g++)
        counts.push_back(g);
    return counts;
}

// One side of the partition: the fanouts of one polarity.
struct side {
    // Points into the caller's fanout array and is not owned here, so that array must outlive the
    // search and keep its order.
    buf_fanout_entry_t* entries;
    int count;
    // Prefix sums of the loads with count + 1 elements: the load of entries i up to but not
    // including j is cum[j] - cum[i]. With 0, 1, 3, 6 the entries 1 and 2 together weigh 6 - 1 =
    // 5.
    std::vector<double> cum;
};

// The required time at the input of the inverter of group k.
delay_time_t group_required(const side& s, const std::vector<int>& starts, int k,
                            buf_impl_t* inverter) {
    delay_time_t required = buf_earliest_required(s.entries, starts[k], starts[k + 1]);
    sp_subtract_delay(DELAY_PHASE_INVERTING, inverter->block, inverter->drive,
                      s.cum[starts[k + 1]] - s.cum[starts[k]], &required);
    return required;
}

// The earliest input required time over the groups.
delay_time_t groups_required(const side& s, int groups, buf_impl_t* inverter) {
    std::vector<int> starts = group_starts(s.count, groups);
    // Starting from the very late time makes it the result for zero groups, so such a side sets no
    // limit on the minimum.
    delay_time_t earliest = large_req_time;
    for (int k = 0; k < groups; k++)
        earliest = buf_earlier(earliest, group_required(s, starts, k, inverter));
    return earliest;
}

// One candidate shape: P negative groups, each behind a copy of inverter gI, and Q positive
// groups, each behind a copy of inverter a, with all the copies of a behind one inverter b. gI, a
// and b are indices into the options' buffers, and version indexes the versions array.
struct combination {
    int version = -1;
    int gI = 0, P = 0, Q = 0, a = 0, b = 0;
    delay_time_t input{};
    delay_time_t output{};
    double load = 0.0;
    double area = 0.0;
    delay_time_t req_gI{}, req_a{}, req_b{};
};

// The cheapest combination that meets the target or, when none does, the
// one with the latest input required time.
struct search {
    buf_options_t* options;
    buf_fanout_data_t* data;
    delay_pin_t* versions;
    double* areas;
    int num_versions;
    side pos, neg;
    delay_time_t prev_drive;
    delay_time_t target;

    // A version of -1 marks that no combination has been recorded; buf_evaluate_trans2 tests this
    // before it uses the rest.
    combination best{};
    bool met = false;

    double unit_load(int i) const { return options->auto_route + options->buffers[i]->load; }

    // Once one combination has met the target, those that miss it are ignored and area alone
    // decides. With equal areas the one found first stays.
    void consider(const combination& c) {
        bool meets = buf_later_by_eps(c.input, target);
        if (meets) {
            if (c.area < BUF_LARGE_REQ_TIME && (!met || c.area < best.area)) {
                best = c;
                met = true;
            }
        } else if (!met && (best.version < 0 || buf_later_by_eps(c.input, best.input))) {
            // Until the target is met, the latest input required time is kept as a fallback
            // without regard to area. The first combination is taken unconditionally, because best
            // holds no meaningful time yet.
            best = c;
        }
    }

    // Works from the fanouts back to the driver, on its own copy of the combination: group
    // inverters first, then b, then the driver version, whose output time and load depend on the
    // earlier results.
    void evaluate(combination c) {
        buf_impl_t** units = options->buffers;
        double neg_load = 0.0, area = areas[c.version];
        // A side with no groups keeps these very late times and so has no say in the driver's
        // output time.
        c.req_gI = c.req_a = c.req_b = large_req_time;
        if (c.P > 0) {
            c.req_gI = groups_required(neg, c.P, units[c.gI]);
            // The driver sees one inverter input per negative group: three groups at a unit load
            // of 1.2 add 3.6.
            neg_load = c.P * unit_load(c.gI);
            area += c.P * units[c.gI]->area;
        }
        double b_load = 0.0;
        if (c.Q > 0) {
            c.req_a = groups_required(pos, c.Q, units[c.a]);
            // The inverters a feed from b, so the time needed at b's output is the earliest time
            // at their inputs. Passing through both inverters restores the polarity of the
            // positive fanouts, and the driver sees just the one load of b.
            c.req_b = c.req_a;
            sp_subtract_delay(DELAY_PHASE_INVERTING, units[c.b]->block, units[c.b]->drive,
                              c.Q * unit_load(c.a), &c.req_b);
            b_load = unit_load(c.b);
            area += c.Q * units[c.a]->area + units[c.b]->area;
        }
        c.output = buf_earlier(c.req_b, c.req_gI);
        c.load = b_load + neg_load;
        c.input = buf_version_input_required(versions[c.version], c.output, c.load, prev_drive);
        c.area = area;
        consider(c);
    }

    // Tries the full product of versions, inverters and group counts. A choice that does not
    // matter is held at index 0 so that equal shapes are not timed repeatedly: with 3 inverters, 4
    // negative and no positive fanouts there are 3 evaluations per version.
    void run() {
        int inverters = options->num_inverters;
        for (int v = 0; v < num_versions; v++) {
            if (versions[v].load > data->max_ip_load)
                continue;
            for (int gI = 0; gI < (neg.count > 0 ? inverters : 1); gI++)
                for (int P : group_counts(neg.count))
                    for (int Q : group_counts(pos.count))
                        for (int a = 0; a < (pos.count >= 2 ? inverters : 1); a++)
                            for (int b = 0; b < (pos.count >= 2 ? inverters : 1); b++) {
                                combination c;
                                c.version = v;
                                c.gI = gI, c.P = P, c.Q = Q, c.a = a, c.b = b;
                                evaluate(c);
                            }
        }
    }
};

// A new inverter node of `fanin`, taking over the fanouts of the entries
// from `from`.
node_t* inverter_for_group(network_t* network, node_t* fanin, node_t* from,
                           buf_fanout_entry_t* entries, int first, int last) {
    // The literal of phase 0 is the complement of fanin, which makes the new node an inverter. It
    // joins the network before the fanouts are moved onto it.
    node_t* group = node_literal(fanin, 0);
    network_add_node(network, group);
    for (int i = first; i < last; i++)
        node_patch_fanin(entries[i].fanout, from, group);
    return group;
}

// The group nodes of one side, bound to their inverter and timed.
void time_groups(network_t* network, const side& s, int groups,
                 buf_impl_t* inverter, const std::vector<node_t*>& nodes,
                 delay_time_t prev_drive, int prev_phase) {
    // The starts are computed again from the same count and group number, so they agree with the
    // split used when the fanouts were moved, provided the entries have not been reordered since.
    std::vector<int> starts = group_starts(s.count, groups);
    for (int k = 0; k < groups; k++) {
        double load = s.cum[starts[k + 1]] - s.cum[starts[k]];
        buf_set_role_node(network, nodes[k], inverter, load,
                          group_required(s, starts, k, inverter), prev_drive, prev_phase);
    }
}

// The entries of the next level up: the group nodes with their loads and
// required times.
void append_group_entries(buf_options_t* options, const std::vector<node_t*>& nodes, int phase,
                          std::vector<buf_fanout_entry_t>& entries) {
    for (node_t* node : nodes) {
        buffer_t* buffer = buffer_of(node);
        // Reads the pin load of the bound inverter and the required time in its buffer record, so
        // the group nodes must have gone through time_groups first.
        double load = options->auto_route + sp_get_pin_load(node, options->model);
        entries.push_back({0, load, node, buffer->required, phase});
    }
}

} // namespace

// Returns the number of levels applied, with 0 meaning that the network is unchanged. The entries
// are sorted in place, and cum_pos and cum_neg must be prefix sums in that sorted order. The
// counter goes up even for a level that is then given up.
int buf_evaluate_trans2(network_t* network, buf_options_t* options, buf_fanout_data_t* data,
                        delay_pin_t* versions, double* areas, int num_versions, double* cum_pos,
                        double* cum_neg, delay_time_t aim, int* counter) {
    int trace = options->debug > 10;
    ++*counter;
    buf_sort_fanouts(data);
    if (trace) {
        fprintf(quorout, "******Trans2-Iteration %d -- aim to save %.3f:%.3f\n", *counter,
                aim.rise, aim.fall);
        fprintf(quorout, "\tRequired time and Load distribution \n");
        buf_dump_fanout_data(quorout, data->entries, data->npos + data->nneg);
    }
    // One side with two fanouts is enough to go on; a lone fanout on the other side then forms a
    // single group.
    if (data->npos < 2 && data->nneg < 2) {
        if (trace)
            fprintf(quorout, "No possibility of balanced partitions\n");
        return 0;
    }

    node_t* driver = data->node;
    buffer_t* buffer = buffer_of(driver);
    delay_time_t cur = buf_driver_input_required(driver, options);
    // The aim is a gain, turned here into an absolute time: with 1.0 at the input now and an aim
    // of 0.5, a combination is measured against 1.5.
    delay_time_t target = {cur.rise + aim.rise, cur.fall + aim.fall};

    /* the search over versions, inverters and group counts */
    search s{options, data, versions, areas, num_versions, {}, {}, buffer->prev_drive, target};
    s.pos = {data->entries, data->npos,
             std::vector<double>(cum_pos, cum_pos + data->npos + 1)};
    // The negative entries follow the positive ones in the same array, hence the offset by npos.
    s.neg = {data->entries + data->npos, data->nneg,
             std::vector<double>(cum_neg, cum_neg + data->nneg + 1)};
    // The evaluation indexes the inverters from 0 even for held choices, so it needs at least one.
    // Without any, best.version stays -1 and the function returns below.
    if (options->num_inverters >= 1)
        s.run();
    if (s.best.version < 0)
        return 0;
    combination best = s.best;
    if (trace)
        fprintf(quorout, "Without root dupliction balanced trans2 achieves %6.3f:%-6.3f\n",
                best.input.rise, best.input.fall);

    // Under this option a result short of the target must improve on the present time and, for a
    // driver with two or more inputs, also pass the slack check. Both tests come before the first
    // change to the network.
    if (options->warn_defaults && !s.met) {
        if (!buf_later_by_eps(best.input, cur))
            return 0;
        if (node_num_fanin(driver) >= 2 &&
            buf_failed_slack_test(driver, options, best.version, best.output, best.load)) {
            if (trace)
                fprintf(quorout, "SLACK CHECK during balanced xform\n");
            return 0;
        }
    }
    // A partial gain is still accepted. Requiring progress at each level that misses its target is
    // also what ends the recursion when another level brings nothing.
    if (!s.met && !buf_later_by_eps(best.input, cur))
        return 0;

    /* the negative groups */
    buf_impl_t** units = options->buffers;
    std::vector<node_t*> neg_nodes;
    if (data->nneg > 0 && best.P > 0) {
        // A single negative group is the existing arrangement, so its inverter node is kept and
        // merely bound and timed again below.
        if (best.P == 1) {
            neg_nodes.push_back(data->inv_node);
        } else {
            std::vector<int> starts = group_starts(data->nneg, best.P);
            for (int k = 0; k < best.P; k++)
                neg_nodes.push_back(inverter_for_group(network, driver, data->inv_node,
                                                       s.neg.entries, starts[k], starts[k + 1]));
            /* the old inverter node drives nothing any more */
            if (data->inv_node && node_num_fanout(data->inv_node) == 0) {
                network_delete_node(network, data->inv_node);
                // Cleared in the caller's record as well, so that no pointer to the deleted node
                // remains there.
                data->inv_node = nullptr;
            }
        }
    } else if (trace) {
        fprintf(quorout, "No partion of negative fanouts\n");
    }

    /* the positive groups behind the common inverter b */
    node_t* b = nullptr;
    std::vector<node_t*> a_nodes;
    if (data->npos > 0 && best.Q > 0) {
        // The new inverter b is itself a fanout of the driver, but it stays in place below because
        // just the fanouts listed in the entries are moved to the groups.
        b = node_literal(driver, 0);
        network_add_node(network, b);
        std::vector<int> starts = group_starts(data->npos, best.Q);
        for (int k = 0; k < best.Q; k++) {
            node_t* group = node_literal(b, 0);
            network_add_node(network, group);
            for (int i = starts[k]; i < starts[k + 1]; i++)
                node_patch_fanin(s.pos.entries[i].fanout, driver, group);
            a_nodes.push_back(group);
        }
    } else if (trace) {
        fprintf(quorout, "No partion of positive fanouts\n");
    }

    /* the driver's version, then the timing of every new node */
    buf_set_driver_version(network, options, driver, best.version,
                           buf_versions_are_own_pin(options, data), options->transformations & 1);
    const delay_pin_t& version = versions[best.version];
    // A primary input has no gate of its own, so the inverters behind it are recorded with zero
    // drive and a non-inverting phase before them.
    delay_time_t drive = driver->type == NODE_PI ? delay_time_t{0.0, 0.0} : version.drive;
    int phase = driver->type == NODE_PI ? (int)DELAY_PHASE_NONINVERTING : version.phase;
    if (!neg_nodes.empty())
        time_groups(network, s.neg, best.P, units[best.gI], neg_nodes, drive, phase);
    if (b) {
        // b drives one input of inverter a per group, wiring included, which is the same load the
        // search used for req_b.
        buf_set_role_node(network, b, units[best.b], best.Q * s.unit_load(best.a), best.req_b,
                          drive, phase);
        // The positive groups hang on b rather than on the driver, so b's drive and phase are
        // recorded as what precedes them.
        time_groups(network, s.pos, best.Q, units[best.a], a_nodes, units[best.b]->drive,
                    units[best.b]->phase);
    }
    delay_time_t required = best.output;
    sp_subtract_delay(version.phase, version.block, version.drive, best.load, &required);
    // The driver's record must describe the new structure before the next level starts, because
    // that level works from this same driver.
    buffer->required = required;
    buffer->load = best.load;
    if (trace) {
        fprintf(quorout, "Trans2 data ---\n");
        fprintf(quorout, "\t%d groups of positive signals - a=%d, b=%d\n", best.Q, best.a, best.b);
        fprintf(quorout, "\t%d partitions of negative signals -- gI=%d\n", best.P, best.gI);
        fprintf(quorout, "\treq_a = %6.3f:%-6.3f, req_b = %6.3f:%-6.3f\n", best.req_a.rise,
                best.req_a.fall, best.req_b.rise, best.req_b.fall);
        fprintf(quorout, "\treq_gI = %6.3f:%-6.3f, req_g = %6.3f:%-6.3f\n", best.req_gI.rise,
                best.req_gI.fall, best.input.rise, best.input.fall);
    }
    if (s.met) {
        if (trace)
            fprintf(quorout, "\t--- Trans2 ACHIEVES DESIRED REQUIRED TIME---\n");
        return 1;
    }

    /* one level up: the group nodes are the fanouts of the driver and of b */
    std::vector<buf_fanout_entry_t> entries;
    // Negative groups hang directly on the driver and become its positive fanouts; positive groups
    // hang on b and become the negative ones. They are appended in this order because a fanout
    // record expects positives first.
    append_group_entries(options, neg_nodes, DELAY_PHASE_NONINVERTING, entries);
    append_group_entries(options, a_nodes, DELAY_PHASE_INVERTING, entries);
    // b takes the part of the inverter node one level up. The record holds a bare pointer into
    // entries, which therefore must not grow or go away until the recursive call returns.
    buf_fanout_data_t next = {data->root, driver, b, entries.data(), (int)neg_nodes.size(),
                              (int)a_nodes.size(), data->max_ip_load};
    buf_sort_fanouts(&next);
    // The prefix sums are built after the sort, since they are valid just for the final order of
    // the entries.
    std::vector<double> next_pos = buf_cumulative_loads(next.entries, next.npos);
    std::vector<double> next_neg = buf_cumulative_loads(next.entries + next.npos, next.nneg);
    // What is still missing becomes the new aim: a target of 1.5 with 1.3 reached leaves 0.2.
    delay_time_t next_aim = {target.rise - best.input.rise, target.fall - best.input.fall};
    return 1 + buf_evaluate_trans2(network, options, &next, versions, areas, num_versions,
                                   next_pos.data(), next_neg.data(), next_aim, counter);
}
