// Orders of function sets for products: a memoised search with dominance,
// estimates and a bound, and the greedy order.
#include <algorithm>
#include <cstdint>

#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// The cost that stands for "no order found" and the search's cut-off.
constexpr int ORDER_INFINITY = 536870911;

struct memo_entry_t {
    int best_index; // the next set of the best completion
    int cost;       // the cost of that completion
};

int chosen_hash(const char* key, int modulus) {
    return (int)(var_set_hash((var_set_t*)key) % (unsigned int)modulus);
}

// The union of the chosen sets.
var_set_t* covered_by(set_info_t* info, var_set_t* chosen) {
    var_set_t* covered = var_set_new(info->n_elts);
    for (int k = 0; k < info->n_sets; k++)
        if (var_set_get_elt(chosen, k))
            var_set_or(covered, covered, info->sets[k]);
    return covered;
}

int count_and(var_set_t* a, var_set_t* b, var_set_t* scratch) {
    return var_set_n_elts(var_set_and(scratch, a, b));
}

// The cost of a completion of `chosen` found to the given depth.
int do_find_best_set_order(set_info_t* info, var_set_t* chosen, st_table_t* memo, int depth,
                           int bound) {
    /* step 1: done, cut off, or known; an expired time limit cuts off
       every branch still open, and the order read back completes by index */
    int n_chosen = var_set_n_elts(chosen);
    if (n_chosen == info->n_sets)
        return 0;
    if (bound < 0 || util_time_limit_expired())
        return ORDER_INFINITY;
    char* known;
    if (st_lookup(memo, (const char*)chosen, &known))
        return ((memo_entry_t*)known)->cost;

    /* steps 2 to 4: every candidate whose estimate can still win */
    int remaining = info->n_sets - n_chosen;
    memo_entry_t best = {-1, ORDER_INFINITY};
    for (const set_candidate_t& candidate : set_order_candidates(info, chosen, depth)) {
        if (candidate.estimate >= best.cost)
            continue;
        int here = candidate.n_new * remaining;
        var_set_t* next = var_set_copy(chosen);
        var_set_set_elt(next, candidate.index);
        int rest = do_find_best_set_order(info, next, memo, depth - 1, best.cost - here);
        var_set_free(next);
        if (here + rest < best.cost)
            best = {candidate.index, here + rest};
    }

    /* step 5 */
    memo_entry_t* entry = ALLOC(memo_entry_t, 1);
    *entry = best;
    st_insert(memo, (const char*)var_set_copy(chosen), (char*)entry);
    return best.cost;
}

// The order the memo holds from the empty choice; unchosen sets in index
// order where it ends.
array_t* order_from_memo(set_info_t* info, st_table_t* memo) {
    array_t* order = array_make(int, info->n_sets);
    var_set_t* chosen = var_set_new(info->n_sets);
    char* found;
    while (st_lookup(memo, (const char*)chosen, &found) &&
           ((memo_entry_t*)found)->best_index >= 0) {
        int index = ((memo_entry_t*)found)->best_index;
        array_store_last(int, order, index);
        var_set_set_elt(chosen, index);
    }
    for (int k = 0; k < info->n_sets; k++)
        if (!var_set_get_elt(chosen, k))
            array_store_last(int, order, k);
    var_set_free(chosen);
    return order;
}

void free_memo(st_table_t* memo) {
    st_generator_t* gen = st_init_gen(memo);
    char *key, *entry;
    while (st_gen(gen, &key, &entry)) {
        var_set_free((var_set_t*)key);
        FREE(entry);
    }
    st_free_gen(gen);
    st_free_table(memo);
}

int order_cost(set_info_t* info, array_t* order) {
    var_set_t* covered = var_set_new(info->n_elts);
    int cost = 0;
    for (int k = 0; k < array_length(order); k++) {
        var_set_or(covered, covered, info->sets[array_item(int, order, k)]);
        cost += var_set_n_elts(covered);
    }
    var_set_free(covered);
    return cost;
}

void print_sets(set_info_t* info) {
    for (int k = 0; k < info->n_sets; k++) {
        for (int j = 0; j < info->n_elts; j++)
            printf("%d%s", var_set_get_elt(info->sets[k], j), j + 1 < info->n_elts ? " " : "");
        printf("\n");
    }
}

} // namespace

std::vector<set_candidate_t> set_order_candidates(set_info_t* info, var_set_t* chosen, int depth) {
    /* step 1: what the chosen sets cover, and what each other set adds */
    var_set_t* covered = covered_by(info, chosen);
    var_set_t* uncovered = var_set_not(var_set_new(info->n_elts), covered);
    var_set_t* scratch = var_set_new(info->n_elts);
    int remaining = info->n_sets - var_set_n_elts(chosen);
    std::vector<int> unchosen;
    for (int k = 0; k < info->n_sets; k++)
        if (!var_set_get_elt(chosen, k))
            unchosen.push_back(k);
    std::vector<set_candidate_t> candidates;

    if (depth < 1) {
        /* step 2: the greedy choice */
        for (int k : unchosen) {
            int n_new = count_and(info->sets[k], uncovered, scratch);
            if (candidates.empty() || n_new < candidates[0].n_new)
                candidates.assign(1, {k, 0, n_new});
        }
    } else {
        /* step 3: the sets no other dominates */
        std::vector<var_set_t*> fresh(info->n_sets, nullptr);
        for (int k : unchosen)
            fresh[k] = var_set_and(var_set_new(info->n_elts), info->sets[k], uncovered);
        for (int s : unchosen) {
            int n_new = var_set_n_elts(fresh[s]);
            bool dominated = false;
            for (int t : unchosen) {
                if (t == s || dominated)
                    continue;
                int n_t = var_set_n_elts(fresh[t]);
                bool inside = count_and(fresh[t], fresh[s], scratch) == n_t;
                dominated = inside && (n_t < n_new || t < s);
            }
            if (!dominated)
                candidates.push_back({s, 0, n_new});
        }

        /* step 4: by new elements, with what the others would still add */
        if (candidates.size() > 1) {
            std::stable_sort(candidates.begin(), candidates.end(),
                             [](const set_candidate_t& a, const set_candidate_t& b) {
                                 return a.n_new < b.n_new;
                             });
            var_set_t* others = var_set_new(info->n_elts);
            var_set_t* outside = var_set_new(info->n_elts);
            for (set_candidate_t& candidate : candidates) {
                var_set_clear(others);
                for (int t : unchosen)
                    if (t != candidate.index)
                        var_set_or(others, others, fresh[t]);
                var_set_not(outside, info->sets[candidate.index]);
                candidate.estimate =
                    remaining * candidate.n_new + count_and(others, outside, scratch);
            }
            var_set_free(others);
            var_set_free(outside);
        }
        for (int k : unchosen)
            var_set_free(fresh[k]);
    }

    var_set_free(covered);
    var_set_free(uncovered);
    var_set_free(scratch);
    return candidates;
}

array_t* find_set_order(set_info_t* info, int depth, int verbose) {
    /* step 1 */
    if (verbose > 3)
        print_sets(info);

    /* step 2: the greedy pass, or the search and its order */
    array_t* order;
    int cost;
    if (depth < 0) {
        order = find_greedy_set_order(info);
        cost = order_cost(info, order);
    } else {
        st_table_t* memo = st_init_table(var_set_cmp, chosen_hash);
        var_set_t* none = var_set_new(info->n_sets);
        cost = do_find_best_set_order(info, none, memo, depth, ORDER_INFINITY);
        var_set_free(none);
        order = order_from_memo(info, memo);
        free_memo(memo);
    }

    /* step 3 */
    if (verbose > 1)
        printf("ordering cost is: %d\n", cost);
    if (verbose > 2) {
        for (int k = 0; k < array_length(order); k++)
            printf("%d ", array_item(int, order, k));
        printf("\n");
    }
    fflush(stdout);
    return order;
}

array_t* find_best_set_order(set_info_t* info, verif_options_t* options) {
    return find_set_order(info, options->ordering_depth, options->verbose);
}

array_t* find_greedy_set_order(set_info_t* info) {
    array_t* order = array_make(int, info->n_sets);
    var_set_t* chosen = var_set_new(info->n_sets);
    for (int step = 0; step < info->n_sets && !util_time_limit_expired(); step++) {
        set_candidate_t next = set_order_candidates(info, chosen, 0)[0];
        array_store_last(int, order, next.index);
        var_set_set_elt(chosen, next.index);
    }
    /* after an expired time limit the rest in index order */
    for (int k = 0; k < info->n_sets; k++)
        if (!var_set_get_elt(chosen, k))
            array_store_last(int, order, k);
    var_set_free(chosen);
    return order;
}
