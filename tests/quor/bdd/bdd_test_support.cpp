// Truth-table oracle, conversions and invariant checks for the BDD tests.
#include "bdd_test_support.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>

#include "bdd/bdd_internal.h"

namespace {

table_bits_t all_ones(int n) {
    // The shift brings in zeros from the top and leaves ones at the 1 << n assignments in use; n =
    // 3 keeps bits 0 to 7.
    table_bits_t bits;
    bits.set();
    return bits >> ((1 << TT_MAX_VARS) - (1 << n));
}

} // namespace

TruthTable tt_const(int n, bool value) {
    TruthTable t;
    t.n = n;
    if (value) t.bits = all_ones(n);
    return t;
}

TruthTable tt_var(int n, int var) {
    TruthTable t;
    t.n = n;
    for (int x = 0; x < (1 << n); x++)
        t.bits[x] = (x >> var) & 1;
    return t;
}

TruthTable tt_not(const TruthTable& f) {
    TruthTable t = f;
    // The complement also sets the bits past 1 << n. They must be cleared, since equality, none()
    // and the DAG size look at the whole bit set and expect zeros there.
    t.bits = ~f.bits & all_ones(f.n);
    return t;
}

TruthTable tt_and(const TruthTable& f, const TruthTable& g) {
    TruthTable t = f;
    t.bits &= g.bits;
    return t;
}

TruthTable tt_or(const TruthTable& f, const TruthTable& g) {
    TruthTable t = f;
    t.bits |= g.bits;
    return t;
}

TruthTable tt_xor(const TruthTable& f, const TruthTable& g) {
    TruthTable t = f;
    t.bits ^= g.bits;
    return t;
}

TruthTable tt_ite(const TruthTable& f, const TruthTable& g, const TruthTable& h) {
    return tt_or(tt_and(f, g), tt_and(tt_not(f), h));
}

TruthTable tt_cofactor(const TruthTable& f, int var, bool value) {
    /* the assignments with the variable at 1, as a bit mask */
    static table_bits_t masks[TT_MAX_VARS];
    // The masks are filled on the first call and shared by all later ones. masks[0] can serve as
    // the sign that they are filled because variable 0 is 1 at every odd assignment, so it is not
    // empty afterwards.
    if (masks[0].none())
        for (int v = 0; v < TT_MAX_VARS; v++)
            for (int x = 0; x < (1 << TT_MAX_VARS); x++)
                masks[v][x] = (x >> v) & 1;
    TruthTable t = f;
    // Assignments that differ in the variable alone lie 1 << var apart. The half with the wanted
    // value is kept and copied over the other: for variable 1 at value 1, bits 2 and 3 are copied
    // down to 0 and 1. The result no longer depends on the variable.
    int distance = 1 << var;
    if (value) {
        table_bits_t half = f.bits & masks[var];
        t.bits = half | (half >> distance);
    } else {
        table_bits_t half = f.bits & ~masks[var];
        t.bits = half | (half << distance);
    }
    t.bits &= tt_const(f.n, true).bits;
    return t;
}

TruthTable tt_exist(const TruthTable& f, const std::vector<int>& vars) {
    // Quantifies one variable after another, each step working on the previous result; with no
    // variables f comes back unchanged.
    TruthTable t = f;
    for (int v : vars)
        t = tt_or(tt_cofactor(t, v, false), tt_cofactor(t, v, true));
    return t;
}

TruthTable tt_forall(const TruthTable& f, const std::vector<int>& vars) {
    TruthTable t = f;
    for (int v : vars)
        t = tt_and(tt_cofactor(t, v, false), tt_cofactor(t, v, true));
    return t;
}

TruthTable tt_compose(const TruthTable& f, int var, const TruthTable& g) {
    TruthTable t = f;
    // Reads from f and writes to t, because the entry looked up may be one that an earlier round
    // has already written. g is evaluated at x itself, with the variable's own value still in
    // place.
    for (int x = 0; x < f.size(); x++)
        t.bits[x] = f.bits[g.bits[x] ? (x | (1 << var)) : (x & ~(1 << var))];
    return t;
}

TruthTable tt_permute(const TruthTable& f, const std::vector<int>& permutation) {
    TruthTable t = f;
    for (int x = 0; x < f.size(); x++) {
        // Variable i of f takes the value x has at permutation[i], which renames i to
        // permutation[i]. With {1, 0} and f = x0, the assignment x = 2 gives y = 1, so the result
        // is x1.
        unsigned y = 0;
        for (int i = 0; i < f.n; i++)
            if ((x >> permutation[i]) & 1) y |= 1u << i;
        t.bits[x] = f.bits[y];
    }
    return t;
}

TruthTable tt_constrain(const TruthTable& f, const TruthTable& c,
                        const std::vector<int>& level_of) {
    TruthTable t = tt_const(f.n, false);
    // No assignment is cared for, so there is no nearest one to take a value from; care[0] below
    // relies on this return.
    if (c.bits.none()) return t;
    /* distance of two assignments: their difference with variable i moved to
       bit n-1-level(i), so that comparing numbers compares levels top-down */
    std::vector<unsigned> distance(f.size());
    // With three variables at levels 0, 1, 2, a difference in x0 weighs 4, in x1 2 and in x2 1, so
    // one at the top outweighs all those below it together.
    for (int z = 0; z < f.size(); z++)
        for (int i = 0; i < f.n; i++)
            if ((z >> i) & 1) distance[z] |= 1u << (f.n - 1 - level_of[i]);
    std::vector<int> care;
    for (int y = 0; y < f.size(); y++)
        if (c.bits[y]) care.push_back(y);
    for (int x = 0; x < f.size(); x++) {
        // Levels are distinct, so no two care assignments are equally far from x and the order of
        // the list does not matter. An x inside care is at distance 0 and keeps its own value.
        int nearest = care[0];
        for (int y : care)
            if (distance[x ^ y] < distance[x ^ nearest]) nearest = y;
        t.bits[x] = f.bits[nearest];
    }
    return t;
}

bool tt_depends_on(const TruthTable& f, int var) {
    return tt_cofactor(f, var, false) != tt_cofactor(f, var, true);
}

int tt_dag_size(const TruthTable& f, const std::vector<int>& level_of) {
    // Inverts level_of, as the walk below goes down level by level and needs the variable to split
    // on.
    std::vector<int> var_at_level(f.n);
    for (int i = 0; i < f.n; i++)
        var_at_level[level_of[i]] = i;
    std::set<std::string> nodes;
    std::vector<TruthTable> frontier{f};
    for (int level = 0; level <= f.n; level++) {
        std::vector<TruthTable> next;
        for (const TruthTable& g : frontier) {
            // Constants add no node here; they are counted once by the + 1 at the end.
            bool constant = g.bits.none() || g == tt_const(f.n, true);
            if (!constant) {
                // A function and its complement share one node, so of the two the one with value 0
                // at assignment 0 is entered. The set also absorbs cofactors that occur more than
                // once, including those that skip a level and turn up again unchanged at the next.
                TruthTable normal = g.bits[0] ? tt_not(g) : g;
                nodes.insert(normal.bits.to_string());
            }
            if (level < f.n) {
                next.push_back(tt_cofactor(g, var_at_level[level], false));
                next.push_back(tt_cofactor(g, var_at_level[level], true));
            }
        }
        frontier.swap(next);
    }
    return (int)nodes.size() + 1;
}

TruthTable tt_random(std::mt19937& rng, int n) {
    TruthTable t = tt_const(n, false);
    // Uniform tables alone would hardly ever give constants, literals or functions with few nodes,
    // so several shapes are mixed. n must be at least 1, because variables are drawn modulo n.
    switch (rng() % 6) {
    case 0:
    case 1: /* dense */
        for (int x = 0; x < t.size(); x++)
            t.bits[x] = rng() & 1;
        return t;
    case 2: { /* sparse or nearly full */
        bool full = rng() & 1;
        // The comparison with full flips the draw: about one entry in 16 is 1 when full is false,
        // and about 15 in 16 when it is true.
        for (int x = 0; x < t.size(); x++)
            t.bits[x] = ((rng() % 16) == 0) != full;
        return t;
    }
    case 3:
    case 4: { /* a small formula of literals */
        int terms = 1 + (int)(rng() % 5);
        for (int k = 0; k < terms; k++) {
            TruthTable term = tt_const(n, true);
            int literals = 1 + (int)(rng() % 4);
            for (int l = 0; l < literals; l++) {
                TruthTable lit = tt_var(n, (int)(rng() % n));
                if (rng() & 1) lit = tt_not(lit);
                term = (rng() % 4 == 0) ? tt_xor(term, lit) : tt_and(term, lit);
            }
            t = (rng() & 1) ? tt_or(t, term) : tt_xor(t, term);
        }
        return t;
    }
    default: { /* literals and constants */
        int kind = (int)(rng() % 3);
        if (kind == 0) return tt_const(n, rng() & 1);
        TruthTable lit = tt_var(n, (int)(rng() % n));
        return kind == 1 ? lit : tt_not(lit);
    }
    }
}

TruthTable tt_of(dd_manager_t* m, dd_edge_t f, int n) {
    TruthTable t = tt_const(n, false);
    for (int x = 0; x < (1 << n); x++) {
        dd_edge_t e = f;
        // Follows the single path that x selects. dd_then and dd_else carry the complement along,
        // so the end is exactly DD_ONE or DD_ZERO and no parity has to be kept here.
        while (!dd_is_constant(e))
            e = ((x >> dd_index(m, e)) & 1) ? dd_then(m, e) : dd_else(m, e);
        t.bits[x] = e == DD_ONE;
    }
    return t;
}

namespace {

// Shannon expansion from the top level down, through if-then-else; no
// edge when the manager runs out of room.
dd_edge_t expand(dd_manager_t* m, const TruthTable& f, int level) {
    // Testing for constants first also ends the recursion: below the last level all variables are
    // fixed and the table is constant, so no level past the order is asked for.
    if (f.bits.none()) return DD_ZERO;
    if (f == tt_const(f.n, true)) return DD_ONE;
    int var = dd_index_at_level(m, level);
    dd_edge_t t = expand(m, tt_cofactor(f, var, true), level + 1);
    if (t == DD_NO_EDGE) return DD_NO_EDGE;
    dd_edge_t e = expand(m, tt_cofactor(f, var, false), level + 1);
    if (e == DD_NO_EDGE) {
        // The then-part is already owned here and would be left over if the failure were passed on
        // without releasing it.
        dd_deref(m, t);
        return DD_NO_EDGE;
    }
    dd_edge_t x = dd_var(m, var);
    // The projection and both parts are released after the call, whether it succeeded or not, so
    // the caller owns r alone. Where f does not depend on the variable, t and e are the same edge
    // and no node is added for this level.
    dd_edge_t r = dd_ite(m, x, t, e);
    dd_deref(m, x);
    dd_deref(m, t);
    dd_deref(m, e);
    return r;
}

} // namespace

dd_edge_t bdd_of(dd_manager_t* m, const TruthTable& f) {
    return expand(m, f, 0);
}

dd_edge_t bdd_of_minterms(dd_manager_t* m, const TruthTable& f) {
    dd_edge_t r = DD_ZERO;
    // Joins one full cube per minterm, a different run of operations from expand, so that the two
    // can be compared. A zero table passes through no round and gives DD_ZERO.
    for (int x = 0; x < f.size(); x++) {
        if (!f.bits[x]) continue;
        dd_edge_t cube = DD_ONE;
        for (int i = f.n - 1; i >= 0; i--) {
            dd_edge_t var = dd_var(m, i);
            dd_edge_t next = dd_and(m, cube, ((x >> i) & 1) ? var : dd_not(var));
            dd_deref(m, var);
            dd_deref(m, cube);
            cube = next;
        }
        dd_edge_t next = dd_or(m, r, cube);
        dd_deref(m, cube);
        dd_deref(m, r);
        r = next;
    }
    return r;
}

dd_manager_t* manager_with_order(std::mt19937& rng, int n, bool shuffled) {
    if (!shuffled) return dd_manager_new(n);
    dd_manager_t* m = dd_manager_new(0);
    // The new variable goes to any of the i + 1 places from top to bottom. Its edge can be
    // released at once, since the variable itself stays with the manager.
    for (int i = 0; i < n; i++)
        dd_deref(m, dd_new_var_at_level(m, (int)(rng() % (i + 1))));
    return m;
}

std::vector<int> levels_of(dd_manager_t* m) {
    std::vector<int> levels(dd_var_count(m));
    for (int i = 0; i < dd_var_count(m); i++)
        levels[i] = dd_level_of_index(m, i);
    return levels;
}

std::string manager_violation(dd_manager_t* m) {
    // Gathers three things in one pass over the slots for the checks further down: the live
    // parents of each node, the nodes found, and the child triples that must be unique. The first
    // broken rule is returned as text, and an empty string means that none was found.
    std::map<uint32_t, long> alive_parents;
    std::set<uint32_t> seen;
    std::set<std::tuple<uint16_t, uint32_t, uint32_t>> children;
    uint32_t dead = 0, keys = 0;
    uint32_t count = 1u << (64 - m->slot_shift);
    if (count < 2 * m->node_capacity) return "fewer than two slots per node";
    for (uint32_t slot = 0; slot < count; slot++) {
        uint32_t entry = m->slots[slot];
        if (!entry) continue;
        // A slot packs the node number in the low bits and a fingerprint of the hash above it; 0
        // means an empty slot.
        uint32_t id = entry & m->slot_node_mask;
        const dd_node_t* n = &m->nodes[id];
        std::string where = "node " + std::to_string(id) + ": ";
        // The range is checked before any field of the node is read, because a wrong number would
        // point outside the nodes in use.
        if (id < DD_FIRST_NODE || id >= m->unused_from) return where + "outside storage";
        if (!seen.insert(id).second) return where + "in two slots";
        /* a ZDD node: the tag on its then-edge, a level of the ZDD order */
        bool zdd = n->then_edge & DD_ZDD_TAG;
        if (n->level >= (zdd ? m->zdd_var_count : m->var_count)) return where + "wrong level";
        if (zdd && (n->then_edge >> 1) == m->add.zero) return where + "ZDD then-child empty";
        if (!zdd && n->then_edge == n->else_edge) return where + "redundant";
        // Levels must grow strictly from parent to child, which rules out cycles and keeps the
        // variable order; the constant's level has to compare greater than every variable's for
        // this to hold.
        if (m->nodes[n->then_edge >> 1].level <= n->level ||
            m->nodes[n->else_edge >> 1].level <= n->level)
            return where + "child not below";
        /* found from its home slot: no empty slot on the way, and the
           fingerprint matching */
        uint64_t hash = dd_unique_hash(n->level, n->then_edge, n->else_edge);
        if ((entry & ~m->slot_node_mask) != dd_unique_tag(m, hash)) return where + "wrong fingerprint";
        // Lookup goes from the home slot to the next ones, wrapping at the end, and gives up at an
        // empty slot. A gap on the way would hide the node, and a second copy of it could then be
        // made.
        for (uint32_t s = dd_unique_home(m, hash); s != slot; s = (s + 1) & (count - 1))
            if (!m->slots[s]) return where + "not found from its home slot";
        if (!children.insert({n->level, n->then_edge, n->else_edge}).second)
            return where + "duplicate";
        keys++;
        // A node without references is dead but stays in the table until a collection. Its edges
        // are left out of the parent counts, since only live nodes have to hold references to
        // their children.
        if (n->ref == 0) {
            dead++;
        } else {
            alive_parents[n->then_edge >> 1]++;
            alive_parents[n->else_edge >> 1]++;
        }
    }
    /* every other node of storage is an ADD terminal (out of the table)
       or free, and the free list holds the free ones */
    uint32_t free_nodes = 0, listed = 0;
    for (uint32_t id = DD_FIRST_NODE; id < m->unused_from; id++) {
        if (seen.count(id)) continue;
        const dd_node_t* n = &m->nodes[id];
        if (n->level == DD_CONSTANT_LEVEL) {
            if (n->then_edge != DD_ONE || n->else_edge != DD_ONE)
                return "terminal " + std::to_string(id) + ": children";
            // These two terminals are left out of the key and dead counts; other terminals count
            // although they are in no slot.
            if (id == m->add.zero || id == m->add.plus_infinity) continue;
            keys++;
            if (n->ref == 0) dead++;
            continue;
        }
        if (n->level != DD_FREE_LEVEL)
            return "node " + std::to_string(id) + ": neither in a chain nor free";
        free_nodes++;
    }
    for (uint32_t id = m->free_list; id; id = m->nodes[id].next & DD_LINK_MASK) {
        // Counting while walking also ends the loop if the list runs in a circle: it then exceeds
        // the number of free nodes found in storage. The check after the loop catches a list that
        // is too short.
        if (m->nodes[id].level != DD_FREE_LEVEL || ++listed > free_nodes)
            return "free list off";
    }
    if (listed != free_nodes) return "free list off";
    if (keys != m->keys) return "key count off";
    if (dead != m->dead) return "dead count off";
    for (uint32_t id : seen) {
        const dd_node_t* n = &m->nodes[id];
        long needed = alive_parents[id];
        // More references than live parents are fine, as callers and the manager hold some too;
        // fewer would let a node die while still in use. A saturated count no longer tells the
        // number and is exempt.
        if (n->ref != DD_REF_SATURATED && n->ref < needed)
            return "node " + std::to_string(id) + ": fewer references than live parents";
    }
    return "";
}

std::string leftover_after_collection(dd_manager_t* m) {
    // Dead nodes are swept out first, so that what remains is held by somebody. Callers must have
    // released all their edges before this.
    dd_collect_garbage(m);
    std::string violation = manager_violation(m);
    if (!violation.empty()) return violation;
    if (dd_live_node_count(m) != 0)
        return std::to_string(dd_live_node_count(m)) + " live nodes left";
    // After a full release just the projection node of each variable may remain, so the key count
    // has to equal the number of variables.
    if (m->keys != (uint32_t)m->var_count)
        return std::to_string(m->keys) + " nodes left for " + std::to_string(m->var_count) +
               " variables";
    // One reference is the manager's own. A higher count means that a test or an operation kept an
    // edge to a bare variable, which the node count above cannot show.
    for (int i = 0; i < m->var_count; i++)
        if (m->nodes[m->projections[i] >> 1].ref != 1)
            return "projection of variable " + std::to_string(i) + " still referenced";
    return "";
}
