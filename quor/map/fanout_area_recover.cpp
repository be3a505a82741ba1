// Area recovery after fanout optimisation (-G): required times through the
// gate links, then every gate resized within its class, inputs first, where
// a smaller gate keeps the required times.
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "map/fanout_internal.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Trades spare time for area on a network already bound to gates. Arrival times and the outputs'
// required times are set first, then required times are computed from sinks back to sources, and
// only then are gates exchanged, each after the gates feeding it. The passes share the map
// records, where an exchange updates loads and arrivals at once but leaves required times as they
// were. The class table gate_info exists only during the exchange pass.
const char* const area_recover_file = "map/fanout_area_recover";

// The gates of one class, shared by all of them.
struct gate_class_info_t {
    int count;
    std::vector<lib_gate_t*> gates;
};

// Library gate -> its class record, during one area recovery.
std::unordered_map<lib_gate_t*, gate_class_info_t*>* gate_info = nullptr;

// A null gate counts as not sequential, so callers must still test for a missing gate themselves.
bool is_sequential(lib_gate_t* gate) { return gate && gate->type != 4 && gate->type != 6; }

// Without a library the table stays empty, so no gate finds a class and the pass only refreshes
// arrival times.
void build_gate_info(library_t* library) {
    gate_info = new std::unordered_map<lib_gate_t*, gate_class_info_t*>;
    if (!library)
        return;
    lsGen_t* gen = lib_gen_classes(library);
    lib_class_t* class_p;
    while (lsNext(gen, (lsGeneric*)&class_p, nullptr) == LS_OK) {
        gate_class_info_t* info = new gate_class_info_t{0, {}};
        lsGen_t* gates = lib_gen_gates(class_p);
        lib_gate_t* gate;
        while (lsNext(gates, (lsGeneric*)&gate, nullptr) == LS_OK)
            info->gates.push_back(gate);
        lsFinish(gates);
        info->count = (int)info->gates.size();
        // An empty class has no gate to serve as a key, so its record would be unreachable for
        // free_gate_info and is deleted here.
        if (info->count == 0) {
            delete info;
            continue;
        }
        for (lib_gate_t* g : info->gates)
            (*gate_info)[g] = info;
    }
    lsFinish(gen);
}

// Several gates map to the same record, so the records are gathered in a set first and each is
// deleted once.
void free_gate_info() {
    std::unordered_set<gate_class_info_t*> records;
    for (auto& entry : *gate_info)
        records.insert(entry.second);
    for (gate_class_info_t* info : records)
        delete info;
    delete gate_info;
    gate_info = nullptr;
}

/* ---- required times: every node after all its gate-link sinks ---- */

std::vector<node_t*> link_sinks(node_t* node) {
    std::vector<node_t*> sinks;
    gate_link_t link;
    if (gate_link_first(node, &link)) {
        do
            sinks.push_back(link.sink);
        while (gate_link_next(node, &link));
    }
    return sinks;
}

// Marks the node before descending and computes it after its sinks, so a node reached along
// several paths is done once, with its sinks' required times ready. A node without a map record is
// not followed further.
void required_times_rec(node_t* node, std::unordered_set<node_t*>& visited) {
    if (!visited.insert(node).second)
        return;
    if (map_record_of(node))
        for (node_t* sink : link_sinks(node))
            required_times_rec(sink, visited);
    compute_required_times(node);
}

/* ---- resizing ---- */

double pin_load(lib_gate_t* gate, int i) { return gate->delay_info[i]->load; }

// With enforcement on and a penalty factor of 2, a load of 5 over a limit of 4 counts as 10, while
// a load of 4 stays 4. The inflated load makes the gate look slower instead of ruling it out.
double penalised(double load, double limit) {
    if (fanout_opt::global.enforce_load_limit && load > limit)
        return load * fanout_opt::global.load_penalty;
    return load;
}

// The limit comes from the gate's first pin; 1e30 stands for no limit when there is no gate or it
// has no inputs. A node other than a primary input must have a map record.
double load_limit(node_t* node) {
    if (node->type == NODE_PI)
        return pipo_get_pi_load_limit(node);
    map_t* r = map_record_of(node);
    return r->gate && lib_gate_num_in(r->gate) > 0 ? r->gate->delay_info[0]->max_load : 1e30;
}

// The arrival of a node driving the load, from its recorded fanin arrivals.
delay_time_t arrival_with_load(node_t* node, double load) {
    map_t* r = map_record_of(node);
    if (node->type == NODE_PI) {
        delay_time_t arrival = pipo_get_pi_arrival(node), drive = pipo_get_pi_drive(node);
        return {arrival.rise + drive.rise * load, arrival.fall + drive.fall * load};
    }
    // Without a gate or recorded fanin arrivals there is nothing to simulate, so the recorded
    // arrival is returned whatever the load.
    if (!r->gate || !r->fanin_arrivals)
        return r->arrival;
    std::vector<delay_time_t*> arrivals;
    for (int j = 0; j < r->ninputs; j++)
        arrivals.push_back(&r->fanin_arrivals[j]);
    return delay_map_simulate(r->ninputs, arrivals.data(), r->gate->delay_info, load);
}

// Re-times the node from its fanins' recorded arrivals.
void recompute_arrival_times(node_t* node) {
    map_t* r = map_record_of(node);
    if (!r || !r->gate)
        return;
    virtual_delay_time_from_bindings(r);
}

// The cost of binding the node to gate g instead of its current gate.
fanout_cost_t candidate_cost(node_t* node, lib_gate_t* g) {
    map_t* r = map_record_of(node);
    delay_time_t arrival = r->arrival;
    // The current gate is judged by its recorded arrival. For another gate the effect on the
    // fanins is included: a fanin with load 5 whose pin goes from 2 to 1 is timed at load 4, which
    // can make it earlier. Nothing is written to the records, so candidates can be compared
    // freely.
    if (g != r->gate) {
        std::vector<delay_time_t> fanin_arrivals(r->ninputs);
        std::vector<delay_time_t*> pointers;
        for (int i = 0; i < r->ninputs; i++) {
            node_t* fanin = r->fanin_binding[i];
            double load = map_record_of(fanin)->load + pin_load(g, i) - pin_load(r->gate, i);
            fanin_arrivals[i] = arrival_with_load(fanin, penalised(load, load_limit(fanin)));
            pointers.push_back(&fanin_arrivals[i]);
        }
        double own_limit = lib_gate_num_in(g) > 0 ? g->delay_info[0]->max_load : 1e30;
        arrival = delay_map_simulate(r->ninputs, pointers.data(), g->delay_info, penalised(r->load, own_limit));
    }
    // Slack is required minus arrival, separately for rise and fall: required 10 and arrival 8
    // leave 2.
    return {{r->required.rise - arrival.rise, r->required.fall - arrival.fall}, g->area};
}

void do_global_area_recover(node_t* node) {
    map_t* r = map_record_of(node);
    if (!r || !r->gate)
        return;
    switch (node_function(node)) {
    case FUNC_ZERO:
    case FUNC_ONE:
        if (!fanout_opt::global.no_warning)
            fprintf(quorerr, "WARNING: constants should have been removed earlier\n");
        return;
    case FUNC_BUF:
    case FUNC_INV:
    case FUNC_AND:
    case FUNC_OR:
    case FUNC_COMPLEX:
        break;
    default:
        recompute_arrival_times(node);
        return;
    }
    // Sequential gates keep their binding and are only re-timed, because their fanins may have
    // been resized before them.
    if (is_sequential(r->gate)) {
        recompute_arrival_times(node);
        return;
    }

    /* 1: the class of the node's gate */
    auto found = gate_info->find(r->gate);
    // A class of one gate offers no alternative, so the search is skipped.
    if (found != gate_info->end() && found->second->count >= 2) {
        /* 2, 3: the best gate of the class, ties keeping the earlier */
        lib_gate_t* best = nullptr;
        fanout_cost_t best_cost = {MINUS_INFINITY, 1073741824.0};
        for (lib_gate_t* g : found->second->gates) {
            // Pins are matched by position with the fanin bindings, so a gate with another number
            // of inputs cannot take over.
            if (lib_gate_num_in(g) != r->ninputs)
                continue;
            fanout_cost_t cost = candidate_cost(node, g);
            // The first fitting gate is taken unconditionally; a later one must be strictly
            // preferred by the cost comparison.
            if (!best || fanout_opt_is_better_cost(&cost, &best_cost)) {
                best = g;
                best_cost = cost;
            }
        }
        /* 4: the new gate with the fanins' loads and arrivals */
        if (best && best != r->gate) {
            for (int i = 0; i < r->ninputs; i++) {
                node_t* fanin = r->fanin_binding[i];
                map_t* f = map_record_of(fanin);
                // The difference is taken against the old gate's pin, so r->gate may change only
                // after this loop. Each fanin's arrival is renewed at its new load, which the
                // re-timing of this node then builds on.
                f->load += pin_load(best, i) - pin_load(r->gate, i);
                f->arrival = arrival_with_load(fanin, f->load);
            }
            r->gate = best;
        }
    }
    /* 5 */
    recompute_arrival_times(node);
}

// Fanins are settled before the node, so its candidates are judged on their chosen gates. The
// visited set is shared by all outputs, which keeps logic common to several of them from being
// resized twice.
void area_recover_rec(node_t* node, std::unordered_set<node_t*>& visited) {
    if (!visited.insert(node).second)
        return;
    map_t* r = map_record_of(node);
    if (r)
        for (int j = 0; j < r->ninputs; j++)
            if (r->fanin_binding[j])
                area_recover_rec(r->fanin_binding[j], visited);
    do_global_area_recover(node);
}

} // namespace

void compute_required_times(node_t* node) {
    map_t* r = map_record_of(node);
    if (!r)
        return;
    // This test precedes the switch so that a sequential gate gets its required time whatever the
    // node's function is.
    if (is_sequential(r->gate)) {
        virtual_delay_compute_node_required_time(node);
        return;
    }
    switch (node_function(node)) {
    case FUNC_PI:
    case FUNC_PO:
    case FUNC_UNDEFINED:
        // These nodes keep the required time they already have, such as the one set on outputs
        // before the traversal.
        return;
    case FUNC_ZERO:
    case FUNC_ONE:
        fail(area_recover_file, __LINE__, "ERROR: constants should have been removed earlier\n");
    default:
        break;
    }
    if (!r->gate)
        return;
    virtual_delay_compute_node_required_time(node);
}

// The order matters: the traversal needs the outputs' required times in place, and resizing needs
// both arrivals and required times to compute slack.
void fanout_area_recover(network_t* network) {
    virtual_delay_compute_arrival_times(network, fanout_opt::global);
    virtual_delay_set_po_required(network);

    /* required times, from every input forwards through the gate links */
    std::unordered_set<node_t*> visited;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) required_times_rec(node, visited);

    /* resizing inputs first, each output after its cover */
    build_gate_info(fanout_opt::global.library);
    std::unordered_set<node_t*> done;
    foreach_primary_output(network, gen, node) {
        node_t* driver = map_po_get_fanin(node);
        // An output without a driver has no cover to resize.
        if (driver)
            area_recover_rec(driver, done);
        done.insert(node);
    }
    free_gate_info();
}
