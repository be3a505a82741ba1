// Searching input pairings by a matrix of per-pair gains: the gains, the
// greedy and the exhaustive search over it, and the pairing of a PLA by the
// best one found.
#include <climits>
#include <cstdio>
#include <initializer_list>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// State of the exhaustive search: the gains, and the best pairing so far.
int** cost_array = nullptr;
int best_cost = 0;
pla_pairing_t* best_pair = nullptr;

// A zeroed n x n matrix in one block (the row array's first entry holds it).
int** new_matrix(int n) {
    int** rows = ALLOC(int*, n > 0 ? n : 1);
    int* entries = ALLOC(int, (long)n* n);
    for (long k = 0; k < (long)n * n; k++)
        entries[k] = 0;
    rows[0] = entries;
    for (int i = 1; i < n; i++)
        rows[i] = entries + (long)i * n;
    return rows;
}

// Cubes saved by merging the cubes of F equal outside inputs i and j.
int merge_gain(const set_family_t* F, int i, int j) {
    set_t mask = new_cube();
    for (int part : {2 * i, 2 * i + 1, 2 * j, 2 * j + 1})
        set_insert(mask, part);
    set_family_t* merged = dist_merge(sf_save(F), mask);
    int gain = F->count - merged->count;
    sf_free(merged);
    free_cube(mask);
    return gain;
}

// Cubes saved by minimising the PLA with inputs i and j paired; the PLA and
// its space are left as they were.
int minimised_gain(PLA_t* PLA, int strategy, int i, int j) {
    set_family_t *F = PLA->on_set, *D = PLA->dc_set, *R = PLA->off_set;
    cube_layout_t layout = save_layout();
    PLA->on_set = sf_save(F);
    PLA->dc_set = sf_save(D);
    PLA->off_set = sf_save(R);
    PLA->pairing->first_vars[0] = i + 1;
    PLA->pairing->second_vars[0] = j + 1;
    PLA->pairing->pair_count = 1;
    set_pair1(PLA, 0);

    if (strategy == 1) {
        PLA->on_set = reduce(PLA->on_set, PLA->dc_set);
        PLA->on_set = expand(PLA->on_set, PLA->off_set, 0);
        PLA->on_set = irredundant(PLA->on_set, PLA->dc_set);
    } else if (strategy == 2) {
        PLA->on_set = espresso(PLA->on_set, PLA->dc_set, PLA->off_set);
    } else {
        set_family_t* minimum = minimize_exact(PLA->on_set, PLA->dc_set, PLA->off_set, 1);
        sf_free(PLA->on_set);
        PLA->on_set = minimum;
    }
    int gain = F->count - PLA->on_set->count;

    restore_layout(&layout);
    PLA_set_covers(PLA, F, D, R);
    return gain;
}

} // namespace

int** find_pairing_cost(PLA_t* PLA, int strategy) {
    int n = cube.num_binary_vars;
    int** cost = new_matrix(n);
    pair_free(PLA->pairing);
    PLA->pairing = pair_new(1);
    for (int i = 0; i < n - 1; i++)
        for (int j = i + 1; j < n; j++) {
            if (strategy == 0)
                cost[i][j] = merge_gain(PLA->on_set, i, j);
            else if (strategy >= 1 && strategy <= 3)
                cost[i][j] = minimised_gain(PLA, strategy, i, j);
        }
    pair_free(PLA->pairing);
    PLA->pairing = nullptr;
    return cost;
}

void free_pairing_cost(int** cost) {
    FREE(cost[0]);
    FREE(cost);
}

int greedy_best_cost(int** cost, pla_pairing_t** pairing_out) {
    int n = cube.num_binary_vars;
    pla_pairing_t* pairing = pair_new(n);
    int* candidate = ALLOC(int, n);
    for (int v = 0; v < n; v++)
        candidate[v] = 1;
    int total = 0;
    for (int left = n; left >= 2; left -= 2) {
        /* the candidate pair of the largest gain, the first among equals */
        int best_i = -1, best_j = -1;
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n && candidate[i]; j++)
                if (candidate[j] && (best_i == -1 || cost[i][j] > cost[best_i][best_j])) {
                    best_i = i;
                    best_j = j;
                }
        pairing->first_vars[pairing->pair_count] = best_i + 1;
        pairing->second_vars[pairing->pair_count] = best_j + 1;
        pairing->pair_count++;
        candidate[best_i] = candidate[best_j] = 0;
        total += cost[best_i][best_j];
    }
    FREE(candidate);
    *pairing_out = pairing;
    return total;
}

void generate_all_pairs(pla_pairing_t* pairing, int n, const unsigned int* candidates,
                        void (*action)(pla_pairing_t*)) {
    int count = set_ord(candidates);
    if (count < 2) {
        action(pairing);
        return;
    }
    pla_pairing_t* pairs = pair_save(pairing, n);
    set_t left = set_save(candidates);

    /* the first candidate with each later one */
    int i = 0;
    while (!is_in_set(left, i))
        i++;
    set_remove(left, i);
    for (int j = i + 1; j < n; j++) {
        if (!is_in_set(left, j))
            continue;
        set_remove(left, j);
        pairs->first_vars[pairs->pair_count] = i + 1;
        pairs->second_vars[pairs->pair_count] = j + 1;
        pairs->pair_count++;
        generate_all_pairs(pairs, n, left, action);
        pairs->pair_count--;
        set_insert(left, j);
    }

    /* with an odd count, the first candidate may also stay unpaired */
    if (count % 2 == 1)
        generate_all_pairs(pairs, n, left, action);
    pair_free(pairs);
    set_free(left);
}

void find_best_cost(pla_pairing_t* pairing) {
    int total = 0;
    for (int k = 0; k < pairing->pair_count; k++)
        total += cost_array[pairing->first_vars[k] - 1][pairing->second_vars[k] - 1];
    if (total > best_cost) {
        best_cost = total;
        pair_free(best_pair);
        best_pair = pair_save(pairing, pairing->pair_count);
    }
    if ((debug & MINCOV_DEBUG) && trace) {
        printf("cost is %d ", total);
        print_pair(pairing);
    }
}

pla_pairing_t* pair_best_cost(int** cost) {
    int n = cube.num_binary_vars;
    best_cost = INT_MIN;
    best_pair = nullptr;
    cost_array = cost;
    pla_pairing_t* none = pair_new(n);
    set_t candidates = set_fill(set_new(n), n);
    generate_all_pairs(none, n, candidates, find_best_cost);
    pair_free(none);
    set_free(candidates);
    cost_array = nullptr;
    pla_pairing_t* best = best_pair;
    best_pair = nullptr;
    return best;
}

void find_optimal_pairing(PLA_t* PLA, int strategy) {
    int n = cube.num_binary_vars;
    int** cost = find_pairing_cost(PLA, strategy);

    /* the gains, under summary */
    if (summary) {
        printf("    ");
        for (int i = 0; i < n; i++)
            printf("%3d ", i + 1);
        printf("\n");
        for (int i = 0; i < n; i++) {
            printf("%3d ", i + 1);
            for (int j = 0; j < n; j++)
                printf("%3d ", cost[i][j]);
            printf("\n");
        }
    }

    /* every pairing for few inputs, a greedy one for more */
    if (n < 15)
        PLA->pairing = pair_best_cost(cost);
    else
        greedy_best_cost(cost, &PLA->pairing);
    printf("# ");
    print_pair(PLA->pairing);
    free_pairing_cost(cost);

    /* the PLA paired and minimised */
    set_pair1(PLA, 1);
    int start = util_cpu_time();
    PLA->on_set = espresso(PLA->on_set, PLA->dc_set, PLA->off_set);
    if (summary)
        print_trace(PLA->on_set, "ESPRESSO  ", util_cpu_time() - start);
}
