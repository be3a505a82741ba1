// Every operation of the BDD interface against truth tables and brute
// force, on random functions of up to 10 variables, with several managers
// alive at once under creation-order and shuffled variable orders.
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

#include "cuPort_test_support.h"
#include "util/util.h"

namespace {

// One manager's operands of a round.
struct Round {
    // The manager and the fields n, level_of and rng are set once; the operands below are drawn
    // and released again in each round.
    bdd_manager_t* mgr;
    int n;
    // The level of each variable, indexed by id. It is read once after the manager is set up, so
    // the order must stay fixed while the operations run; the oracles for order-dependent results
    // rely on it.
    std::vector<int> level_of;
    bdd_t *f, *g, *h;
    TruthTable tf, tg, th;
    std::vector<int> ids; // a random subset of the variables
    array_t* vars;        // handles on them
    int var;              // a random variable
    bdd_t* x;             // its handle
    int p, q;             // random phases
    // The generator of the whole test, shared by all managers. Some rows draw from it, so adding
    // or moving such a row changes the operands of everything after it.
    std::mt19937* rng;

    TruthTable table(const bdd_t* r) const { return table_of(r, n); }
    TruthTable table(bdd_node_t* r) const { return table_of(mgr, r, n); }
    // Phase 1 leaves the function as it is, phase 0 complements it.
    TruthTable phased(const TruthTable& t, int phase) const { return phase ? t : tt_not(t); }
    // The conjunction of one literal for each listed variable, with phases running parallel to
    // ids. With ids {2, 0} and phases {1, 0} it is x2 and not x0; an empty list gives constant
    // true.
    TruthTable cube_of_ids(const std::vector<int>& phases) const {
        TruthTable c = tt_const(n, true);
        for (size_t i = 0; i < ids.size(); i++)
            c = tt_and(c, phased(tt_var(n, ids[i]), phases[i]));
        return c;
    }
};

// Compares a result with the oracle and releases it.
Result same(Round& r, bdd_t* result, const TruthTable& expected) {
    if (!result)
        return fails("no result");
    // The table is read before the handle is freed, and the comparison then works on the table
    // alone. The result is thus released whether or not it is right.
    TruthTable got = r.table(result);
    bdd_free(result);
    return got == expected ? holds() : fails("wrong function");
}
Result same(Round& r, bdd_node_t* result, const TruthTable& expected) {
    if (!result)
        return fails("no result");
    TruthTable got = r.table(result);
    // Gives back the one reference that a node-level function hands to its caller. A function that
    // returned no such reference could not be checked through this overload.
    bdd_recursive_deref(r.mgr, result);
    return got == expected ? holds() : fails("wrong function");
}
Result same(Round& r, array_t* results, const std::vector<TruthTable>& expected) {
    if (!results)
        return fails("no results");
    // The length is compared first, and the loop reads expected[i] only while `right` holds. Too
    // many results therefore do not index past the end, and free_handles still gets the whole
    // array.
    bool right = array_length(results) == (int)expected.size();
    for (int i = 0; i < array_length(results); i++)
        right = right && r.table(array_item(bdd_t*, results, i)) == expected[i];
    free_handles(results);
    return right ? holds() : fails("wrong functions");
}
Result answer(bool right) { return right ? holds() : fails("wrong answer"); }

// A result that must agree with f on the care set c and be no larger
// than `bound` nodes.
Result agrees_within(Round& r, bdd_t* result, const TruthTable& f, const TruthTable& c, int bound) {
    if (!result)
        return fails("no result");
    // Outside the care set the result is free, so two different correct answers both pass; the
    // size bound is what keeps the call useful.
    bool agrees = tt_agree_on(r.table(result), f, c);
    int size = bdd_size(result);
    bdd_free(result);
    if (!agrees)
        return fails("disagrees on the care set");
    return size <= bound ? holds() : fails("grew past its bound");
}

// A result within [low, high], no larger than `bound` nodes.
Result within(Round& r, bdd_t* result, const TruthTable& low, const TruthTable& high, int bound) {
    if (!result)
        return fails("no result");
    // Table and size are both taken before the handle is freed. The two implications together say
    // low <= result <= high.
    TruthTable t = r.table(result);
    int size = bdd_size(result);
    bdd_free(result);
    if (!tt_implies(low, t) || !tt_implies(t, high))
        return fails("outside the interval");
    return size <= bound ? holds() : fails("grew past its bound");
}

std::vector<int> identity(int n) {
    std::vector<int> p(n);
    for (int i = 0; i < n; i++)
        p[i] = i;
    return p;
}

// The nodes are borrowed from the handles without a new reference. The returned pointer leads into
// *storage, so the vector must outlive the call that uses it and not be changed meanwhile.
bdd_node_t** nodes_of(array_t* handles, std::vector<bdd_node_t*>* storage) {
    storage->clear();
    for (int i = 0; i < array_length(handles); i++)
        storage->push_back(array_item(bdd_t*, handles, i)->node);
    return storage->data();
}

struct Operation {
    const char* name;
    // The sizes in use are 3, 7 and 10, so a limit of 8 leaves out the two managers with 10
    // variables.
    int max_vars; // the oracle's limit
    // A check must release everything it creates and leave the operands of the round intact,
    // because later rows use the same ones and the managers are searched for leftovers at the end.
    std::function<Result(Round&)> check;
};

const Operation operations[] = {
    /* Boolean operations */
    {"and with phases", 10,
     [](Round& r) {
         return same(r, bdd_and(r.f, r.g, r.p, r.q),
                     tt_and(r.phased(r.tf, r.p), r.phased(r.tg, r.q)));
     }},
    {"or with phases", 10,
     [](Round& r) {
         return same(r, bdd_or(r.f, r.g, r.p, r.q),
                     tt_or(r.phased(r.tf, r.p), r.phased(r.tg, r.q)));
     }},
    {"not", 10, [](Round& r) { return same(r, bdd_not(r.f), tt_not(r.tf)); }},
    {"xor", 10, [](Round& r) { return same(r, bdd_xor(r.f, r.g), tt_xor(r.tf, r.tg)); }},
    {"xnor", 10, [](Round& r) { return same(r, bdd_xnor(r.f, r.g), tt_not(tt_xor(r.tf, r.tg))); }},
    {"ite with phases", 10,
     [](Round& r) {
         // The phase of h is the opposite of the phase of f. With p = 1 and q = 0 the call means:
         // if f then not g, else not h.
         return same(r, bdd_ite(r.f, r.g, r.h, r.p, r.q, !r.p),
                     tt_ite(r.phased(r.tf, r.p), r.phased(r.tg, r.q), r.phased(r.th, !r.p)));
     }},
    {"and over an array", 10,
     [](Round& r) {
         array_t* gs = array_of({r.g, r.h});
         // The phase q applies to each element of the array, not to their conjunction. With q = 0
         // the result is f (in phase p) and not g and not h.
         bdd_t* result = bdd_and_array(r.f, gs, r.p, r.q);
         array_free(gs);
         return same(r, result,
                     tt_and(r.phased(r.tf, r.p), tt_and(r.phased(r.tg, r.q), r.phased(r.th, r.q))));
     }},
    {"multiway operations", 10,
     [](Round& r) {
         array_t* all = array_of({r.f, r.g, r.h});
         // A chain used throughout this table: `same` releases each result, and after a failure
         // the next call is not made at all, so nothing is left over on either path.
         Result ok = same(r, bdd_multiway_and(r.mgr, all), tt_and(r.tf, tt_and(r.tg, r.th)));
         if (ok)
             ok = same(r, bdd_multiway_or(r.mgr, all), tt_or(r.tf, tt_or(r.tg, r.th)));
         if (ok)
             ok = same(r, bdd_multiway_xor(r.mgr, all), tt_xor(r.tf, tt_xor(r.tg, r.th)));
         // Over an empty array each operation must give its neutral element: constant true for the
         // conjunction and constant false for the disjunction.
         array_t* none = array_of({});
         if (ok)
             ok = same(r, bdd_multiway_and(r.mgr, none), tt_const(r.n, true));
         if (ok)
             ok = same(r, bdd_multiway_or(r.mgr, none), tt_const(r.n, false));
         array_free(all);
         array_free(none);
         return ok;
     }},
    {"pairwise operations", 10,
     [](Round& r) {
         // Elements are joined index by index: {f, g} with {h, f} gives {f op h, g op f}. Having f
         // on both sides at different places would reveal operands paired wrongly.
         array_t* a = array_of({r.f, r.g});
         array_t* b = array_of({r.h, r.f});
         Result ok =
             same(r, bdd_pairwise_and(r.mgr, a, b), {tt_and(r.tf, r.th), tt_and(r.tg, r.tf)});
         if (ok)
             ok = same(r, bdd_pairwise_or(r.mgr, a, b), {tt_or(r.tf, r.th), tt_or(r.tg, r.tf)});
         if (ok)
             ok = same(r, bdd_pairwise_xor(r.mgr, a, b), {tt_xor(r.tf, r.th), tt_xor(r.tg, r.tf)});
         array_free(a);
         array_free(b);
         return ok;
     }},
    /* quantification */
    {"smooth", 10,
     [](Round& r) { return same(r, bdd_smooth(r.f, r.vars), tt_exist(r.tf, r.ids)); }},
    {"smooth with a cube", 10,
     [](Round& r) {
         array_t* ids = array_make(int, 0);
         for (int i : r.ids)
             array_store_last(int, ids, i);
         bdd_t* cube = bdd_compute_cube(r.mgr, ids);
         array_free(ids);
         // A cube of no variables must come back as NULL. The row ends here, as there is no cube
         // to smooth with.
         if (r.ids.empty())
             return cube ? fails("a cube of nothing") : holds();
         Result ok = same(r, bdd_smooth_with_cube(r.f, cube), tt_exist(r.tf, r.ids));
         if (ok)
             ok = same(r, bdd_and_smooth_with_cube(r.f, r.g, cube),
                       tt_exist(tt_and(r.tf, r.tg), r.ids));
         // The cube itself is checked last, because `same` frees it. If an earlier step failed,
         // the else branch frees it instead.
         if (ok)
             ok = same(r, cube, r.cube_of_ids(std::vector<int>(r.ids.size(), 1)));
         else
             bdd_free(cube);
         return ok;
     }},
    {"and-smooth", 10,
     [](Round& r) {
         return same(r, bdd_and_smooth(r.f, r.g, r.vars), tt_exist(tt_and(r.tf, r.tg), r.ids));
     }},
    {"xor-smooth", 10,
     [](Round& r) {
         return same(r, bdd_xor_smooth(r.f, r.g, r.vars), tt_exist(tt_xor(r.tf, r.tg), r.ids));
     }},
    {"clipping and-smooth", 10,
     [](Round& r) {
         TruthTable exact = tt_exist(tt_and(r.tf, r.tg), r.ids);
         // With the small limit 2 the result may differ from the exact one, but only to one side:
         // below it for direction 0, above it for direction 1. With n + 1 as the limit, further
         // down, it must be exact.
         bdd_t* under = bdd_clipping_and_smooth(r.f, r.g, r.vars, 2, 0);
         bdd_t* over = bdd_clipping_and_smooth(r.f, r.g, r.vars, 2, 1);
         bool bounded = tt_implies(r.table(under), exact) && tt_implies(exact, r.table(over));
         bdd_free(under);
         bdd_free(over);
         if (!bounded)
             return fails("approximation on the wrong side");
         return same(r, bdd_clipping_and_smooth(r.f, r.g, r.vars, r.n + 1, 1), exact);
     }},
    {"consensus", 10,
     [](Round& r) { return same(r, bdd_consensus(r.f, r.vars), tt_forall(r.tf, r.ids)); }},
    {"compatible projection", 8,
     [](Round& r) {
         // bdd_cproject ends the program with a fatal error when it gets no variables, so an empty
         // subset is passed over.
         if (r.ids.empty())
             return holds();
         return same(r, bdd_cproject(r.f, r.vars),
                     tt_cprojection(r.tf, r.ids, std::vector<int>(r.ids.size(), 1), r.level_of));
     }},
    /* cofactors and substitution */
    {"cofactor", 10,
     [](Round& r) {
         // Outside the care set g the constrained function depends on the variable order. The
         // oracle gets the levels so that it can be compared for full equality, not just for
         // agreement on g.
         return same(r, bdd_cofactor(r.f, r.g), tt_constrain(r.tf, r.tg, r.level_of));
     }},
    {"cofactor by an array", 10,
     [](Round& r) {
         array_t* cs = array_of({r.g, r.h});
         // The array is applied from left to right: first g, then h on that result. The oracle
         // nests its two steps in the same order.
         bdd_t* result = bdd_cofactor_array(r.f, cs);
         array_free(cs);
         return same(r, result,
                     tt_constrain(tt_constrain(r.tf, r.tg, r.level_of), r.th, r.level_of));
     }},
    {"cofactor by a cube", 10,
     [](Round& r) {
         // x in phase p and g: this is a cube just when g is one within that half, so the row can
         // meet both a cube and a product that is none.
         bdd_t* cube = bdd_and(r.x, r.g, r.p, 1);
         TruthTable c = r.table(cube);
         bdd_t* result = bdd_var_cofactor(r.f, cube);
         bdd_free(cube);
         if (!tt_is_cube(c))
             return result ? fails("a non-cube gave a result") : holds();
         // Rebuilds the literals from the table: a cube that implies x_i contains x_i, one that
         // implies its complement contains the negative literal. f is cofactored by each in turn,
         // and variables absent from the cube are left alone.
         TruthTable expected = r.tf;
         for (int i = 0; i < r.n; i++)
             if (tt_implies(c, tt_var(r.n, i)) || tt_implies(c, tt_not(tt_var(r.n, i))))
                 expected = tt_cofactor(expected, i, tt_implies(c, tt_var(r.n, i)));
         return same(r, result, expected);
     }},
    {"compose", 10,
     [](Round& r) { return same(r, bdd_compose(r.f, r.x, r.g), tt_compose(r.tf, r.var, r.tg)); }},
    {"vector compose", 10,
     [](Round& r) {
         array_t* funcs = array_make(bdd_t*, 0);
         std::vector<TruthTable> tables;
         for (int i = 0; i < r.n; i++)
             tables.push_back(tt_var(r.n, i));
         // All tables start as the plain variables, and the listed ones are then overwritten. With
         // ids {4, 1} the function h replaces x4 and g replaces x1, both at the same time. The
         // array borrows the handles, so array_free alone is enough.
         for (size_t k = 0; k < r.ids.size(); k++) {
             bdd_t* fn = k % 2 ? r.g : r.h;
             array_store_last(bdd_t*, funcs, fn);
             tables[r.ids[k]] = k % 2 ? r.tg : r.th;
         }
         bdd_t* result = bdd_vector_compose(r.f, r.vars, funcs);
         array_free(funcs);
         return same(r, result, tt_vector_compose(r.tf, tables));
     }},
    {"substitute", 10,
     [](Round& r) {
         /* the listed variables renamed to a rotation of themselves */
         array_t* rotated = array_make(bdd_t*, 0);
         std::vector<int> permutation = identity(r.n);
         // For ids {2, 0, 5} this renames 2 to 0, 0 to 5 and 5 to 2. As each new name is also an
         // old one, a substitution done one after the other would go wrong. An empty list skips
         // the loop, and so the division by its size.
         for (size_t k = 0; k < r.ids.size(); k++) {
             int to = r.ids[(k + 1) % r.ids.size()];
             array_store_last(bdd_t*, rotated,
                              array_item(bdd_t*, r.vars, (int)((k + 1) % r.ids.size())));
             permutation[r.ids[k]] = to;
         }
         TruthTable expected = tt_permute(r.tf, permutation);
         Result ok = same(r, bdd_substitute(r.f, r.vars, rotated), expected);
         if (ok)
             ok = same(r, bdd_substitute_with_permut(r.f, permutation.data()), expected);
         array_t* fs = array_of({r.f, r.g});
         if (ok)
             ok = same(r, bdd_substitute_array(fs, r.vars, rotated),
                       {expected, tt_permute(r.tg, permutation)});
         if (ok)
             ok = same(r, bdd_substitute_array_with_permut(fs, permutation.data()),
                       {expected, tt_permute(r.tg, permutation)});
         array_free(fs);
         array_free(rotated);
         return ok;
     }},
    /* simplification */
    {"minimize", 10,
     [](Round& r) {
         Result ok = agrees_within(r, bdd_minimize(r.f, r.g), r.tf, r.tg, bdd_size(r.f));
         array_t* cs = array_of({r.g, r.h});
         // Computed whether or not the first check held, so the else branch below has to free it
         // when it is not compared.
         bdd_t* both = bdd_minimize_array(r.f, cs);
         array_free(cs);
         if (ok)
             ok = agrees_within(r, both, r.tf, tt_and(r.tg, r.th), bdd_size(r.f));
         else
             bdd_free(both);
         return ok;
     }},
    {"compact", 10,
     [](Round& r) { return agrees_within(r, bdd_compact(r.f, r.g), r.tf, r.tg, bdd_size(r.f)); }},
    {"squeeze and between", 10,
     [](Round& r) {
         // f and g lies below f, and f or h above it, so low implies high and the interval always
         // contains at least f.
         bdd_t* low = bdd_and(r.f, r.g, 1, 1);
         bdd_t* high = bdd_or(r.f, r.h, 1, 1);
         TruthTable tl = r.table(low), th = r.table(high);
         int smaller = std::min(bdd_size(low), bdd_size(high));
         Result ok = within(r, bdd_squeeze(low, high), tl, th, smaller);
         // bdd_between is held to the size of high alone, while bdd_squeeze above must not exceed
         // the smaller end. An interval with equal ends, tried next, leaves low as the one
         // possible answer.
         if (ok)
             ok = within(r, bdd_between(low, high), tl, th, bdd_size(high));
         if (ok)
             ok = within(r, bdd_between(low, low), tl, tl, bdd_size(low));
         bdd_free(low);
         bdd_free(high);
         return ok;
     }},
    /* cubes and paths */
    {"then, else and top variable", 10,
     [](Round& r) {
         // A constant has no top variable and no children to take.
         if (bdd_is_constant(r.f->node))
             return holds();
         int top = bdd_top_var_id(r.f);
         Result ok = same(r, bdd_then(r.f), tt_cofactor(r.tf, top, true));
         if (ok)
             ok = same(r, bdd_else(r.f), tt_cofactor(r.tf, top, false));
         if (ok)
             ok = same(r, bdd_top_var(r.f), tt_var(r.n, top));
         return ok;
     }},
    {"intersects", 10,
     [](Round& r) {
         bdd_t* both = bdd_intersects(r.f, r.g);
         TruthTable t = r.table(both);
         bdd_free(both);
         // No particular function is expected: the result must lie inside both f and g, and be
         // empty exactly when their conjunction is.
         return answer(tt_implies(t, r.tf) && tt_implies(t, r.tg) &&
                       t.bits.any() == tt_and(r.tf, r.tg).bits.any());
     }},
    {"closest cube", 8,
     [](Round& r) {
         /* f and g pulled apart on the listed variables */
         bdd_t* f = bdd_dup(r.f);
         bdd_t* g = bdd_dup(r.g);
         for (size_t k = 0; k < r.ids.size(); k++) {
             bdd_t* var = array_item(bdd_t*, r.vars, (int)k);
             // For even k f keeps the negative literal and g the positive one, for odd k the
             // reverse. With ids {3, 1} this gives f and not x3 and x1, against g and x3 and not
             // x1, so their minterms differ in at least 2 places.
             bdd_t* f_moved = bdd_and(f, var, 1, (int)(k % 2));
             bdd_t* g_moved = bdd_and(g, var, 1, (int)(k % 2 == 0));
             bdd_free(f);
             bdd_free(g);
             f = f_moved;
             g = g_moved;
         }
         TruthTable tf = r.table(f), tg = r.table(g);
         // A value that no correct answer has, so a call that does not write the distance is
         // noticed.
         int distance = -2;
         bdd_t* cube = bdd_closest_cube(f, g, &distance);
         bdd_free(f);
         bdd_free(g);
         int expected = tt_min_distance(tf, tg);
         TruthTable t = r.table(cube);
         bdd_free(cube);
         // A negative oracle value means that there is no distance to take. The interface must
         // then report INT_MAX and return the empty function.
         if (expected < 0)
             return answer(distance == INT_MAX && t.bits.none());
         return answer(distance == expected && tt_is_cube(t) && tt_implies(t, tf));
     }},
    {"shortest path", 10,
     [](Round& r) {
         std::vector<int> weights(r.n), support(r.n);
         for (int& w : weights)
             w = (int)((*r.rng)() % 4);
         int length = -2;
         bdd_t* path = bdd_shortest_path(r.f, weights.data(), support.data(), &length);
         TruthTable t = r.table(path);
         bdd_free(path);
         long expected = tt_min_weight(r.tf, weights);
         if (expected < 0)
             return answer(length == INT_MAX && t.bits.none());
         // A path costs the weights of the variables it sets to 1; negative literals and absent
         // variables cost nothing. With weights {2, 0, 3} the path x0 and not x2 costs 2. Both the
         // reported length and this recomputed cost must equal the minimum.
         long cost = 0;
         for (int i = 0; i < r.n; i++)
             if (tt_implies(t, tt_var(r.n, i)))
                 cost += weights[i];
         return answer(length == expected && cost == expected && tt_is_cube(t) &&
                       tt_implies(t, r.tf));
     }},
    {"essential cube", 10,
     [](Round& r) { return same(r, bdd_find_essential_cube(r.f), tt_essential(r.tf)); }},
    /* tests and measures */
    {"equal and tautology", 10,
     [](Round& r) {
         bdd_t* copy = bdd_dup(r.f);
         // With phase 0 bdd_is_tautology asks whether the complement is constant true, which means
         // that f is constant false.
         bool right = bdd_equal(copy, r.f) && bdd_equal(r.f, r.g) == (r.tf == r.tg) &&
                      bdd_is_tautology(r.f, 1) == (r.tf == tt_const(r.n, true)) &&
                      bdd_is_tautology(r.f, 0) == r.tf.bits.none();
         bdd_free(copy);
         return answer(right);
     }},
    {"implications", 10,
     [](Round& r) {
         TruthTable a = r.phased(r.tf, r.p), b = r.phased(r.tg, r.q), c = r.phased(r.th, r.q);
         array_t* gs = array_of({r.g, r.h});
         bool all = tt_implies(a, b) && tt_implies(a, c);
         // With q = 1 every function of the array must be implied. With q = 0 it is enough that
         // one complement is, but it must be a single one: implying only "not g or not h" together
         // counts as no.
         bool some_complement = tt_implies(a, tt_not(r.tg)) || tt_implies(a, tt_not(r.th));
         int array_answer = bdd_leq_array(r.f, gs, r.p, r.q);
         array_free(gs);
         return answer(bdd_leq(r.f, r.g, r.p, r.q) == (int)tt_implies(a, b) &&
                       array_answer == (r.q ? (int)all : (int)some_complement));
     }},
    {"comparisons on a care set", 10,
     [](Round& r) {
         TruthTable a = r.phased(r.tf, r.p), b = r.phased(r.tg, r.q);
         return answer(bdd_equal_mod_care_set(r.f, r.g, r.h) ==
                           (int)tt_agree_on(r.tf, r.tg, r.th) &&
                       bdd_lequal_mod_care_set(r.f, r.g, r.p, r.q, r.h) ==
                           (int)tt_implies(tt_and(a, r.th), b));
     }},
    {"counts", 10,
     [](Round& r) {
         // The handles of all n variables are passed, so the counts are over the full space of 2^n
         // assignments.
         array_t* all = variables(r.mgr, identity(r.n));
         double count = bdd_count_onset(r.f, all);
         bdd_epd_t exact;
         int status = bdd_epd_count_onset(r.f, all, &exact);
         free_handles(all);
         double expected = (double)r.tf.bits.count();
         // The extended count must be normalised, with its mantissa from 1 up to but not including
         // 2. A count of 6 is 1.5 times 2^2. Zero has no such form and is exempt from the range.
         return answer(count == expected && status == 0 &&
                       std::ldexp(exact.mantissa, exact.exponent) == expected &&
                       (expected == 0 || (exact.mantissa >= 1 && exact.mantissa < 2)));
     }},
    {"exact ratios", 10,
     [](Round& r) {
         long a = (long)r.tf.bits.count(), b = (long)r.tg.bits.count();
         int c1 = 1 + (int)((*r.rng)() % 5), c2 = 1 + (int)((*r.rng)() % 5);
         // Compares a / c1 with b / c2 by cross products, which avoids rounding. With a = 3, c1 =
         // 2, b = 5, c2 = 4 the products are 12 and 10, so the answer is 1. The divisors are drawn
         // from 1 to 5 and cannot be zero.
         long first = a * c2, second = b * c1;
         int expected = first > second ? 1 : first < second ? -1 : 0;
         return answer(bdd_apa_compare_ratios(r.n, r.f, r.g, c1, c2) == expected);
     }},
    {"sizes", 8,
     [](Round& r) {
         array_t* fg = array_of({r.f, r.g, r.f});
         int shared = bdd_size_multiple(fg);
         array_free(fg);
         int sf = bdd_size(r.f), sg = bdd_size(r.g);
         // f is listed twice but its nodes count once. The shared size is thus at least the larger
         // of the two, and at most their sum less 1, since f and g have the terminal node in
         // common.
         return answer(sf == tt_dag_size(r.tf, r.level_of) && shared >= std::max(sf, sg) &&
                       shared <= sf + sg - 1);
     }},
    {"levels", 10,
     [](Round& r) {
         bool right = bdd_top_var_level(r.mgr, r.x) == r.level_of[r.var] &&
                      bdd_get_id_from_level(r.mgr, r.level_of[r.var]) == r.var &&
                      bdd_get_level_from_id(r.mgr, r.var) == r.level_of[r.var];
         return answer(right);
     }},
    {"support", 10,
     [](Round& r) {
         var_set_t* support = bdd_get_support(r.f);
         bool right = support->n_elts == r.n;
         for (int i = 0; i < r.n; i++) {
             bool depends = tt_depends_on(r.tf, i);
             right = right && var_set_get_elt(support, i) == (int)depends &&
                     bdd_is_support_var_id(r.f, i) == (int)depends;
         }
         var_set_free(support);
         return answer(right && bdd_is_support_var(r.f, r.x) == (int)tt_depends_on(r.tf, r.var));
     }},
    {"variable ids", 10,
     [](Round& r) {
         array_t* ids = bdd_get_varids(r.vars);
         bool right = array_length(ids) == (int)r.ids.size();
         for (int i = 0; right && i < array_length(ids); i++)
             right = array_item(int, ids, i) == r.ids[i];
         array_free(ids);
         return answer(right);
     }},
    {"dependence, unateness, cubes", 10,
     [](Round& r) {
         TruthTable one = tt_cofactor(r.tf, r.var, true), zero = tt_cofactor(r.tf, r.var, false);
         // The variable is dependent when no assignment to the others makes f true for both of its
         // values. Unate in phase 1 means that raising the variable cannot turn f from 1 to 0, so
         // the 0-cofactor implies the 1-cofactor; phase 0 is the reverse.
         return answer(bdd_var_is_dependent(r.f, r.x) == (int)tt_and(one, zero).bits.none() &&
                       bdd_test_unate(r.f, r.var, 1) == (int)tt_implies(zero, one) &&
                       bdd_test_unate(r.f, r.var, 0) == (int)tt_implies(one, zero) &&
                       bdd_is_cube(r.f) == (int)tt_is_cube(r.tf));
     }},
    {"correlation", 10,
     [](Round& r) {
         // The share of assignments on which f and g agree: 6 out of 8 give 0.75. The divisor is a
         // power of two, so the comparison with == is exact.
         double expected = (double)tt_not(tt_xor(r.tf, r.tg)).bits.count() / r.tf.size();
         return answer(bdd_correlation(r.f, r.g) == expected);
     }},
    {"cofactor size", 8,
     [](Round& r) {
         return answer(bdd_estimate_cofactor(r.f, r.x, r.p) ==
                       tt_dag_size(tt_cofactor(r.tf, r.var, r.p), r.level_of));
     }},
    /* minterms */
    {"picked minterms", 10,
     [](Round& r) {
         array_t* all = variables(r.mgr, identity(r.n));
         bdd_t* one = bdd_pick_one_minterm(r.f, all);
         int count = (int)r.tf.bits.count();
         array_t* two = bdd_bdd_pick_arbitrary_minterms(r.f, all, r.n, 2);
         array_t* none = bdd_bdd_pick_arbitrary_minterms(r.f, all, r.n, 0);
         free_handles(all);
         // Asking for more minterms than f has must give NULL, while asking for none must give an
         // array of length 0. With one minterm in f, the single pick succeeds and the pick of two
         // does not.
         bool right = (one != nullptr) == (count > 0) && (two != nullptr) == (count >= 2) && none &&
                      array_length(none) == 0;
         if (one) {
             TruthTable t = r.table(one);
             right = right && t.bits.count() == 1 && tt_implies(t, r.tf);
             bdd_free(one);
         }
         if (two) {
             TruthTable a = r.table(array_item(bdd_t*, two, 0)),
                        b = r.table(array_item(bdd_t*, two, 1));
             right = right && a.bits.count() == 1 && b.bits.count() == 1 && a != b &&
                     tt_implies(tt_or(a, b), r.tf);
             free_handles(two);
         }
         array_free(none);
         return answer(right);
     }},
    {"subset with mask variables", 10,
     [](Round& r) {
         array_t* all = variables(r.mgr, identity(r.n));
         bdd_t* subset = bdd_subset_with_mask_vars(r.f, all, r.vars);
         free_handles(all);
         TruthTable t = r.table(subset);
         bdd_free(subset);
         // Each mask variable must appear in one fixed phase throughout the subset, so the subset
         // implies one of its two literals. It may be empty only if f is, which rules out the
         // trivial answer.
         bool right = tt_implies(t, r.tf) && t.bits.any() == r.tf.bits.any();
         for (int v : r.ids)
             right =
                 right && (tt_implies(t, tt_var(r.n, v)) || tt_implies(t, tt_not(tt_var(r.n, v))));
         return answer(right);
     }},
    {"essential variables", 10,
     [](Round& r) {
         array_t* essential = bdd_find_essential(r.f);
         TruthTable cube = tt_essential(r.tf);
         int expected = 0;
         // The test on f keeps the count at 0 for constant false, which would imply every literal
         // and make all variables look essential.
         for (int i = 0; i < r.n && r.tf.bits.any(); i++)
             expected +=
                 tt_implies(cube, tt_var(r.n, i)) || tt_implies(cube, tt_not(tt_var(r.n, i)));
         bool right = array_length(essential) == expected;
         int last_level = -1;
         for (int i = 0; right && i < array_length(essential); i++) {
             bdd_t* v = array_item(bdd_t*, essential, i);
             int level = bdd_top_var_level(r.mgr, v);
             // Each handle must be a plain positive variable, that is one node and the terminal
             // and no complement mark, whatever the phase of its literal. Strictly rising levels
             // also exclude duplicates.
             right = bdd_size(v) == 2 && !bdd_is_complement(v->node) && level > last_level;
             last_level = level;
         }
         free_handles(essential);
         return answer(right);
     }},
    {"minterm fractions of cofactors", 10,
     [](Round& r) {
         double* fractions = bdd_cof_minterm(r.f);
         // The array has n + 1 entries: one for each variable, indexed by id, and in the last
         // place the fraction of minterms of f itself.
         bool right = fractions[r.n] == (double)r.tf.bits.count() / r.tf.size();
         for (int i = 0; i < r.n; i++)
             right = right && fractions[i] == tt_positive_fraction(r.tf, i);
         FREE(fractions);
         return answer(right);
     }},
    /* node-level operations */
    {"node-level Boolean operations", 10,
     [](Round& r) {
         bdd_manager_t* m = r.mgr;
         // Borrowed from the handles of the round, so these three are not dereferenced here.
         bdd_node_t *f = r.f->node, *g = r.g->node, *h = r.h->node;
         Result ok = same(r, bdd_bdd_and(m, f, g), tt_and(r.tf, r.tg));
         if (ok)
             ok = same(r, bdd_bdd_or(m, f, g), tt_or(r.tf, r.tg));
         if (ok)
             ok = same(r, bdd_bdd_xor(m, f, g), tt_xor(r.tf, r.tg));
         if (ok)
             ok = same(r, bdd_bdd_xnor(m, f, g), tt_not(tt_xor(r.tf, r.tg)));
         if (ok)
             ok = same(r, bdd_bdd_ite(m, f, g, h), tt_ite(r.tf, r.tg, r.th));
         if (ok)
             ok = same(r, bdd_bdd_and_recur(m, f, h), tt_and(r.tf, r.th));
         if (ok)
             ok = same(r, bdd_bdd_constrain(m, f, g), tt_constrain(r.tf, r.tg, r.level_of));
         if (ok)
             ok = answer(bdd_bdd_leq(m, f, g) == (int)tt_implies(r.tf, r.tg));
         if (ok)
             ok = answer(bdd_count_minterm(m, f, r.n) == (double)r.tf.bits.count());
         if (ok)
             ok = answer(bdd_node_size(m, f) == bdd_size(r.f));
         if (ok)
             ok = same(r, bdd_bdd_boolean_diff(m, f, r.var),
                       tt_xor(tt_cofactor(r.tf, r.var, true), tt_cofactor(r.tf, r.var, false)));
         // Restrict is compared on the care set g alone, as its value elsewhere is free. It is
         // computed outside the chain and so is released on both paths.
         bdd_node_t* restricted = bdd_bdd_restrict(m, f, g);
         if (ok)
             ok = answer(tt_agree_on(r.table(restricted), r.tf, r.tg));
         bdd_recursive_deref(m, restricted);
         return ok;
     }},
    {"node-level abstraction and cubes", 10,
     [](Round& r) {
         bdd_manager_t* m = r.mgr;
         std::vector<bdd_node_t*> storage;
         std::vector<int> phases;
         for (size_t i = 0; i < r.ids.size(); i++)
             phases.push_back((int)((*r.rng)() & 1));
         bdd_node_t* cube =
             bdd_bdd_compute_cube(m, nodes_of(r.vars, &storage), phases.data(), (int)r.ids.size());
         // Read without `same`, because the cube is still needed for the cofactor and the
         // projection and is released at the end.
         Result ok = answer(r.table(cube) == r.cube_of_ids(phases));
         std::vector<int> ids = r.ids;
         // Quantification takes the cube of positive literals, whereas the cofactor and the
         // projection use the cube with the random phases. Both stand for the same variables.
         bdd_node_t* positive = bdd_indices_to_cube(m, ids.data(), (int)ids.size());
         TruthTable expected = r.tf;
         for (size_t i = 0; i < r.ids.size(); i++)
             expected = tt_cofactor(expected, r.ids[i], phases[i]);
         if (ok)
             ok = same(r, bdd_bdd_cofactor(m, r.f->node, cube), expected);
         if (ok)
             ok = same(r, bdd_bdd_exist_abstract(m, r.f->node, positive), tt_exist(r.tf, r.ids));
         if (ok)
             ok = same(r, bdd_bdd_univ_abstract(m, r.f->node, positive), tt_forall(r.tf, r.ids));
         if (ok)
             ok = same(r, bdd_bdd_and_abstract(m, r.f->node, r.g->node, positive),
                       tt_exist(tt_and(r.tf, r.tg), r.ids));
         if (ok)
             ok = same(r, bdd_bdd_cprojection(m, r.f->node, cube),
                       tt_cprojection(r.tf, r.ids, phases, r.level_of));
         bdd_recursive_deref(m, cube);
         bdd_recursive_deref(m, positive);
         return ok;
     }},
    {"node-level substitution", 10,
     [](Round& r) {
         bdd_manager_t* m = r.mgr;
         std::vector<int> permutation = identity(r.n);
         std::shuffle(permutation.begin(), permutation.end(), *r.rng);
         Result ok = same(r, bdd_bdd_permute(m, r.f->node, permutation.data()),
                          tt_permute(r.tf, permutation));
         /* swap the first variable with the chosen one */
         bdd_t* first = bdd_get_variable(m, 0);
         bdd_node_t* x[] = {first->node};
         bdd_node_t* y[] = {r.x->node};
         std::vector<int> swap = identity(r.n);
         // If the chosen variable is variable 0, this changes nothing, and swapping a variable
         // with itself must give f back.
         std::swap(swap[0], swap[r.var]);
         if (ok)
             ok = same(r, bdd_bdd_swap_variables(m, r.f->node, x, y, 1), tt_permute(r.tf, swap));
         std::vector<bdd_node_t*> vector;
         std::vector<TruthTable> tables;
         // The vector needs an entry for each variable of the manager, not just the replaced one.
         // The entry at r.var is borrowed from g, while the others carry a reference of their own,
         // which is why the loop below passes over r.var.
         for (int i = 0; i < r.n; i++) {
             vector.push_back(i == r.var ? r.g->node : bdd_bdd_ith_var(m, i));
             tables.push_back(i == r.var ? r.tg : tt_var(r.n, i));
         }
         if (ok)
             ok = same(r, bdd_bdd_vector_compose(m, r.f->node, vector.data()),
                       tt_vector_compose(r.tf, tables));
         for (int i = 0; i < r.n; i++)
             if (i != r.var)
                 bdd_recursive_deref(m, vector[i]);
         bdd_free(first);
         return ok;
     }},
    {"node-level supports and picks", 10,
     [](Round& r) {
         bdd_manager_t* m = r.mgr;
         // A support is returned as the conjunction of its variables as positive literals. For a
         // constant f it is empty, and the expected cube stays constant true.
         TruthTable support = tt_const(r.n, true), both = tt_const(r.n, true);
         int size = 0, both_size = 0;
         for (int i = 0; i < r.n; i++) {
             bool in_f = tt_depends_on(r.tf, i), in_g = tt_depends_on(r.tg, i);
             if (in_f)
                 support = tt_and(support, tt_var(r.n, i));
             if (in_f || in_g)
                 both = tt_and(both, tt_var(r.n, i));
             size += in_f;
             both_size += in_f || in_g;
         }
         bdd_node_t* fg[] = {r.f->node, r.g->node};
         Result ok = same(r, bdd_bdd_support(m, r.f->node), support);
         if (ok)
             ok = same(r, bdd_bdd_vector_support(m, fg, 2), both);
         if (ok)
             ok = answer(bdd_bdd_support_size(m, r.f->node) == size &&
                         bdd_bdd_vector_support_size(m, fg, 2) == both_size);
         std::vector<char> cube(r.n);
         // The return value alone is checked: 1 if f has a minterm, 0 if it is empty. The buffer
         // needs one char for each variable.
         if (ok)
             ok = answer(bdd_bdd_pick_one_cube(m, r.f->node, cube.data()) == (int)r.tf.bits.any());
         std::vector<bdd_node_t*> all;
         for (int i = 0; i < r.n; i++)
             all.push_back(bdd_bdd_ith_var(m, i));
         bdd_node_t* minterm = bdd_bdd_pick_one_minterm(m, r.f->node, all.data(), r.n);
         if (ok && minterm)
             ok = answer(r.table(minterm).bits.count() == 1 && tt_implies(r.table(minterm), r.tf));
         if (minterm)
             bdd_recursive_deref(m, minterm);
         // Rounded down, so 7 minterms ask for a subset of 3. The split must then have exactly
         // this many minterms, and all of them inside f.
         double half = std::floor(r.tf.bits.count() / 2.0);
         bdd_node_t* split = bdd_split_set(m, r.f->node, all.data(), r.n, half);
         if (ok)
             ok = answer(split && tt_implies(r.table(split), r.tf) &&
                         r.table(split).bits.count() == half);
         if (split)
             bdd_recursive_deref(m, split);
         for (bdd_node_t* v : all)
             bdd_recursive_deref(m, v);
         return ok;
     }},
    {"node making", 10,
     [](Round& r) {
         bdd_manager_t* m = r.mgr;
         Result ok = same(r, bdd_unique_inter_ivo(m, r.var, r.g->node, r.h->node),
                          tt_ite(tt_var(r.n, r.var), r.tg, r.th));
         /* below the top level the children stay below */
         int top = bdd_get_id_from_level(m, 0);
         // True when neither g nor h depends on the variable at level 0, so that a node for it can
         // be put directly above both.
         bool below = !tt_depends_on(r.tg, top) && !tt_depends_on(r.th, top);
         // Unlike bdd_unique_inter_ivo above, which must give the right function for a variable at
         // any level, this call must return NULL when a child depends on the top variable.
         bdd_node_t* node = bdd_unique_inter(m, top, r.g->node, r.h->node);
         if (!below)
             return ok && !node ? holds() : fails("node above a child");
         if (ok)
             ok = same(r, node, tt_ite(tt_var(r.n, top), r.tg, r.th));
         return ok;
     }},
};

TEST(BddInterfaceOperations, AgreeWithTruthTablesOnRandomFunctions) {
    // The fixed seed makes each run draw the same orders and operands, so a reported round can be
    // reached again.
    std::mt19937 rng(4405);
    /* several managers alive at once, used in turn */
    const int sizes[] = {3, 7, 10};
    // Two managers for each size, one in creation order and one shuffled: six in all. They stay
    // alive through all rounds, so state shared between managers by mistake would show as a wrong
    // result.
    std::vector<Round> rounds;
    for (int n : sizes)
        for (bool shuffled : {false, true}) {
            Round r;
            r.mgr = shuffled ? shuffled_manager(rng, n) : bdd_start(n);
            r.n = n;
            r.rng = &rng;
            for (int i = 0; i < n; i++)
                r.level_of.push_back(bdd_get_level_from_id(r.mgr, i));
            rounds.push_back(r);
        }
    for (int round = 0; round < 16; round++) {
        for (Round& r : rounds) {
            // The managers with 10 variables take part in rounds 0, 4, 8 and 12 alone, which
            // limits the time spent on tables of 1024 entries.
            if (r.n == 10 && round % 4 != 0)
                continue;
            r.tf = tt_random(rng, r.n);
            r.tg = tt_random(rng, r.n);
            r.th = tt_random(rng, r.n);
            r.f = handle_of(r.mgr, r.tf);
            r.g = handle_of(r.mgr, r.tg);
            r.h = handle_of(r.mgr, r.th);
            r.ids.clear();
            // Each variable is taken with a chance of one in three, so the subset may be empty.
            // The rows that cannot work on no variables test for this themselves.
            for (int i = 0; i < r.n; i++)
                if (rng() % 3 == 0)
                    r.ids.push_back(i);
            // The ids are shuffled so that lists are passed in an order other than that of ids or
            // levels. The handles in r.vars follow the same order, and the rows rely on this when
            // they pair both by index.
            std::shuffle(r.ids.begin(), r.ids.end(), rng);
            r.vars = variables(r.mgr, r.ids);
            r.var = (int)(rng() % r.n);
            r.x = bdd_get_variable(r.mgr, (unsigned)r.var);
            r.p = (int)(rng() & 1);
            r.q = (int)(rng() & 1);
            for (const Operation& op : operations) {
                if (r.n > op.max_vars)
                    continue;
                // An expectation, so the other rows still run after a failure and the operands are
                // released in any case.
                EXPECT_TRUE(op.check(r)) << op.name << ", " << r.n << " variables, round " << round;
            }
            for (bdd_t* h : {r.f, r.g, r.h, r.x})
                bdd_free(h);
            free_handles(r.vars);
        }
    }
    for (Round& r : rounds) {
        // Runs after all rounds, with the operands gone but the manager still alive. The manager's
        // own consistency check comes first, then the search for references that some row did not
        // give back.
        EXPECT_EQ(bdd_debug_check(r.mgr), 0);
        EXPECT_EQ(leftover_after_collection(r.mgr), "") << r.n << " variables";
        bdd_end(r.mgr);
    }
}

} // namespace
