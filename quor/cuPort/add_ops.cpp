// ADD operations on raw nodes: the engine's ADDs, with the interface's
// operators for apply and the terminal accessors.
#include "cuPort/cuPort_internal.h"

namespace {

// Forwards the node-level ADD interface to the engine: E turns operand words into edges, the
// engine computes, and N turns the resulting edge back into a node word. Operators are adapted
// both ways, since run_engine_operator lets interface callers use the engine's operators while
// client_operator lets the engine call a client's function, and apply chooses between them.
// Vectors of nodes are first converted into local vectors of edges or indices that last until the
// engine call returns. The wrappers take no references of their own, so the reference on a result
// passes straight to the caller.
inline dd_edge_t E(bdd_node_t* node) { return bdd_node_edge(node); }
inline bdd_node_t* N(dd_edge_t edge) { return bdd_edge_node(edge); }

// Runs an engine operator on interface operands, giving back the operands
// as the operator left them.
bdd_node_t* run_engine_operator(dd_add_operator_t op, bdd_manager_t* mgr, bdd_node_t** f,
                                bdd_node_t** g) {
    // The operator gets the addresses of local edges because it may exchange its operands. Both
    // are written back after the call, so if the operator swaps them, the caller's *f and *g come
    // back swapped too.
    dd_edge_t a = E(*f), b = E(*g);
    dd_edge_t r = op(mgr, &a, &b, nullptr);
    *f = N(a);
    *g = N(b);
    return N(r);
}

// A caller's operator as an engine operator: the context is the caller's
// function.
dd_edge_t client_operator(dd_manager_t* mgr, dd_edge_t* f, dd_edge_t* g, const void* context) {
    // The context is the function pointer itself, not the address of a variable holding one. This
    // cast must name the same function type that apply started from, or the call below would go
    // through a wrong signature.
    bdd_add_operator_t op = reinterpret_cast<bdd_add_operator_t>(const_cast<void*>(context));
    // The client works on node copies of the two edges. Copying them back before returning lets
    // the engine see the operand order that the client's operator left.
    bdd_node_t *a = N(*f), *b = N(*g);
    bdd_node_t* r = op(mgr, &a, &b);
    *f = E(a);
    *g = E(b);
    return E(r);
}

// Both public apply entry points end here. The operator is only compared by address or passed on;
// it is first called from within the engine's apply.
bdd_node_t* apply(bdd_manager_t* mgr, bdd_add_operator_t op, bdd_node_t* f, bdd_node_t* g) {
    /* the interface's own operators run as the engine's */
    const struct {
        bdd_add_operator_t op;
        dd_add_operator_t engine;
    } known[] = {{bdd_add_plus, dd_add_plus},
                 {bdd_add_minus, dd_add_minus},
                 {bdd_add_times, dd_add_times},
                 {bdd_add_divide, dd_add_divide},
                 {bdd_add_xnor, dd_add_xnor}};
    // The match is by function address, so bdd_add_plus runs as dd_add_plus directly and avoids
    // converting the operands to nodes and back at each step. A client function that merely calls
    // bdd_add_plus has another address and takes the general path below. An interface operator
    // added later needs a row in the table to get the direct path.
    for (const auto& k : known)
        if (k.op == op)
            return N(dd_add_apply(mgr, k.engine, nullptr, E(f), E(g)));
    // The engine sees client_operator for every client function, so the context is the one thing
    // that tells two client operators apart. It must therefore be the operator's own address.
    return N(dd_add_apply(mgr, client_operator, reinterpret_cast<void*>(op), E(f), E(g)));
}

} // namespace

bdd_node_t* bdd_add_apply(bdd_manager_t* mgr, bdd_add_operator_t op, bdd_node_t* f, bdd_node_t* g) {
    return apply(mgr, op, f, g);
}
// There is no separate recursive step: a client operator that calls this gets a complete apply,
// the same as from bdd_add_apply.
bdd_node_t* bdd_add_apply_recur(bdd_manager_t* mgr, bdd_add_operator_t op, bdd_node_t* f,
                                bdd_node_t* g) {
    return apply(mgr, op, f, g);
}
// Serves both as a function to call directly and as a key that apply recognises by address. The
// same holds for the four operators that follow.
bdd_node_t* bdd_add_plus(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g) {
    return run_engine_operator(dd_add_plus, mgr, f, g);
}
bdd_node_t* bdd_add_minus(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g) {
    return run_engine_operator(dd_add_minus, mgr, f, g);
}
bdd_node_t* bdd_add_times(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g) {
    return run_engine_operator(dd_add_times, mgr, f, g);
}
bdd_node_t* bdd_add_divide(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g) {
    return run_engine_operator(dd_add_divide, mgr, f, g);
}
bdd_node_t* bdd_add_xnor(bdd_manager_t* mgr, bdd_node_t** f, bdd_node_t** g) {
    return run_engine_operator(dd_add_xnor, mgr, f, g);
}

bdd_node_t* bdd_bdd_to_add(bdd_manager_t* mgr, bdd_node_t* f) {
    return N(dd_bdd_to_add(mgr, E(f)));
}
bdd_node_t* bdd_add_ite(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g, bdd_node_t* h) {
    return N(dd_add_ite(mgr, E(f), E(g), E(h)));
}
bdd_node_t* bdd_add_cmpl(bdd_manager_t* mgr, bdd_node_t* f) { return N(dd_add_cmpl(mgr, E(f))); }
bdd_node_t* bdd_add_const(bdd_manager_t* mgr, double c) { return N(dd_add_const(mgr, c)); }
bdd_node_t* bdd_add_ith_var(bdd_manager_t* mgr, int i) {
    // Called for its side effect: it makes the missing variables up to i, so that the engine finds
    // variable i below. NULL means the engine could not provide the variable, and no ADD is
    // attempted.
    bdd_t* var = bdd_var_with_index(mgr, i);
    if (!var)
        return nullptr;
    // Only the variable's existence was wanted. The manager keeps the variable itself, so the
    // temporary handle can go before the ADD is built.
    bdd_free(var);
    return N(dd_add_ith_var(mgr, i));
}
bdd_node_t* bdd_add_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g, int v) {
    return N(dd_add_compose(mgr, E(f), E(g), v));
}
bdd_node_t* bdd_add_vector_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** vector) {
    // The length comes from the manager, not from f's support: with 5 variables the caller must
    // supply 5 entries, entry i standing for variable i, even if f depends on only one of them.
    std::vector<dd_edge_t> functions = bdd_edges_of_nodes(vector, dd_var_count(mgr));
    return N(dd_add_vector_compose(mgr, E(f), functions.data()));
}
bdd_node_t* bdd_add_general_vector_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** on,
                                           bdd_node_t** off) {
    // Both vectors need one entry per manager variable, as in bdd_add_vector_compose.
    std::vector<dd_edge_t> on_edges = bdd_edges_of_nodes(on, dd_var_count(mgr));
    std::vector<dd_edge_t> off_edges = bdd_edges_of_nodes(off, dd_var_count(mgr));
    return N(dd_add_general_vector_compose(mgr, E(f), on_edges.data(), off_edges.data()));
}
bdd_node_t* bdd_add_nonsim_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** vector) {
    std::vector<dd_edge_t> functions = bdd_edges_of_nodes(vector, dd_var_count(mgr));
    return N(dd_add_nonsim_compose(mgr, E(f), functions.data()));
}
// The permutation already holds plain indices, so it goes to the engine as given, without the
// conversion that node vectors need.
bdd_node_t* bdd_add_permute(bdd_manager_t* mgr, bdd_node_t* f, int* permutation) {
    return N(dd_add_permute(mgr, E(f), permutation));
}
bdd_node_t* bdd_add_swap_variables(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** x,
                                   bdd_node_t** y, int n) {
    // The engine names variables by index while callers pass variable nodes. With n = 2, x holding
    // variables 0 and 2 and y holding 1 and 3, xs is {0, 2} and ys is {1, 3}; position i of one
    // pairs with position i of the other.
    std::vector<int> xs = bdd_indices_of_nodes(mgr, x, n), ys = bdd_indices_of_nodes(mgr, y, n);
    return N(dd_add_swap_variables(mgr, E(f), xs.data(), ys.data(), n));
}
bdd_node_t* bdd_add_exist_abstract(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* cube) {
    return N(dd_add_exist_abstract(mgr, E(f), E(cube)));
}
bdd_node_t* bdd_add_find_max(bdd_manager_t* mgr, bdd_node_t* f) {
    return N(dd_add_find_max(mgr, E(f)));
}
bdd_node_t* bdd_add_residue(bdd_manager_t* mgr, int n, int m, int options, int top) {
    return N(dd_add_residue(mgr, n, m, options, top));
}
bdd_node_t* bdd_add_hamming(bdd_manager_t* mgr, bdd_node_t** x, bdd_node_t** y, int n) {
    std::vector<int> xs = bdd_indices_of_nodes(mgr, x, n), ys = bdd_indices_of_nodes(mgr, y, n);
    return N(dd_add_hamming(mgr, xs.data(), ys.data(), n));
}
bdd_node_t* bdd_add_matrix_multiply(bdd_manager_t* mgr, bdd_node_t* A, bdd_node_t* B,
                                    bdd_node_t** z, int nz) {
    std::vector<int> zs = bdd_indices_of_nodes(mgr, z, nz);
    return N(dd_add_matrix_multiply(mgr, E(A), E(B), zs.data(), nz));
}
bdd_node_t* bdd_add_compute_cube(bdd_manager_t* mgr, bdd_node_t** vars, int* phase, int n) {
    // phase is passed through untouched, so the indices must stay in the order of vars for
    // phase[i] to apply to vars[i].
    std::vector<int> indices = bdd_indices_of_nodes(mgr, vars, n);
    return N(dd_add_compute_cube(mgr, indices.data(), phase, n));
}
bdd_node_t* bdd_add_bdd_threshold(bdd_manager_t* mgr, bdd_node_t* f, double value) {
    return N(dd_add_bdd_threshold(mgr, E(f), value));
}
bdd_node_t* bdd_add_bdd_strict_threshold(bdd_manager_t* mgr, bdd_node_t* f, double value) {
    return N(dd_add_bdd_strict_threshold(mgr, E(f), value));
}
// The last parameter cannot be called N as in the header: it would hide the helper N that the body
// uses to convert the result.
bdd_node_t* bdd_add_roundoff(bdd_manager_t* mgr, bdd_node_t* f, int N_places) {
    return N(dd_add_roundoff(mgr, E(f), N_places));
}
int bdd_equal_sup_norm(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g, double tolerance, int pr) {
    return dd_equal_sup_norm(mgr, E(f), E(g), tolerance, pr);
}
bdd_node_t* bdd_read_plus_infinity(bdd_manager_t* mgr) { return N(dd_add_plus_infinity(mgr)); }
// This is the ADD terminal 0.0, a different node from the BDD constant that bdd_read_logic_zero
// gives.
bdd_node_t* bdd_read_zero(bdd_manager_t* mgr) { return N(dd_add_zero(mgr)); }
void bdd_set_background(bdd_manager_t* mgr, bdd_node_t* bg) { dd_add_set_background(mgr, E(bg)); }
bdd_node_t* bdd_read_background(bdd_manager_t* mgr) { return N(dd_add_background(mgr)); }
double bdd_add_value(bdd_manager_t* mgr, bdd_node_t* f) { return dd_add_value(mgr, E(f)); }
// A fixed constant, the same for every manager; mgr is not consulted.
double bdd_read_epsilon(bdd_manager_t* mgr) { return DD_ADD_EPSILON; }
