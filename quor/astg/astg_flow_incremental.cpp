// The exploration of reachable markings kept incremental: each transition's
// count of empty input places, the enabled transitions, the transitions
// blocked by one place and the marking's hash follow every firing, so a new
// marking costs what its firing touched instead of a pass over the graph.
#include <algorithm>
#include <vector>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

// An unordered set of transition numbers with constant-time insert and
// remove.
struct number_set {
    std::vector<int> items;
    std::vector<int> at; // position in items, -1 when absent
    void init(int n) { at.assign(n, -1); }
    void put(int t) {
        if (at[t] < 0) {
            at[t] = (int)items.size();
            items.push_back(t);
        }
    }
    void drop(int t) {
        if (at[t] < 0)
            return;
        int last = items.back();
        items[at[t]] = last;
        at[last] = at[t];
        items.pop_back();
        at[t] = -1;
    }
};

// Lists per key in one block (compressed rows).
struct rows {
    std::vector<int> start, items;
    const int* begin(int k) const { return items.data() + start[k]; }
    const int* end(int k) const { return items.data() + start[k + 1]; }
};

struct explorer {
    astg_flow_t* flow;
    astg_graph_t* graph;
    int* counts; // the working marking's counters
    std::vector<astg_vertex_t*> trans, places;
    rows consumers;   // per place: the transition of each of its output arcs
    rows inputs;      // per transition: the place of each input arc
    rows touched;     // per transition: its input and output places, once each
    std::vector<int> empty_inputs; // per transition: input arcs from empty places
    std::vector<char> settled;     // every input place of the transition is useful
    number_set enabled;            // no empty input place
    number_set blocked_by_one;     // one empty input place, not settled
    number_set nonzero;            // places with a nonzero counter
    uint64_t counters_hash = 0;
    std::vector<int> before;       // counters of the touched places before a firing

    /* set-up: numbering, the lists, and the counts of the first marking */
    void build() {
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            (v->kind == ASTG_TRANS ? trans : places).push_back(v);
        int n_trans = (int)trans.size(), n_places = (int)places.size();

        /* the rows of consumers and inputs: sized, then filled in
           transition order */
        consumers.start.assign(n_places + 1, 0);
        inputs.start.assign(n_trans + 1, 0);
        for (int t = 0; t < n_trans; t++)
            for (astg_edge_t* e = trans[t]->in_arcs; e; e = e->next_in) {
                consumers.start[e->tail->index + 1]++;
                inputs.start[t + 1]++;
            }
        for (int p = 0; p < n_places; p++)
            consumers.start[p + 1] += consumers.start[p];
        for (int t = 0; t < n_trans; t++)
            inputs.start[t + 1] += inputs.start[t];
        consumers.items.resize(consumers.start[n_places]);
        inputs.items.resize(inputs.start[n_trans]);
        std::vector<int> next_consumer(consumers.start.begin(), consumers.start.end() - 1);
        for (int t = 0, k = 0; t < n_trans; t++)
            for (astg_edge_t* e = trans[t]->in_arcs; e; e = e->next_in) {
                consumers.items[next_consumer[e->tail->index]++] = t;
                inputs.items[k++] = e->tail->index;
            }

        /* the places each transition touches, once each */
        touched.start.assign(1, 0);
        for (int t = 0; t < n_trans; t++) {
            auto first = touched.items.size();
            for (astg_edge_t* e = trans[t]->in_arcs; e; e = e->next_in)
                touched.items.push_back(e->tail->index);
            for (astg_edge_t* e = trans[t]->out_arcs; e; e = e->next_out)
                touched.items.push_back(e->head->index);
            std::sort(touched.items.begin() + first, touched.items.end());
            touched.items.erase(std::unique(touched.items.begin() + first, touched.items.end()),
                                touched.items.end());
            touched.start.push_back((int)touched.items.size());
        }

        enabled.init((int)trans.size());
        blocked_by_one.init((int)trans.size());
        nonzero.init(n_places);
        empty_inputs.assign(trans.size(), 0);
        settled.assign(trans.size(), 0);
        for (int p = 0; p < n_places; p++)
            if (counts[p] != 0) {
                nonzero.put(p);
                counters_hash += astg_counter_hash(p, counts[p]);
            }
        for (int t = 0; t < (int)trans.size(); t++) {
            for (const int* p = inputs.begin(t); p != inputs.end(t); p++)
                empty_inputs[t] += counts[*p] == 0;
            settled[t] = all_inputs_useful(t);
            classify(t);
        }
    }

    bool all_inputs_useful(int t) {
        for (const int* p = inputs.begin(t); p != inputs.end(t); p++)
            if (!astg_get_useful(places[*p]))
                return false;
        return true;
    }

    void classify(int t) {
        if (empty_inputs[t] == 0)
            enabled.put(t);
        else
            enabled.drop(t);
        if (empty_inputs[t] == 1 && !settled[t])
            blocked_by_one.put(t);
        else
            blocked_by_one.drop(t);
    }

    /* a place's counter went from `was` to its present value */
    void counter_changed(int p, int was) {
        int now = counts[p];
        if (now == was)
            return;
        if (was != 0)
            counters_hash -= astg_counter_hash(p, was);
        if (now != 0)
            counters_hash += astg_counter_hash(p, now);
        if ((was == 0) == (now == 0))
            return;
        if (now == 0)
            nonzero.drop(p);
        else
            nonzero.put(p);
        for (const int* t = consumers.begin(p); t != consumers.end(p); t++) {
            empty_inputs[*t] += now == 0 ? 1 : -1;
            classify(*t);
        }
    }

    /* firing or reverse firing through the token game, then the counts of
       the places it touched */
    astg_scode move(astg_vertex_t* t, int number, bool forward) {
        before.clear();
        for (const int* p = touched.begin(number); p != touched.end(number); p++)
            before.push_back(counts[*p]);
        astg_scode code = forward ? astg_fire(flow->marking, t) : astg_unfire(flow->marking, t);
        int k = 0;
        for (const int* p = touched.begin(number); p != touched.end(number); p++)
            counter_changed(*p, before[k++]);
        return code;
    }

    /* one exploration step at raw code `code`: the enabled transitions
       appended to `pending` in vertex-list order; false for a marking met
       before */
    std::vector<int> pending;
    bool step(astg_scode code) {
        astg_state_t* state = astg_find_state(graph, astg_adjusted_code(graph, code), 1);
        size_t hash = (size_t)(astg_code_hash(code) + counters_hash);
        if (astg_state_has_full_marking(state, hash, flow->marking, (int)nonzero.items.size()))
            return false;

        /* the enabled transitions are useful; so is an empty place that
           alone blocks a transition */
        size_t first = pending.size();
        pending.insert(pending.end(), enabled.items.begin(), enabled.items.end());
        std::sort(pending.begin() + first, pending.end());
        astg_marking_t* stored = ALLOC(astg_marking_t, 1);
        stored->code = code;
        stored->enabled = 0;
        stored->dummy_enabled = 0;
        for (size_t i = first; i < pending.size(); i++) {
            int t = pending[i];
            astg_set_useful(trans[t], 1);
            if (astg_signal_t* signal = trans[t]->signal) {
                stored->enabled |= signal->state_bit;
                stored->dummy_enabled |= signal->type == ASTG_DUMMY_SIG;
            }
        }
        for (int i = (int)blocked_by_one.items.size() - 1; i >= 0; i--) {
            int t = blocked_by_one.items[i];
            for (const int* p = inputs.begin(t); p != inputs.end(t); p++)
                if (counts[*p] == 0)
                    astg_set_useful(places[*p], 1);
            if (all_inputs_useful(t)) {
                settled[t] = 1;
                blocked_by_one.drop(t);
            }
        }

        /* the state keeps a copy, compact when that is smaller */
        stored->counts = compact_copy();
        array_store_last(astg_marking_t*, state->markings, stored);
        return true;
    }

    astg_ba_t* compact_copy() {
        astg_ba_t* full = flow->marking->counts;
        int k = (int)nonzero.items.size();
        if (2 * k >= full->n_counts)
            return astg_ba_dup(full);
        astg_ba_t* copy = ALLOC(astg_ba_t, 1);
        copy->n = full->n;
        copy->n_counts = k;
        copy->counts = ALLOC(int, std::max(2 * k, 1));
        copy->sparse = copy->counts + k;
        std::copy(nonzero.items.begin(), nonzero.items.end(), copy->sparse);
        std::sort(copy->sparse, copy->sparse + k);
        for (int i = 0; i < k; i++)
            copy->counts[i] = counts[copy->sparse[i]];
        return copy;
    }
};

// Whether the incremental exploration gives what the step-by-step one
// gives: no guard on an input arc (guards read the code, which every firing
// changes), no capacity check, no traces.
bool served(astg_flow_t* flow) {
    if (flow->capacity_check || flow->stop || astg_debug_flag > 1)
        return false;
    for (astg_vertex_t* v = flow->graph->first_vertex; v; v = v->next) {
        if (v->kind == ASTG_PLACE && v->index < 0)
            return false;
        if (v->kind == ASTG_TRANS)
            for (astg_edge_t* e = v->in_arcs; e; e = e->next_in)
                if (e->guard_text && e->guard_node)
                    return false;
    }
    return !flow->marking->counts->sparse;
}

} // namespace

bool astg_flow_incremental(astg_flow_t* flow, astg_scode code) {
    if (!served(flow))
        return false;
    explorer x;
    x.flow = flow;
    x.graph = flow->graph;
    x.counts = flow->marking->counts->counts;
    x.build();

    /* depth first: the enabled transitions fired from the last to the
       first, each reverse-fired when its exploration ends; a frame's
       transitions are pending[begin..] */
    struct frame {
        size_t begin;
        long next;
        int firing;
    };
    std::vector<frame> stack;
    if (!x.step(code))
        return true;
    stack.push_back({0, (long)x.pending.size() - 1, -1});
    while (!stack.empty()) {
        frame& top = stack.back();
        if (top.next < (long)top.begin) {
            x.pending.resize(top.begin);
            stack.pop_back();
            if (!stack.empty())
                x.move(x.trans[stack.back().firing], stack.back().firing, false);
            continue;
        }
        int t = x.pending[top.next--];
        top.firing = t;
        size_t begin = x.pending.size();
        if (x.step(x.move(x.trans[t], t, true))) {
            stack.push_back({begin, (long)x.pending.size() - 1, -1});
            continue;
        }
        x.move(x.trans[t], t, false);
    }
    return true;
}
