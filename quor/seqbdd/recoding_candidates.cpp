// The latches of remove_latches' first phase: those whose value, over the
// reachable states, is a function of the other latches, each with the on-set
// and don't cares of its recoding function; and the distance of a latch
// output to the primary outputs.
#include "io/io.h"
#include "node/node.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "st/st.h"
#include "util/util.h"

namespace {

// A one-variable array for the quantifiers.
array_t* single_var(bdd_t* var) {
    array_t* vars = array_make(bdd_t*, 1);
    array_store_last(bdd_t*, vars, var);
    return vars;
}

// v is a function of the other variables in `states` when no assignment of
// them reaches both values of v: the consensus over v is empty.
bool is_function_of_others(bdd_t* states, array_t* v) {
    bdd_t* both = bdd_consensus(states, v);
    bool result = both && bdd_is_tautology(both, 0);
    if (both)
        bdd_free(both);
    return result;
}

// Support reduction: every variable u whose removal keeps the interval
// [on-set, upper bound] non-empty (exists u of the on-set <= forall u of the
// upper bound) leaves the support. false when the engine gave up.
bool reduce_support(bdd_t** onset, bdd_t** upper, array_t* state_vars) {
    for (int i = 0; i < array_length(state_vars); i++) {
        array_t* u = single_var(array_item(bdd_t*, state_vars, i));
        bdd_t* a = bdd_smooth(*onset, u);
        bdd_t* b = bdd_consensus(*upper, u);
        array_free(u);
        if (!a || !b) {
            if (a)
                bdd_free(a);
            if (b)
                bdd_free(b);
            return false;
        }
        if (bdd_leq(a, b, 1, 1)) {
            bdd_free(*onset);
            bdd_free(*upper);
            *onset = a;
            *upper = b;
        } else {
            bdd_free(a);
            bdd_free(b);
        }
    }
    return true;
}

// The candidate of variable v in the states `cur`, its on-set c AND S and
// upper bound c OR NOT S (S = exists v of cur, c = cur with v = 1); null
// when the engine gave up. The candidate takes S.
prl_removal_candidate_t* recoding_function(bdd_t* cur, bdd_t* var, array_t* state_vars) {
    array_t* v = single_var(var);
    bdd_t* smoothed = bdd_smooth(cur, v);
    array_free(v);
    bdd_t* cofactor = smoothed ? bdd_cofactor(cur, var) : nullptr;
    bdd_t* onset = cofactor ? bdd_and(cofactor, smoothed, 1, 1) : nullptr;
    bdd_t* upper = cofactor ? bdd_or(cofactor, smoothed, 1, 0) : nullptr;
    bool ok = onset && upper && reduce_support(&onset, &upper, state_vars);
    bdd_t* dcset = ok ? bdd_xor(onset, upper) : nullptr;
    for (bdd_t* f : {cofactor, upper})
        if (f)
            bdd_free(f);
    if (!dcset) {
        for (bdd_t* f : {smoothed, onset})
            if (f)
                bdd_free(f);
        return nullptr;
    }
    var_set_t* support = bdd_get_support(onset);
    prl_removal_candidate_t* candidate = ALLOC(prl_removal_candidate_t, 1);
    candidate->var = bdd_dup(var);
    candidate->onset = onset;
    candidate->dcset = dcset;
    candidate->reachable = smoothed;
    candidate->support_size = var_set_n_elts(support);
    var_set_free(support);
    return candidate;
}

} // namespace

void prl_removal_candidate_free(prl_removal_candidate_t* candidate) {
    bdd_free(candidate->var);
    bdd_free(candidate->onset);
    bdd_free(candidate->dcset);
    bdd_free(candidate->reachable);
    FREE(candidate);
}

void prl_removal_candidates_free(array_t* candidates) {
    for (int i = 0; i < array_length(candidates); i++)
        prl_removal_candidate_free(array_item(prl_removal_candidate_t*, candidates, i));
    array_free(candidates);
}

array_t* prl_find_removal_candidates(bdd_t* reachable, array_t* state_vars, array_t* latch_outputs,
                                     prl_options_t* options) {
    array_t* candidates = array_make(prl_removal_candidate_t*, 0);
    bdd_t* cur = bdd_dup(reachable);
    for (int i = 0; i < array_length(state_vars); i++) {
        bdd_t* var = array_item(bdd_t*, state_vars, i);
        array_t* v = single_var(var);
        bool recodable = is_function_of_others(cur, v);
        array_free(v);
        if (!recodable)
            continue;
        prl_removal_candidate_t* candidate = recoding_function(cur, var, state_vars);
        if (!candidate) {
            bdd_free(cur);
            prl_removal_candidates_free(candidates);
            return nullptr;
        }
        if (candidate->support_size > options->max_fanin) {
            if (options->verbose > 0)
                fprintf(quorerr, "latch support %d too large\n", candidate->support_size);
            prl_removal_candidate_free(candidate);
            continue;
        }
        if (options->verbose > 0) {
            node_t* output = array_item(node_t*, latch_outputs, i);
            fprintf(quorerr, "remove latch [%s] of support %d\n", output ? io_name(output, 0) : "",
                    candidate->support_size);
        }
        array_store_last(prl_removal_candidate_t*, candidates, candidate);
        bdd_free(cur);
        cur = bdd_dup(candidate->reachable);
    }
    bdd_free(cur);
    return candidates;
}

int get_output_distance_rec(st_table_t* table, node_t* node) {
    char* known;
    if (st_lookup(table, (char*)node, &known))
        return (int)(intptr_t)known;
    int farthest = 0;
    for (node_t* fanout : node_fanouts(node)) {
        int distance = get_output_distance_rec(table, fanout);
        if (distance > farthest)
            farthest = distance;
    }
    int distance = (node_type(node) == NODE_PI ? 0 : 1) + farthest;
    st_insert(table, (char*)node, (char*)(intptr_t)distance);
    return distance;
}

int prl_latch_output_distance(node_t* latch_output) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    int farthest = 0;
    for (node_t* fanout : node_fanouts(latch_output)) {
        int distance = get_output_distance_rec(table, fanout);
        if (distance > farthest)
            farthest = distance;
    }
    st_free_table(table);
    return farthest;
}
