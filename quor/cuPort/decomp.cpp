// Decompositions of functions into two conjuncts (type 0) or disjuncts
// (type 1) by the engine's methods, handed out as a vector of handles.
#include "cuPort/cuPort_internal.h"
#include "util/util.h"

namespace {

typedef int (*decomposition_t)(dd_manager_t*, dd_edge_t, dd_edge_t*);

// The components of the method of the type asked for, wrapped in handles in
// a new vector; their number, 0 for another type or when the engine fails.
int decompose(bdd_t* f, int type, decomposition_t conjunctive, decomposition_t disjunctive,
              bdd_t*** components) {
    if (type != 0 && type != 1)
        return 0;
    dd_edge_t parts[2];
    int count = (type == 0 ? conjunctive : disjunctive)(f->mgr, bdd_edge(f), parts);
    if (count == 0)
        return 0;
    *components = ALLOC(bdd_t*, count);
    for (int i = 0; i < count; i++)
        (*components)[i] = bdd_handle(f->mgr, parts[i]);
    return count;
}

} // namespace

int bdd_gen_decomp(bdd_t* f, int partition_type, bdd_t*** components) {
    return decompose(f, partition_type, dd_gen_conj_decomp, dd_gen_disj_decomp, components);
}

int bdd_var_decomp(bdd_t* f, int partition_type, bdd_t*** components) {
    return decompose(f, partition_type, dd_var_conj_decomp, dd_var_disj_decomp, components);
}

int bdd_approx_decomp(bdd_t* f, int partition_type, bdd_t*** components) {
    return decompose(f, partition_type, dd_approx_conj_decomp, dd_approx_disj_decomp, components);
}

int bdd_iter_decomp(bdd_t* f, int partition_type, bdd_t*** components) {
    return decompose(f, partition_type, dd_iter_conj_decomp, dd_iter_disj_decomp, components);
}
