// The range of a vector of functions by recursive output cofactoring:
// constants become literals, functions with connected supports are split
// into groups, shared inputs are cofactored away, and ranges of vectors met
// before (up to complementation) come from a cache.
#include <cstdint>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

// One cached range: the function vector and variables it was computed for.
struct bull_entry_t {
    // The entry owns both arrays with their handles, and the range. They are released only in
    // bull_cache_free.
    array_t* fns;
    array_t* vars;
    // Never null, since bull_cofactor stores only ranges that were computed.
    bdd_t* range;
};

// A multimap, because different vectors can share a hash. Lookups therefore go through all entries
// under one key and let matches decide.
struct bull_cache_t {
    std::unordered_multimap<std::uint64_t, bull_entry_t> entries;
};

namespace {

void free_array(array_t* bdds) {
    // Null is accepted so that callers can pass arrays that were never built or whose ownership
    // has moved to the cache.
    if (!bdds)
        return;
    for (int i = 0; i < array_length(bdds); i++) {
        bdd_t* bdd = array_item(bdd_t*, bdds, i);
        if (bdd)
            bdd_free(bdd);
    }
    array_free(bdds);
}

void free_if(bdd_t* bdd) {
    if (bdd)
        bdd_free(bdd);
}

bdd_node_t* regular(bdd_t* f, int* complemented) { return bdd_get_node(f, complemented); }

// Depends on the top variables only, so complements hash alike.
std::uint64_t hash_of(array_t* fns) {
    // Position counts: top variables 3, 5, 2 give 3, then 5 + 6 = 11, then 2 + 22 = 24. Collisions
    // are possible, as (1, 2) and (0, 4) both give 4.
    std::uint64_t h = 0;
    for (int i = 0; i < array_length(fns); i++)
        h = (std::uint64_t)bdd_top_var_id(array_item(bdd_t*, fns, i)) + 2 * h;
    return h;
}

// Each pair equal or complementary: the complemented positions; false for
// no match.
bool matches(array_t* cached, array_t* fns, std::vector<bool>& flipped) {
    if (array_length(cached) != array_length(fns))
        return false;
    flipped.assign(array_length(fns), false);
    for (int i = 0; i < array_length(fns); i++) {
        int c1, c2;
        // Comparing nodes without their complement marks makes f and NOT f equal here. Differing
        // marks c1 and c2 then record that the position is complemented.
        if (regular(array_item(bdd_t*, cached, i), &c1) != regular(array_item(bdd_t*, fns, i), &c2))
            return false;
        flipped[i] = c1 != c2;
    }
    return true;
}

// Step 2: a cached range renamed to vars, complemented positions flipped.
bdd_t* cached_range(bull_cache_t* cache, array_t* fns, array_t* vars, bool* hit) {
    *hit = false;
    auto found = cache->entries.equal_range(hash_of(fns));
    std::vector<bool> flipped;
    for (auto it = found.first; it != found.second; ++it) {
        bull_entry_t& entry = it->second;
        if (!matches(entry.fns, fns, flipped))
            continue;
        *hit = true;
        // The entry's range is over the variables of its own call, so it is renamed first. The
        // flips below work on the caller's variables.
        bdd_t* range = bdd_substitute(entry.range, entry.vars, vars);
        for (int i = 0; range && i < array_length(vars); i++) {
            if (!flipped[i])
                continue;
            bdd_t* var = array_item(bdd_t*, vars, i);
            bdd_t* negated = bdd_not(var);
            // If the function at this position is the complement of the cached one, its output
            // takes the opposite value at every input, so y is replaced by NOT y in the range. A
            // failure leaves range null, which ends the loop while hit stays true.
            bdd_t* renamed = negated ? bdd_compose(range, var, negated) : nullptr;
            free_if(negated);
            bdd_free(range);
            range = renamed;
        }
        return range;
    }
    return nullptr;
}

// The functions constrained by c (new handles); null when the engine gave
// up.
array_t* constrain_all(array_t* fns, bdd_t* c) {
    array_t* result = array_make(bdd_t*, array_length(fns));
    for (int i = 0; i < array_length(fns); i++) {
        bdd_t* constrained = bdd_cofactor(array_item(bdd_t*, fns, i), c);
        if (!constrained) {
            // Frees the handles made so far, so the caller has nothing to clean up after a null
            // result.
            free_array(result);
            return nullptr;
        }
        array_store_last(bdd_t*, result, constrained);
    }
    return result;
}

// Gives the copies their own handles, for passing to range_of, which frees what it is given.
array_t* dup_all(array_t* bdds) {
    array_t* copy = array_make(bdd_t*, array_length(bdds));
    for (int i = 0; i < array_length(bdds); i++)
        array_store_last(bdd_t*, copy, bdd_dup(array_item(bdd_t*, bdds, i)));
    return copy;
}

// A null care stands for no care set and stays null through the recursion.
bdd_t* care_by(bdd_t* care, bdd_t* c) { return care ? bdd_cofactor(care, c) : nullptr; }

// a OR b, both consumed; null when either is.
bdd_t* or_consumed(bdd_t* a, bdd_t* b) {
    // Consuming both operands even on failure lets callers chain results without checking each
    // one. A null operand makes the whole result null.
    bdd_t* result = a && b ? bdd_or(a, b, 1, 1) : nullptr;
    free_if(a);
    free_if(b);
    return result;
}

// a AND b, both consumed; null when either is.
bdd_t* and_consumed(bdd_t* a, bdd_t* b) {
    bdd_t* result = a && b ? bdd_and(a, b, 1, 1) : nullptr;
    free_if(a);
    free_if(b);
    return result;
}

// The arguments that stay the same through the whole recursion, borrowed and not owned.
struct bull_run_t {
    bdd_manager_t* manager;
    bull_cache_t* cache;
    st_table_t* table;
    verif_options_t* options;
};

// Declared ahead because the steps below call back into bull_cofactor through it. It consumes fns,
// vars and care, so callers pass copies or freshly built arrays.
bdd_t* range_of(array_t* fns, array_t* vars, bdd_t* care, const bull_run_t& run);

// Step 5: the OR over both values of each shared input in turn.
bdd_t* input_cofactor(array_t* fns, array_t* vars, bdd_t* care, const std::vector<int>& common,
                      std::size_t next, const bull_run_t& run) {
    // All shared inputs are fixed. Copies are passed because fns, vars and care still belong to
    // the callers, and vars and care are used again by the sibling branches.
    if (next == common.size())
        return range_of(dup_all(fns), dup_all(vars), care ? bdd_dup(care) : nullptr, run);
    // Each level fixes one input both ways, so k shared inputs lead to up to 2^k leaves: ids {2,
    // 5} give four range computations. An output vector is reachable if it is reachable under
    // either value, hence the OR.
    bdd_t* x = bdd_get_variable(run.manager, (unsigned int)common[next]);
    bdd_t* not_x = bdd_not(x);
    bdd_t* range = nullptr;
    if (not_x) {
        array_t* high = constrain_all(fns, x);
        array_t* low = high ? constrain_all(fns, not_x) : nullptr;
        bdd_t* high_range = high ? input_cofactor(high, vars, care, common, next + 1, run) : nullptr;
        bdd_t* low_range = low ? input_cofactor(low, vars, care, common, next + 1, run) : nullptr;
        free_array(high);
        free_array(low);
        range = or_consumed(high_range, low_range);
    }
    free_if(not_x);
    bdd_free(x);
    return range;
}

// Step 6, a group of three or more: split on its first function.
bdd_t* split_group(array_t* group, array_t* group_vars, bdd_t* care, const bull_run_t& run) {
    // f is not constant, because compute_range has already taken the constants out. Neither f nor
    // NOT f is therefore the zero function when used as a cofactor condition below.
    bdd_t* f = array_item(bdd_t*, group, 0);
    bdd_t* yf = array_item(bdd_t*, group_vars, 0);
    bdd_t* branches[2] = {nullptr, nullptr};
    for (int value = 1; value >= 0; value--) {
        bdd_t* condition = value ? bdd_dup(f) : bdd_not(f);
        bdd_t* literal = value ? bdd_dup(yf) : bdd_not(yf);
        array_t* fns = array_make(bdd_t*, array_length(group));
        // Where the condition holds, f has a fixed value, so its place takes that constant. The
        // recursive call turns it into the literal yf or NOT yf and has at least one function
        // fewer left to split, which is what ends the recursion.
        array_store_last(bdd_t*, fns, value ? bdd_one(run.manager) : bdd_zero(run.manager));
        bool built = condition && literal;
        for (int i = 1; built && i < array_length(group); i++) {
            bdd_t* g = bdd_cofactor(array_item(bdd_t*, group, i), condition);
            built = g != nullptr;
            if (built)
                array_store_last(bdd_t*, fns, g);
        }
        // range_of takes over fns, the copied variables and the new care set. If building stopped
        // early, the partly filled fns is still owned here and is freed in the other branch.
        if (built)
            branches[value] = range_of(fns, dup_all(group_vars), care_by(care, literal), run);
        else
            free_array(fns);
        free_if(condition);
        free_if(literal);
    }
    return or_consumed(branches[1], branches[0]);
}

// Step 6: the AND of the ranges of the groups.
bdd_t* range_of_groups(array_t* fns, array_t* vars, bdd_t* care, const bull_run_t& run) {
    // Groups share no inputs, so their outputs vary independently and the combined range is the
    // product of the group ranges. One is the neutral start for that AND.
    bdd_t* range = bdd_one(run.manager);
    for (const std::vector<int>& members : disjoint_support_functions(fns)) {
        if (!range)
            break;
        // A lone function that is not constant reaches both 0 and 1, so it puts no restriction on
        // its variable.
        if (members.size() == 1)
            continue;
        bdd_t* part;
        if (members.size() == 2) {
            part = range_2_compute(
                array_item(bdd_t*, fns, members[0]), array_item(bdd_t*, fns, members[1]),
                array_item(bdd_t*, vars, members[0]), array_item(bdd_t*, vars, members[1]));
        } else {
            // These arrays borrow their handles from fns and vars. They are released below with
            // array_free, as free_array would also free the handles the caller still holds.
            array_t* group = array_make(bdd_t*, (int)members.size());
            array_t* group_vars = array_make(bdd_t*, (int)members.size());
            for (int i : members) {
                array_store_last(bdd_t*, group, array_item(bdd_t*, fns, i));
                array_store_last(bdd_t*, group_vars, array_item(bdd_t*, vars, i));
            }
            part = split_group(group, group_vars, care, run);
            array_free(group);
            array_free(group_vars);
        }
        range = and_consumed(range, part);
    }
    return range;
}

// Steps 3 to 6 on the functions as given (not consumed).
bdd_t* compute_range(array_t* fns, array_t* vars, bdd_t* care, const bull_run_t& run) {
    /* step 3: constants become literals */
    bdd_t* literals = bdd_one(run.manager);
    // Both arrays hold borrowed handles, in matching positions, and are released with array_free
    // at the end.
    array_t* rest = array_make(bdd_t*, 0);
    array_t* rest_vars = array_make(bdd_t*, 0);
    for (int i = 0; literals && i < array_length(fns); i++) {
        bdd_t* fn = array_item(bdd_t*, fns, i);
        bdd_t* var = array_item(bdd_t*, vars, i);
        int one = bdd_is_tautology(fn, 1);
        if (one || bdd_is_tautology(fn, 0)) {
            // The last argument is the phase of var: a constant 1 adds the literal y, a constant 0
            // adds NOT y.
            bdd_t* with = bdd_and(literals, var, 1, one);
            bdd_free(literals);
            literals = with;
        } else {
            array_store_last(bdd_t*, rest, fn);
            array_store_last(bdd_t*, rest_vars, var);
        }
    }
    bdd_t* range = nullptr;
    // With at most one function left that is not constant, the literals are the whole range. For
    // (1, f, 0) over y0, y1, y2 that is y0 AND NOT y2, with y1 free. Clearing literals hands the
    // handle to range, so it is not freed below.
    if (literals && array_length(rest) < 2) {
        range = literals;
        literals = nullptr;
    } else if (literals) {
        /* step 4: the inputs every function needs */
        var_set_t* common = nullptr;
        for (int i = 0; i < array_length(rest); i++) {
            var_set_t* support = bdd_get_support(array_item(bdd_t*, rest, i));
            if (!common) {
                // The first support is kept and narrowed in place by the others. At least two
                // functions remain here, so common is set after the loop.
                common = support;
            } else {
                var_set_and(common, common, support);
                var_set_free(support);
            }
        }
        int n_common = var_set_n_elts(common);
        /* step 5 or 6 */
        if (n_common > 0 && n_common < array_length(rest) / 4) {
            std::vector<int> ids;
            for (int v = 0; v < common->n_elts; v++)
                if (var_set_get_elt(common, v))
                    ids.push_back(v);
            range = input_cofactor(rest, rest_vars, care, ids, 0, run);
        } else {
            range = range_of_groups(rest, rest_vars, care, run);
        }
        var_set_free(common);
        /* step 7 */
        range = and_consumed(literals, range);
        literals = nullptr;
    }
    free_if(literals);
    array_free(rest);
    array_free(rest_vars);
    return range;
}

bdd_t* range_of(array_t* fns, array_t* vars, bdd_t* care, const bull_run_t& run) {
    return bull_cofactor(fns, vars, run.manager, care, run.cache, run.table, run.options);
}

} // namespace

// Union-find over function indices: functions that share an input, directly or through others, end
// in one group. Supports {a, b}, {c}, {b, c} give the single group 0, 1, 2. Groups come out in
// order of their lowest index, with members ascending.
std::vector<std::vector<int>> disjoint_support_functions(array_t* fns) {
    int n = array_length(fns);
    std::vector<int> root(n);
    std::iota(root.begin(), root.end(), 0);
    auto find = [&](int i) {
        // Shortens the path while walking up, so later searches take fewer steps.
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    std::vector<var_set_t*> supports(n);
    int n_vars = 0;
    for (int i = 0; i < n; i++) {
        supports[i] = bdd_get_support(array_item(bdd_t*, fns, i));
        // Used as the bound for variable indices, not as the number of inputs a function has. The
        // value of the last support serves for all of them.
        n_vars = supports[i]->n_elts;
    }
    for (int v = 0; v < n_vars; v++) {
        int first = -1;
        for (int i = 0; i < n; i++) {
            if (!var_set_get_elt(supports[i], v))
                continue;
            if (first < 0) {
                // Root of the first function that depends on v. Later ones are merged into it, and
                // it is updated on each merge so that it remains a root.
                first = find(i);
            } else {
                int other = find(i);
                if (other != first) {
                    /* the lower function's set survives */
                    int low = std::min(first, other), high = std::max(first, other);
                    root[high] = low;
                    first = low;
                }
            }
        }
    }
    for (var_set_t* support : supports)
        var_set_free(support);
    std::vector<std::vector<int>> groups;
    std::vector<int> group_of(n, -1);
    for (int i = 0; i < n; i++) {
        int r = find(i);
        if (group_of[r] < 0) {
            group_of[r] = (int)groups.size();
            groups.emplace_back();
        }
        groups[group_of[r]].push_back(i);
    }
    return groups;
}

// The range is yf ? high : low, where each side tells what g can be while f is 1 or 0. For g equal
// to f, g1 is constant 1 and g0 constant 0, giving yf ? yg : NOT yg, so both outputs agree. f must
// not be constant. The arguments are not consumed.
bdd_t* range_2_compute(bdd_t* f, bdd_t* g, bdd_t* yf, bdd_t* yg) {
    bdd_t* not_f = bdd_not(f);
    bdd_t* g1 = bdd_cofactor(g, f);
    bdd_t* g0 = not_f ? bdd_cofactor(g, not_f) : nullptr;
    free_if(not_f);
    bdd_t* result = nullptr;
    if (g1 && g0) {
        auto side = [&](bdd_t* gx) {
            if (bdd_is_tautology(gx, 1))
                return bdd_dup(yg);
            if (bdd_is_tautology(gx, 0))
                return bdd_not(yg);
            // Here g takes both values on this side, so yg is unrestricted.
            return bdd_one(bdd_get_manager(yg));
        };
        bdd_t* high = side(g1);
        bdd_t* low = side(g0);
        result = high && low ? bdd_ite(yf, high, low, 1, 1, 1) : nullptr;
        free_if(high);
        free_if(low);
    }
    free_if(g1);
    free_if(g0);
    return result;
}

// Consumes fns, vars and care on every path, while the cache, manager and options stay with the
// caller. The result is a new handle, or null when time ran out or an operation failed.
bdd_t* bull_cofactor(array_t* fns, array_t* vars, bdd_manager_t* manager, bdd_t* care,
                     bull_cache_t* cache, st_table_t* table, verif_options_t* options) {
    bull_run_t run{manager, cache, table, options};
    bdd_t* range = nullptr;
    bool done = false;

    /* step 1: everything reached, any set will do */
    if (util_time_limit_expired()) {
        done = true;
    } else if (!options->does_verification && care && bdd_is_tautology(care, 1) &&
               array_length(fns) > 0) {
        bdd_t* var = array_item(bdd_t*, vars, 0);
        range = bdd_is_tautology(array_item(bdd_t*, fns, 0), 1) ? bdd_dup(var) : bdd_not(var);
        done = true;
    }

    /* step 2: a vector met before */
    bool large = array_length(fns) > 3;
    if (!done && large && cache) {
        bool hit;
        range = cached_range(cache, fns, vars, &hit);
        // A hit whose renaming failed also counts as done, so null is returned instead of starting
        // the computation again.
        done = hit;
    }

    /* steps 3 to 7 */
    if (!done) {
        range = compute_range(fns, vars, care, run);
        if (range && large && cache) {
            // The cache takes over fns and vars and gets its own handle on the range, as the
            // caller will free the one returned. Both pointers are then cleared so that the
            // cleanup below leaves the stored arrays alone.
            cache->entries.emplace(hash_of(fns), bull_entry_t{fns, vars, bdd_dup(range)});
            fns = vars = nullptr;
        }
    }
    free_array(fns);
    free_array(vars);
    free_if(care);
    return range;
}

bull_cache_t* bull_cache_new() { return new bull_cache_t; }

// Frees BDD handles as well as memory, so it has to run while the manager they belong to still
// exists.
void bull_cache_free(bull_cache_t* cache) {
    if (!cache)
        return;
    for (auto& entry : cache->entries) {
        free_array(entry.second.fns);
        free_array(entry.second.vars);
        bdd_free(entry.second.range);
    }
    delete cache;
}

// Counts stored vectors, not distinct hashes. Unlike bull_cache_free, it needs a non-null cache.
int bull_cache_size(bull_cache_t* cache) { return (int)cache->entries.size(); }
