// Don't-care sets taken from the structure of the network.
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "st/st.h"

namespace {

constexpr int UNBOUNDED_LEVELS = 1073741824;

// d := d OR g; both freed, the result returned.
node_t* or_into(node_t* d, node_t* g) {
    node_t* result = node_or(d, g);
    node_free(d);
    node_free(g);
    return result;
}

// Whether the node's cover is the constant 0.
bool is_zero(node_t* f) { return node_function(f) == FUNC_ZERO; }

st_table_t* ptr_table() { return st_init_table(st_ptrcmp, st_ptrhash); }

bool st_is_member(st_table_t* table, const char* key) {
    char* record;
    return st_lookup(table, key, &record) != 0;
}

// Fewest cubes first.
int num_cube_cmp(const void* a, const void* b) {
    node_t* x = *(node_t* const*)a;
    node_t* y = *(node_t* const*)b;
    return node_num_cube(x) - node_num_cube(y);
}

// Shared walk of the support generators; `levels` null for the plain form.
node_t* support_walk(node_t* node, st_table_t* levels) {
    // Step 1: the candidates, fewest cubes first.
    array_t* list = get_sub_list(node);
    array_sort(list, num_cube_cmp);
    int node_level = 0;
    if (levels)
        st_lookup_int(levels, (const char*)node, &node_level);

    // Step 2: collect satisfiability don't cares under the size limits.
    node_t* d = node_constant(0);
    int literals = 0;
    int nin = node_num_fanin(node);
    for (int i = 0; i < array_length(list); i++) {
        node_t* candidate = array_item(node_t*, list, i);
        if (node_num_literal(candidate) == 1 || node_num_cube(candidate) > 100)
            continue;
        if (node_num_cube(candidate) > 2 * node_num_cube(node))
            continue;
        if (nin > 15 && nin * literals > 6000)
            break;
        if (!levels && nin > 49 && nin * literals > 3000)
            break;
        if (node_type(candidate) != NODE_INTERNAL)
            continue;
        if (levels) {
            int level = 0;
            st_lookup_int(levels, (const char*)candidate, &level);
            if (level >= node_level)
                continue;
        }
        d = or_into(d, simp_DI(candidate));
        literals = node_num_literal(d);
    }
    array_free(list);
    return d;
}

} // namespace

node_t* simp_DI(node_t* node) {
    node_t* literal = node_literal(node, 1);
    node_t* result = node_xor(node, literal);
    node_free(literal);
    return result;
}

node_t* simp_tfanin_dc(node_t* node, int fanin_levels, int fanout_levels) {
    // Step 1: the node and its whole transitive fanout are excluded.
    st_table_t* excluded = ptr_table();
    st_insert(excluded, (const char*)node, nullptr);
    array_t* tfo = network_tfo(node, UNBOUNDED_LEVELS);
    for (int i = 0; i < array_length(tfo); i++)
        st_insert(excluded, (const char*)array_item(node_t*, tfo, i), nullptr);
    array_free(tfo);

    // Step 2: the fanin cone and the nearby fanouts of its nodes.
    st_table_t* seen = ptr_table();
    array_t* nodes = array_make(node_t*, 0);
    auto add = [&](node_t* p) {
        if (!st_is_member(seen, (const char*)p)) {
            st_insert(seen, (const char*)p, nullptr);
            array_store_last(node_t*, nodes, p);
        }
    };
    array_t* tfi = network_tfi(node, fanin_levels);
    for (int i = 0; i < array_length(tfi); i++) {
        node_t* x = array_item(node_t*, tfi, i);
        add(x);
        array_t* near = network_tfo(x, fanout_levels);
        for (int j = 0; j < array_length(near); j++) {
            node_t* y = array_item(node_t*, near, j);
            if (!st_is_member(excluded, (const char*)y))
                add(y);
        }
        array_free(near);
    }
    array_free(tfi);

    // Step 3: OR of the satisfiability don't cares of the internal nodes.
    node_t* d = node_constant(0);
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* x = array_item(node_t*, nodes, i);
        if (node_type(x) == NODE_INTERNAL)
            d = or_into(d, simp_DI(x));
    }
    array_free(nodes);
    st_free_table(seen);
    st_free_table(excluded);
    return d;
}

node_t* simp_fanout_dc(node_t* node) {
    node_t* d = node_constant(1);
    node_t* pos = node_literal(node, 1);
    node_t* neg = node_literal(node, 0);
    lsGen_t* gen;
    node_t* g;
    foreach_fanout(node, gen, g) {
        if (node_type(g) == NODE_PO) {
            node_free(d);
            d = node_constant(0);
            lsFinish(gen);
            break;
        }
        node_t* g1 = node_cofactor(g, pos);
        node_t* g0 = node_cofactor(g, neg);
        node_t* same = node_xnor(g1, g0);
        node_free(g1);
        node_free(g0);
        node_t* next = node_and(d, same);
        node_free(d);
        node_free(same);
        d = next;
        if (is_zero(d)) {
            lsFinish(gen);
            break;
        }
    }
    node_free(pos);
    node_free(neg);
    return d;
}

node_t* simp_inout_dc(node_t* node, int fanin_levels, int fanout_levels) {
    return or_into(simp_tfanin_dc(node, fanin_levels, fanout_levels), simp_fanout_dc(node));
}

node_t* simp_all_dc(node_t* node) {
    return simp_inout_dc(node, UNBOUNDED_LEVELS, UNBOUNDED_LEVELS);
}

array_t* get_sub_list(node_t* node) {
    // Step 1: the base: the node's fanins.
    st_table_t* base = ptr_table();
    int i;
    node_t* fanin;
    foreach_fanin(node, i, fanin) st_insert(base, (const char*)fanin, nullptr);
    auto inside = [&](node_t* p) {
        int m;
        node_t* q;
        foreach_fanin(p, m, q) {
            if (!st_is_member(base, (const char*)q))
                return false;
        }
        return true;
    };

    // Step 2: the fanins whose own fanins lie in the base, then the internal
    // nodes of the fanins' transitive fanouts that read the base alone. Such
    // a node reads a fanin directly; and a node reading another candidate
    // never qualifies, since it comes before that candidate in the fanout
    // search that finds both, so only the direct fanouts need a look.
    st_table_t* seen = ptr_table();
    array_t* list = array_make(node_t*, 0);
    auto consider = [&](node_t* p) {
        if (st_is_member(seen, (const char*)p))
            return;
        st_insert(seen, (const char*)p, nullptr);
        if (p != node && inside(p))
            array_store_last(node_t*, list, p);
    };
    foreach_fanin(node, i, fanin) consider(fanin);
    foreach_fanin(node, i, fanin) {
        lsGen_t* gen;
        node_t* p;
        foreach_fanout(fanin, gen, p) {
            if (node_type(p) == NODE_INTERNAL)
                consider(p);
        }
    }
    st_free_table(seen);
    st_free_table(base);
    return list;
}

node_t* simp_sub_fanin_dc(node_t* node) { return support_walk(node, nullptr); }

node_t* simp_level_dc(node_t* node, st_table_t* levels) { return support_walk(node, levels); }

namespace {

struct fanout_pair_t {
    node_t* fanin;
    node_t* fanout;
};

int pair_cmp(const void* a, const void* b) {
    return ((const fanout_pair_t*)a)->fanin->id - ((const fanout_pair_t*)b)->fanin->id;
}

} // namespace

node_t* unused_simp_fanin_dc(node_t* node) {
    // Step 1: (node, fanout) pairs of the node and of each fanin, by id.
    array_t* pairs = array_make(fanout_pair_t, 0);
    auto add_pairs = [&](node_t* m) {
        lsGen_t* gen;
        node_t* g;
        foreach_fanout(m, gen, g) array_store_last(fanout_pair_t, pairs, (fanout_pair_t{m, g}));
    };
    add_pairs(node);
    int i;
    node_t* fanin;
    foreach_fanin(node, i, fanin) add_pairs(fanin);
    array_sort(pairs, pair_cmp);
    if (simp_debug) {
        fprintf(quorout, "nodefanout_vec:\n");
        for (int k = 0; k < array_length(pairs); k++) {
            fanout_pair_t pair = array_item(fanout_pair_t, pairs, k);
            fprintf(quorout, " %s->", node_name(pair.fanin));
            fprintf(quorout, "%s", node_name(pair.fanout));
        }
        fprintf(quorout, "\n");
    }

    // Step 2: fanouts shared by a common fanin.
    st_table_t* shared = ptr_table();
    array_t* order = array_make(node_t*, 0);
    for (int k = 1; k < array_length(pairs); k++) {
        fanout_pair_t before = array_item(fanout_pair_t, pairs, k - 1);
        fanout_pair_t pair = array_item(fanout_pair_t, pairs, k);
        if (before.fanin != pair.fanin)
            continue;
        for (node_t* p : {before.fanout, pair.fanout})
            if (!st_is_member(shared, (const char*)p)) {
                st_insert(shared, (const char*)p, nullptr);
                array_store_last(node_t*, order, p);
            }
    }
    if (simp_debug) {
        fprintf(quorout, "fanout_table:\n");
        for (int k = 0; k < array_length(order); k++)
            fprintf(quorout, " %s", node_name(array_item(node_t*, order, k)));
        fprintf(quorout, "\n\n");
    }

    // Step 3: their satisfiability don't cares.
    node_t* d = node_constant(0);
    for (int k = 0; k < array_length(order); k++) {
        node_t* p = array_item(node_t*, order, k);
        if (node_type(p) == NODE_INTERNAL)
            d = or_into(d, simp_DI(p));
    }
    array_free(order);
    array_free(pairs);
    st_free_table(shared);
    return d;
}
