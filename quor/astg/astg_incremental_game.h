// The token game kept incremental, shared by the explorations of reachable
// markings: each transition's count of empty input places, the enabled
// transitions, the transitions blocked by one place and the marking's hash
// follow every firing, so a new marking costs what its firing touched
// instead of a pass over the graph.
#pragma once

#include <cstdint>
#include <vector>

#include "astg/astg_internal.h"

// An unordered set of numbers with constant-time insert and remove.
struct astg_number_set {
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
struct astg_rows {
    std::vector<int> start, items;
    const int* begin(int k) const { return items.data() + start[k]; }
    const int* end(int k) const { return items.data() + start[k + 1]; }
};

// The incremental game on the flow's working marking. The transitions are
// numbered in vertex-list order.
class astg_incremental_game {
  public:
    // Whether the game gives what the step-by-step token game gives for
    // the flow: no guard on an input arc (guards read the code, which every
    // firing changes), no capacity check, no traces, every place indexed
    // and a full working marking.
    static bool serves(astg_flow_t* flow);
    // Set up on the flow's working marking (the state graph reset).
    explicit astg_incremental_game(astg_flow_t* flow);

    // The transition of a number.
    astg_vertex_t* transition(int number) const { return trans_[(size_t)number]; }
    // Firing (or reverse firing) transition `number` through the token
    // game; the new raw code.
    astg_scode move(int number, bool forward);
    // One exploration step at raw code `code`, as astg_check_new_state: for
    // a marking not met before, the state keeps a copy, the useful bits are
    // set, the enabled transitions' numbers are appended to `enabled` in
    // vertex-list order, and true; false for a marking met before.
    bool step(astg_scode code, std::vector<int>& enabled);
    // The sum of the counter hashes of the working marking's nonzero
    // counters (astg_counters_hash of it).
    uint64_t counters_hash() const { return counters_hash_; }

  private:
    bool all_inputs_useful(int t);
    void classify(int t);
    void counter_changed(int p, int was);
    astg_marking_t* stored_copy();

    astg_flow_t* flow_;
    astg_graph_t* graph_;
    int* counts_; // the working marking's counters
    std::vector<astg_vertex_t*> trans_, places_;
    astg_rows consumers_;            // per place: the transition of each of its output arcs
    astg_rows inputs_;               // per transition: the place of each input arc
    astg_rows touched_;              // per transition: its input and output places, once each
    std::vector<int> empty_inputs_;  // per transition: input arcs from empty places
    std::vector<char> settled_;      // every input place of the transition is useful
    astg_number_set enabled_;        // no empty input place
    astg_number_set blocked_by_one_; // one empty input place, not settled
    astg_number_set nonzero_;        // places with a nonzero counter
    uint64_t counters_hash_ = 0;
    std::vector<int> before_; // counters of the touched places before a firing
    std::vector<uint64_t> one_token_hash_; // per place: its counter hash for one token
    uint64_t counter_hash(int p, int count) const {
        return count == 1 ? one_token_hash_[(size_t)p] : astg_counter_hash(p, count);
    }
};
