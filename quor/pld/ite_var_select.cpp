// The splitting variable of the ITE construction: the most binate fanin,
// a weight preferring binate fanins with binate cofactors on larger covers,
// or the cheapest of trial splits.
#include <cstdlib>

#include "pld/ite_internal.h"
#include "util/util.h"

namespace {

// Picks the fanin on which an ITE construction splits a cover, by one of two routes.
// node_most_binate_variable_new judges fanins by literal counts and by the binate fanins of their
// cofactors, and may hand back a finished ITE instead of a variable. ite_minimum_cost_variable
// costs trial ITEs built from the cofactors and keeps the cheapest fanin, changing the caller's
// options while it runs. A null result means that no splitting variable was chosen.
const int INFINITY_COST = 1 << 30;

// The ITE of a part costed: its block count (its record keeps the ITE).
int part_cost(node_t* part, act_map_options_t* options) {
    act_ite_intermediate_new_make_ite(part, options);
    if (!ite_record_of(part)->ite)
        return 0;
    return act_ite_map_and_record(part);
}

} // namespace

node_t* node_most_binate_variable(node_t* node) {
    int n = node_num_fanin(node);
    if (n == 0)
        return nullptr;
    int* counts = node_literal_count(node);
    int cubes = node_num_cube(node);
    int best_sum = -1, best_difference = -1, best = -1;
    for (int j = 0; j < n; j++) {
        int pos = counts[2 * j], neg = counts[2 * j + 1];
        int s = pos + neg, d = abs(pos - neg);
        if (s > best_sum) {
            best = j;
            best_sum = s;
            best_difference = d;
        } else if (s == best_sum) {
            // A difference equal to the cube count means the fanin is in every cube in one phase.
            // With 4 cubes, counts 3/1 give sum 4 and difference 2; a later 2/2 wins the tie with
            // difference 0; a later 4/0 then takes over, and only another such fanin can replace
            // it, as no sum exceeds 4.
            if (d == cubes) {
                best = j;
                best_difference = cubes;
            } else if (best_difference == cubes) {
                /* a fanin in every cube in one phase keeps the choice */
            } else if (d < best_difference) {
                best = j;
                best_difference = d;
            }
        }
    }
    FREE(counts);
    return node_get_fanin(node, best);
}

// Writes *ite_out only on the factored form path, where it returns null. A node without fanins
// also returns null but leaves *ite_out untouched, so the caller should set it beforehand to tell
// the two apart.
node_t* node_most_binate_variable_new(node_t* node, act_map_options_t* options,
                                      ite_vertex_t** ite_out) {
    int n = node_num_fanin(node);
    if (n == 0)
        return nullptr;
    int* counts = node_literal_count(node);
    bool binate = false;
    for (int j = 0; j < n; j++)
        binate = binate || (counts[2 * j] > 0 && counts[2 * j + 1] > 0);
    node_t* chosen = nullptr;
    if (binate) {
        /* small covers by the most binate rule, larger ones by weight */
        if (node_num_literal(node) < options->var_select_lit_count) {
            chosen = node_most_binate_variable(node);
        } else {
            int best_weight = -1;
            for (int j = 0; j < n; j++) {
                int weight = ite_assign_var_weight(node, node_get_fanin(node, j), j, counts);
                if (weight > best_weight) {
                    best_weight = weight;
                    chosen = node_get_fanin(node, j);
                }
            }
        }
    } else if (USE_FAC_WHEN_UNATE) {
        *ite_out = act_ite_create_from_factored_form(node, options);
    } else {
        /* the most literals; a later negative fanin wins a tie */
        int best_sum = -1;
        for (int j = 0; j < n; j++) {
            int sum = counts[2 * j] + counts[2 * j + 1];
            // With counts 2/0, 0/2, 2/0 the second fanin is chosen: it ties at 2 without positive
            // literals, while the third ties but has some.
            if (sum > best_sum || (sum == best_sum && counts[2 * j] == 0)) {
                best_sum = sum;
                chosen = node_get_fanin(node, j);
            }
        }
    }
    FREE(counts);
    return chosen;
}

// For counts 2/1 and cofactors with 1, 0 and 2 binate fanins, the weight is ACT_ITE_ALPHA + 3 + 3
// * ACT_ITE_GAMMA.
int ite_assign_var_weight(node_t* node, node_t* x, int j, int* counts) {
    int pos = counts[2 * j], neg = counts[2 * j + 1];
    int binate = pos > 0 && neg > 0;
    node_t *f1, *f0, *fd;
    node_algebraic_cofactor(node, x, &f1, &f0, &fd);
    int weight = ACT_ITE_ALPHA * binate + (pos + neg) +
                 ACT_ITE_GAMMA * (node_num_binate_variables(f1) + node_num_binate_variables(f0) +
                                  node_num_binate_variables(fd));
    node_free(f1);
    node_free(f0);
    node_free(fd);
    return weight;
}

// Stops costing parts once the sum reaches bound, so a result of bound or more may be partial and
// serves only to reject x. With bound 5, fd costing 2 and f1 costing 4, it returns 6 without
// costing f0.
int ite_assign_var_cost(node_t* node, node_t* x, act_map_options_t* options, int bound) {
    node_t *f1, *f0, *fd;
    node_algebraic_cofactor(node, x, &f1, &f0, &fd);
    int cost = 0;
    if (node_function(fd) != FUNC_ZERO)
        cost = part_cost(fd, options);
    if (cost < bound)
        cost += part_cost(f1, options);
    if (cost < bound)
        cost += part_cost(f0, options);
    for (node_t* part : {f1, f0, fd}) {
        act_free_ite_node(part);
        node_free(part);
    }
    return cost;
}

node_t* ite_minimum_cost_variable(node_t* node, act_map_options_t* options) {
    /* the trials split by the most binate rule, without improvement */
    int break_network = options->break_network, num_iteration = options->num_iteration;
    int map_method = options->map_method, var_select = options->var_select_lit_count;
    int last_gasp = options->last_gasp;
    // The options are changed in place because the trials receive the same struct; any exit added
    // before the restoring lines would leave the caller with trial settings.
    options->break_network = options->num_iteration = 0;
    options->map_method = 1;
    // No literal count is below 0, so node_most_binate_variable_new takes the weight branch for
    // binate covers under this setting.
    options->var_select_lit_count = 0;
    options->last_gasp = 0;

    /* the cheapest trial, the earlier fanin on a tie */
    int best = INFINITY_COST;
    node_t* chosen = nullptr;
    for (int j = 0; j < node_num_fanin(node); j++) {
        node_t* x = node_get_fanin(node, j);
        int cost = ite_assign_var_cost(node, x, options, best);
        if (cost < best) {
            best = cost;
            chosen = x;
        }
    }
    options->break_network = break_network;
    options->num_iteration = num_iteration;
    options->map_method = map_method;
    options->var_select_lit_count = var_select;
    options->last_gasp = last_gasp;
    return chosen;
}

node_t* ite_get_minimum_cost_variable(node_t* node, act_map_options_t* options) {
    return ite_minimum_cost_variable(node, options);
}

int node_num_binate_variables(node_t* node) {
    int count = 0;
    for (int i = 0; i < node_num_fanin(node); i++)
        count += node_input_phase(node, node_get_fanin(node, i)) == PHASE_BINATE;
    return count;
}

int node_compute_binateness(node_t* node) { return node_num_binate_variables(node); }

// A node without fanins counts as unate.
int node_is_unate(node_t* node) { return node_num_binate_variables(node) == 0; }
