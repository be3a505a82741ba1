// Helpers shared inside the seqbdd package: the candidate step of the set
// order search.
#pragma once

#include <vector>

#include "seqbdd/seqbdd.h"

// One candidate of a search step: the set, the lower bound on the cost of
// the orders that continue with it, and the number of elements it adds.
struct set_candidate_t {
    int index;
    int estimate;
    int n_new;
};

// The candidates for the next place after the sets of `chosen` (a set over
// set indices): below depth 1 the one greedy choice; otherwise every set no
// other unchosen set dominates (bringing in a proper subset of its new
// elements, or the same ones at a lower index), by number of new elements
// (then by index) with their estimates when there are two or more.
std::vector<set_candidate_t> set_order_candidates(set_info_t* info, var_set_t* chosen, int depth);
