// The retiming driver: a graph with negative register counts made legal,
// then a binary search for the smallest period the chosen retiming routine
// reaches, and the best lags applied with new initial states.
#include <algorithm>
#include <vector>

#include "error/error.h"
#include "network/network.h"
#include "quor.h"
#include "retime/retime_internal.h"
#include "util/util.h"

namespace {

// A tolerance that lets the search end: at or below 0 it could not.
constexpr double SMALLEST_TOLERANCE = 1e-6;

// Scans until the first counting edge below zero; ignored edges may carry a negative weight
// without making the graph illegal. An empty edge array gives false.
bool has_negative_edge(re_graph_t* graph) {
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        if (!re_ignore_edge(edge) && edge->weight < 0)
            return true;
    }
    return false;
}

// One attempt of the chosen routine on a copy, at the period less the
// register delay.
int retime_attempt(re_graph_t* copy, double target, int* lags, int milp, int min_register) {
    // The order of the tests sets the precedence: min_register wins even when milp is also set,
    // and retime_vemmo_routine runs only when both are zero.
    if (min_register)
        return retime_min_register(copy, target, lags);
    if (milp)
        return retime_lies_routine(copy, target, lags);
    return retime_vemmo_routine(copy, target, lags);
}

// Every register on every counting edge starts unknown.
void unknown_initial_values(re_graph_t* graph) {
    for (int i = 0; i < array_length(graph->edges); i++) {
        re_edge_t* edge = array_item(re_edge_t*, graph->edges, i);
        if (re_ignore_edge(edge) || edge->weight < 1)
            continue;
        // The old array was sized for an earlier weight, so it is replaced rather than refilled.
        // An edge of weight 2 ends with the values 3, 3.
        FREE(edge->initial_values);
        edge->initial_values = ALLOC(int, edge->weight);
        edge->num_initial_values = edge->weight;
        std::fill(edge->initial_values, edge->initial_values + edge->weight, 3);
    }
}

} // namespace

// Returns -1 when legalising or the initial state update fails, and 1 when the period is already
// met, the graph was legalised or some kept lag is not zero. Otherwise it returns 0, also when an
// attempt fails its checks. The attempts run on copies, so apart from legalising, the graph
// changes only after the search.
int retime_graph(network_t* network, re_graph_t* graph, double register_area,
                 double register_delay, double tolerance, double desired, double* achieved,
                 int milp, int min_register, int initial_state_flag, int* initial_states_kept) {
    int count = array_length(graph->nodes);
    double initial = re_cycle_delay(graph, register_delay);
    // The routines get room for 2 * count + 1 entries, but only the first count are kept as vertex
    // lags.
    std::vector<int> lags(2 * count + 1, 0);
    if (tolerance <= 0.0)
        tolerance = SMALLEST_TOLERANCE;

    /* negative register counts made legal first */
    int legalised = 0;
    if (has_negative_edge(graph)) {
        if (retime_debug > 40)
            fprintf(quorout, "Making the circuit legal\n");
        // This runs on the graph itself, whatever milp says. The target lies above the present
        // delay, so it asks for legal weights and not for a faster circuit.
        if (!retime_lies_routine(graph, initial + 1.0, lags.data())) {
            error_append("Cannot get rid of the negative latches\n");
            return -1;
        }
        legalised = 1;
    }

    /* nothing to do when the period is met */
    double current = re_cycle_delay(graph, register_delay);
    // With min_register the search still runs when the period is met. A failed first attempt then
    // ends it at once, because best - target is not above zero.
    if (!min_register && desired >= current) {
        *achieved = current;
        fprintf(quorout, "Current network meets cycle time constraint\n");
        return 1;
    }
    int registers = network ? lsLength(network->latch) : re_sum_of_edge_weight(graph);
    fprintf(quorout, "initial cycle delay         = %-5.2f\n", current);
    fprintf(quorout, "initial number of registers = %-d\n", registers);
    fprintf(quorout, "initial logic cost          = %-5.2f\n", re_sum_node_area(graph));
    fprintf(quorout, "initial register cost       = %-5.2f\n\n", registers * register_area);

    /* the binary search between the last failure and the best success */
    double target = desired, last_failure = desired, best = current;
    std::vector<int> saved;
    // With desired 10, current 20 and tolerance 0.5, a failure at 10 moves the target to 15. A
    // success there with delay 14 gives (10 + 14) / 2 = 12; a failure at 12 gives 13. A success
    // with delay 13 gives 12.5, and a failure there leaves a gap of 0.5, so the search ends with
    // 13.
    for (;;) {
        // A fresh copy each time keeps the lags relative to the graph itself, not to the previous
        // attempt.
        re_graph_t* copy = re_graph_dup(graph);
        bool stop = false;
        if (retime_attempt(copy, target - register_delay, lags.data(), milp, min_register)) {
            if (!retime_check_graph(copy)) {
                re_graph_free(copy);
                return 0;
            }
            double delay = re_cycle_delay(copy, register_delay);
            fprintf(quorout, "Success at %-5.2f, Delay is %-5.2f\n", target, delay);
            if (delay > target + 1e-9) {
                fprintf(quorout,
                        "SERIOUS INTERNAL ERROR: The cycle after retiming %4.1f exceeds initial "
                        "%4.1f\n",
                        delay, target);
                re_graph_free(copy);
                *achieved = best;
                return 0;
            }
            // All attempts write to lags, so a success is saved before a later attempt can
            // overwrite it.
            saved.assign(lags.begin(), lags.begin() + count);
            // A success also ends the search when it lies within the tolerance of the last
            // failure, as no useful gap is left to halve.
            if (delay <= desired + tolerance || delay <= last_failure + tolerance) {
                *achieved = delay;
                stop = true;
            } else {
                best = delay;
                // The delay reached, not the target asked for, becomes the upper end, which
                // narrows the gap faster.
                target = (last_failure + delay) / 2;
                fprintf(quorout, "Success: Now attempting %-5.2f\n", target);
            }
        } else if (best - target <= tolerance) {
            fprintf(quorout, "Quitting binary search at %-5.2f\n", target);
            *achieved = best;
            stop = true;
        } else {
            fprintf(quorout, "Failed at %-5.2f", target);
            last_failure = target;
            target = (best + target) / 2;
            fprintf(quorout, " : Now attempting %-5.2f\n", target);
        }
        re_graph_free(copy);
        if (stop)
            break;
    }
    *initial_states_kept = 1;
    fprintf(quorout, "\n");
    // No attempt succeeded, so there are no lags to apply and only the legalising can have changed
    // the graph.
    if (saved.empty())
        return legalised;

    /* the best lags with new initial states, or with unknown ones */
    int handed_off = 2;
    // A result of 0 is a failure and 2 asks for the fallback below; with any other result nothing
    // more is applied here. Without the flag, the starting value 2 leads straight to the fallback.
    if (initial_state_flag) {
        handed_off =
            retime_update_init_states(network, graph, saved.data(), initial_state_flag,
                                      initial_states_kept);
        if (handed_off == 0)
            return -1;
    }
    if (handed_off == 2) {
        *initial_states_kept = 1;
        fprintf(quorout, "NEW INITIAL STATE FOR ALL LATCHES IS 3 (UNKNOWN)\n");
        for (int i = 0; i < count; i++) {
            re_node_t* vertex = array_item(re_node_t*, graph->nodes, i);
            if (vertex->type == RE_INTERNAL)
                retime_single_node(vertex, saved[i]);
        }
        // This must follow the moves above, because the arrays are sized from the final edge
        // weights.
        unknown_initial_values(graph);
    }
    bool moved = std::any_of(saved.begin(), saved.end(), [](int lag) { return lag != 0; });
    return legalised || moved ? 1 : 0;
}

// Runs the search without a network, so registers are counted from edge weights. The fixed
// arguments choose retime_lies_routine and unknown initial states, and the kept flag is dropped.
int retime_graph_interface(re_graph_t* graph, double register_area, double register_delay,
                           double tolerance, double desired, double* achieved) {
    int kept = 1;
    return retime_graph(nullptr, graph, register_area, register_delay, tolerance, desired,
                        achieved, 1, 0, 0, &kept);
}
