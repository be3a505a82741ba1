// Node-level operations: the engine's operations on raw nodes, for clients
// that work below handles.
#include "cuPort/cuPort_internal.h"

namespace {

// A node pointer at this interface holds an edge word, complement mark included, and is not an
// address to follow. These two conversions change the type alone and move no reference.
inline dd_edge_t E(bdd_node_t* node) { return bdd_node_edge(node); }
inline bdd_node_t* N(dd_edge_t edge) { return bdd_edge_node(edge); }

// The variable indices of n variable nodes.
std::vector<int> vector_indices(bdd_manager_t* mgr, bdd_node_t** vars, int n) {
    return bdd_indices_of_nodes(mgr, vars, n);
}

} // namespace

// The result arrives with a reference already taken, which the client gives back with
// bdd_recursive_deref; a further bdd_ref would need a release of its own. The operands keep
// theirs. A result of no edge turns into NULL.
bdd_node_t* bdd_bdd_and(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_and(mgr, E(f), E(g)));
}
bdd_node_t* bdd_bdd_or(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_or(mgr, E(f), E(g)));
}
bdd_node_t* bdd_bdd_xor(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_xor(mgr, E(f), E(g)));
}
bdd_node_t* bdd_bdd_xnor(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_xnor(mgr, E(f), E(g)));
}
bdd_node_t* bdd_bdd_ite(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g, bdd_node_t* h) {
    return N(dd_ite(mgr, E(f), E(g), E(h)));
}
bdd_node_t* bdd_bdd_and_abstract(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g,
                                 bdd_node_t* cube) {
    return N(dd_and_exist(mgr, E(f), E(g), E(cube)));
}
bdd_node_t* bdd_bdd_exist_abstract(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* cube) {
    return N(dd_exist(mgr, E(f), E(cube)));
}
bdd_node_t* bdd_bdd_univ_abstract(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* cube) {
    return N(dd_forall(mgr, E(f), E(cube)));
}
bdd_node_t* bdd_bdd_constrain(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* c) {
    return N(dd_constrain(mgr, E(f), E(c)));
}
bdd_node_t* bdd_bdd_restrict(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* c) {
    return N(dd_restrict(mgr, E(f), E(c)));
}
bdd_node_t* bdd_bdd_cofactor(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* cube) {
    return N(dd_cofactor(mgr, E(f), E(cube)));
}
bdd_node_t* bdd_bdd_permute(bdd_manager_t* mgr, bdd_node_t* f, int* permutation) {
    return N(dd_permute(mgr, E(f), permutation));
}
bdd_node_t* bdd_bdd_swap_variables(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** x,
                                   bdd_node_t** y, int n) {
    // The two lists are paired by position, so both must hold n variable nodes.
    std::vector<int> xs = vector_indices(mgr, x, n), ys = vector_indices(mgr, y, n);
    return N(dd_swap_variables(mgr, E(f), xs.data(), ys.data(), n));
}
bdd_node_t* bdd_bdd_vector_compose(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** vector) {
    // The vector is read for as many entries as the manager has variables, so it must cover them
    // all, including those f does not depend on.
    std::vector<dd_edge_t> functions = bdd_edges_of_nodes(vector, dd_var_count(mgr));
    return N(dd_vector_compose(mgr, E(f), functions.data()));
}
bdd_node_t* bdd_bdd_compute_cube(bdd_manager_t* mgr, bdd_node_t** vars, int* phase, int n) {
    dd_edge_t cube = DD_ONE;
    // The product grows from the last literal to the first. When vars follow the variable order,
    // each step then just adds a node on top of the cube. Phases 1 and 0 give not v1 first and
    // then v0 and not v1; a NULL phase takes all variables as they are. With n at 0 the result is
    // the constant one.
    for (int i = n - 1; i >= 0 && cube; i--) {
        dd_edge_t literal = !phase || phase[i] ? E(vars[i]) : dd_not(E(vars[i]));
        dd_edge_t next = dd_and(mgr, literal, cube);
        // The previous cube is released even when dd_and failed; the loop then ends and NULL is
        // returned without a leftover reference.
        dd_deref(mgr, cube);
        cube = next;
    }
    return N(cube);
}
bdd_node_t* bdd_indices_to_cube(bdd_manager_t* mgr, int* indices, int n) {
    // This pass makes the variables exist, since dd_cube is given nothing but indices. The
    // reference from each lookup is dropped at once, and the variable stays in the manager without
    // it.
    for (int i = 0; i < n; i++) {
        bdd_node_t* var = bdd_bdd_ith_var(mgr, indices[i]);
        if (!var)
            return nullptr;
        dd_deref(mgr, E(var));
    }
    return N(dd_cube(mgr, indices, n));
}
int bdd_bdd_pick_one_cube(bdd_manager_t* mgr, bdd_node_t* f, char* string) {
    return dd_pick_one_cube(mgr, E(f), string);
}
bdd_node_t* bdd_bdd_pick_one_minterm(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t** vars, int n) {
    std::vector<int> indices = vector_indices(mgr, vars, n);
    return N(dd_pick_one_minterm(mgr, E(f), indices.data(), n));
}
bdd_node_t* bdd_bdd_cprojection(bdd_manager_t* mgr, bdd_node_t* R, bdd_node_t* Y) {
    return N(dd_cprojection(mgr, E(R), E(Y)));
}
bdd_node_t* bdd_bdd_boolean_diff(bdd_manager_t* mgr, bdd_node_t* f, int x) {
    return N(dd_boolean_diff(mgr, E(f), x));
}
int bdd_bdd_leq(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return dd_leq(mgr, E(f), E(g));
}
bdd_node_t* bdd_bdd_support(bdd_manager_t* mgr, bdd_node_t* f) {
    return N(dd_support_cube(mgr, E(f)));
}
int bdd_bdd_support_size(bdd_manager_t* mgr, bdd_node_t* f) {
    std::vector<char> in_support(dd_var_count(mgr));
    // The size is dd_support's return value; the flags it fills in are scratch space.
    return dd_support(mgr, E(f), in_support.data());
}
// A product of support cubes is the cube of the union: the supports a, b and b, c give a, b, c.
// With n at 0 the result is the constant one.
bdd_node_t* bdd_bdd_vector_support(bdd_manager_t* mgr, bdd_node_t** F, int n) {
    dd_edge_t cube = DD_ONE;
    for (int i = 0; i < n && cube; i++) {
        dd_edge_t support = dd_support_cube(mgr, E(F[i]));
        // A failed support is turned into no edge here, so the release below still runs for the
        // old cube and the loop stops with NULL as the result.
        dd_edge_t next = support ? dd_and(mgr, cube, support) : DD_NO_EDGE;
        if (support)
            dd_deref(mgr, support);
        dd_deref(mgr, cube);
        cube = next;
    }
    return N(cube);
}
int bdd_bdd_vector_support_size(bdd_manager_t* mgr, bdd_node_t** F, int n) {
    int count = dd_var_count(mgr), size = 0;
    std::vector<char> in_any(count), in_one(count);
    for (int i = 0; i < n; i++) {
        dd_support(mgr, E(F[i]), in_one.data());
        // Gathering the flags first counts a shared variable once: 1 1 0 and 0 1 1 combine to 1 1
        // 1, size 3 and not 4. The sum below relies on the flags being 0 or 1.
        for (int k = 0; k < count; k++)
            in_any[k] |= in_one[k];
    }
    for (char in : in_any)
        size += in;
    return size;
}
// Going through bdd_var_with_index creates the variables up to i when they are missing, and the
// temporary handle is then exchanged for a plain node.
bdd_node_t* bdd_bdd_ith_var(bdd_manager_t* mgr, int i) {
    bdd_t* var = bdd_var_with_index(mgr, i);
    if (!var)
        return nullptr;
    bdd_node_t* node = var->node;
    // The node needs its own reference before bdd_free gives back the handle's; in the other order
    // it could be returned with none.
    dd_ref(mgr, E(node));
    bdd_free(var);
    return node;
}
// Adds a variable on each call, where bdd_bdd_ith_var reuses an existing one. It goes straight to
// the engine, past the retry flag and the limit of bdd_create_variable.
bdd_node_t* bdd_bdd_new_var(bdd_manager_t* mgr) { return N(dd_new_var(mgr)); }
bdd_node_t* bdd_read_logic_zero(bdd_manager_t* mgr) { return N(DD_ZERO); }
double bdd_count_minterm(bdd_manager_t* mgr, bdd_node_t* f, int n) {
    return dd_count_minterm(mgr, E(f), n);
}
int bdd_node_size(bdd_manager_t* mgr, bdd_node_t* f) { return dd_dag_size(mgr, E(f)); }
bdd_node_t* bdd_split_set(bdd_manager_t* mgr, bdd_node_t* S, bdd_node_t** xVars, int n, double m) {
    std::vector<int> indices = vector_indices(mgr, xVars, n);
    return N(dd_split_set(mgr, E(S), indices.data(), n, m));
}
bdd_node_t* bdd_xeqy(bdd_manager_t* mgr, int N_bits, bdd_node_t** x, bdd_node_t** y) {
    std::vector<int> xs = vector_indices(mgr, x, N_bits), ys = vector_indices(mgr, y, N_bits);
    return N(dd_xeqy(mgr, N_bits, xs.data(), ys.data()));
}
bdd_node_t* bdd_xgty(bdd_manager_t* mgr, int N_bits, bdd_node_t** x, bdd_node_t** y) {
    std::vector<int> xs = vector_indices(mgr, x, N_bits), ys = vector_indices(mgr, y, N_bits);
    return N(dd_xgty(mgr, N_bits, xs.data(), ys.data()));
}
bdd_node_t* bdd_dxygtdxz(bdd_manager_t* mgr, int N_bits, bdd_node_t** x, bdd_node_t** y,
                         bdd_node_t** z) {
    std::vector<int> xs = vector_indices(mgr, x, N_bits), ys = vector_indices(mgr, y, N_bits),
                     zs = vector_indices(mgr, z, N_bits);
    return N(dd_dxygtdxz(mgr, N_bits, xs.data(), ys.data(), zs.data()));
}
// z and the priority function are both optional. Pi is preferred over Pifunc, and with neither the
// result is NULL. What is made here is released before the return, so the caller owns the result
// alone.
bdd_node_t* bdd_priority_select(bdd_manager_t* mgr, bdd_node_t* R, bdd_node_t** x, bdd_node_t** y,
                                bdd_node_t** z, bdd_node_t* Pi, int n, bdd_priority_fn_t Pifunc) {
    /* spare variables made when none are given */
    std::vector<bdd_node_t*> made;
    int failed = 0;
    // When z is given the loop does not run at all. A failure stops it early, and the variables
    // made so far are still released at the end.
    for (int i = 0; !z && i < n && !failed; i++) {
        dd_edge_t var = dd_new_var(mgr);
        failed = !var;
        if (var)
            made.push_back(N(var));
    }
    // z now points into the vector's storage, so made must not grow from here on. After a failure
    // it holds fewer than n entries, but pi then stays no edge and they are not read.
    if (!z)
        z = made.data();
    /* the priority function, given or made */
    dd_edge_t pi = DD_NO_EDGE;
    if (!failed && Pi) {
        pi = E(Pi);
        // Pi still belongs to the caller, while a result of Pifunc is owned here. The extra
        // reference lets the one release below serve both.
        dd_ref(mgr, pi);
    } else if (!failed && Pifunc) {
        pi = E(Pifunc(mgr, n, x, y, z));
    }
    dd_edge_t r = DD_NO_EDGE;
    // One test covers a failed variable, a failed Pifunc and the absence of both sources; r stays
    // no edge in all three.
    if (pi) {
        std::vector<int> xs = vector_indices(mgr, x, n), ys = vector_indices(mgr, y, n),
                         zs = vector_indices(mgr, z, n);
        r = dd_priority_select(mgr, E(R), xs.data(), ys.data(), zs.data(), pi, n);
        dd_deref(mgr, pi);
    }
    // This drops the references but does not remove the variables: the manager's variable count
    // stays raised by those made.
    for (bdd_node_t* var : made)
        dd_deref(mgr, E(var));
    return N(r);
}

// The same engine call as bdd_bdd_and, with the same rule that the result comes with a reference.
bdd_node_t* bdd_bdd_and_recur(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* g) {
    return N(dd_and(mgr, E(f), E(g)));
}
bdd_node_t* bdd_unique_inter(bdd_manager_t* mgr, int index, bdd_node_t* T, bdd_node_t* E_node) {
    return N(dd_unique_node(mgr, index, E(T), E(E_node)));
}
// Building with if-then-else gives the right function wherever the variable stands in the order
// relative to T and E_node, where bdd_unique_inter asks for the node directly. The index must
// already exist, as this does not create variables.
bdd_node_t* bdd_unique_inter_ivo(bdd_manager_t* mgr, int index, bdd_node_t* T, bdd_node_t* E_node) {
    dd_edge_t var = dd_var(mgr, index);
    if (!var)
        return nullptr;
    dd_edge_t r = dd_ite(mgr, var, E(T), E(E_node));
    dd_deref(mgr, var);
    return N(r);
}

void bdd_ref(bdd_manager_t* mgr, bdd_node_t* f) { dd_ref(mgr, E(f)); }
void bdd_deref(bdd_manager_t* mgr, bdd_node_t* f) { dd_deref(mgr, E(f)); }
// Does the same as bdd_deref, so a reference is to be given back through one of the two and not
// both.
void bdd_recursive_deref(bdd_manager_t* mgr, bdd_node_t* f) { dd_deref(mgr, E(f)); }
// The answer is the live node count that bdd_read_node_count also returns, cut to an int.
int bdd_check_zero_ref(bdd_manager_t* mgr) { return (int)dd_live_node_count(mgr); }
int bdd_get_level_from_id(bdd_manager_t* mgr, int id) {
    // The constant is answered before the range test, which would otherwise treat it as an unknown
    // variable. Other indices outside the manager's range give -1.
    if (id == DD_CONSTANT_INDEX)
        return DD_CONSTANT_INDEX;
    if (id < 0 || id >= dd_var_count(mgr))
        return -1;
    return dd_level_of_index(mgr, id);
}
int bdd_shuffle_heap(bdd_manager_t* mgr, int* permutation) { return 0; }
int bdd_read_reorderings(bdd_manager_t* mgr) { return 0; }
// Reads back the recorded threshold, 4004 from bdd_start until a client sets another. Setting it
// changes the record and calls nothing in the engine.
unsigned int bdd_read_next_reordering(bdd_manager_t* mgr) { return bdd_port(mgr)->next_reordering; }
void bdd_set_next_reordering(bdd_manager_t* mgr, unsigned int next) {
    bdd_port(mgr)->next_reordering = next;
}
long bdd_read_peak_memory(bdd_manager_t* mgr) { return dd_memory_in_use(mgr); }
int bdd_read_peak_live_node(bdd_manager_t* mgr) { return (int)dd_peak_live_node_count(mgr); }
int bdd_debug_check(bdd_manager_t* mgr) { return dd_debug_check(mgr); }
int bdd_node_read_index(bdd_manager_t* mgr, bdd_node_t* f) { return dd_index(mgr, E(f)); }

bdd_node_t* bdd_regular(bdd_node_t* f) { return N(dd_regular(E(f))); }
int bdd_is_complement(bdd_node_t* f) { return dd_is_complement(E(f)); }
// Flips the complement mark without taking a reference, so the result lives on f's. A client that
// keeps it longer must call bdd_ref on it.
bdd_node_t* bdd_not_bdd_node(bdd_node_t* f) { return N(dd_not(E(f))); }
int bdd_is_constant(bdd_node_t* f) { return dd_is_constant(E(f)); }
// The child is borrowed from f and comes without a reference, unlike the handle from bdd_then. The
// same holds for bdd_bdd_E.
bdd_node_t* bdd_bdd_T(bdd_manager_t* mgr, bdd_node_t* f) { return N(dd_raw_then(mgr, E(f))); }
bdd_node_t* bdd_bdd_E(bdd_manager_t* mgr, bdd_node_t* f) { return N(dd_raw_else(mgr, E(f))); }
bdd_node_t* bdd_read_next(bdd_manager_t* mgr, bdd_node_t* f) {
    // st_lookup leaves next alone when there is no entry, so a node without a link reads as NULL.
    char* next = nullptr;
    st_lookup(bdd_port(mgr)->next_links, (const char*)f, &next);
    return (bdd_node_t*)next;
}
void bdd_set_next(bdd_manager_t* mgr, bdd_node_t* f, bdd_node_t* next) {
    // The key is the whole word, so a node and its complement have separate links, and a second
    // call replaces the first link. No references are taken: a link does not keep either node
    // alive.
    st_insert(bdd_port(mgr)->next_links, (const char*)f, (char*)next);
}
bdd_node_t* bdd_read_one(bdd_manager_t* mgr) { return N(DD_ONE); }
int bdd_read_reordered_field(bdd_manager_t* mgr) { return bdd_port(mgr)->reordered; }
// Variable creation clears this flag before each attempt and tries again while it is 1 afterwards.
// A value set beforehand is therefore lost at the next variable made that way.
void bdd_set_reordered_field(bdd_manager_t* mgr, int n) { bdd_port(mgr)->reordered = n; }
