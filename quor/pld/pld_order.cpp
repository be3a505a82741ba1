// Variable orders from the structure of factored forms (the leaves deepest
// in the forms first), the depth order of primary inputs, and a random
// permutation.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "factor/factor.h"
#include "pld/pld_internal.h"
#include "util/util.h"

namespace {

// The tree nodes made by the ordering run under way.
st_table_t* tree_nodes_made = nullptr;

// A fanin with its key (a level).
struct fanin_record_t {
    // In p_recOrder this is the deepest level at or below the node; in p_addPI it is the node's
    // own level.
    int key;
    node_t* node;
};

// The tables of one ordering run.
struct order_tables_t {
    st_table_t* tree = st_init_table(st_ptrcmp, st_ptrhash);    // cone node -> tree root
    // Levels are integers cast to pointers, the form st_lookup_int reads back.
    st_table_t* level = st_init_table(st_ptrcmp, st_ptrhash);   // node -> level
    st_table_t* max = st_init_table(st_ptrcmp, st_ptrhash);     // node -> deepest level below
    // Owns the records stored in it; release frees them.
    st_table_t* visited = st_init_table(st_ptrcmp, st_ptrhash); // node -> its record
};

// The tree root standing for a node, or the node itself.
node_t* through_tree(node_t* node, st_table_t* tree_table) {
    // A miss is normal: nodes without fanins have no tree, and neither do the inner nodes of the
    // trees themselves.
    char* root = nullptr;
    return st_lookup(tree_table, (char*)node, &root) ? (node_t*)root : node;
}

bool is_constant_leaf(node_t* node) {
    // The type test comes first because a primary input has no fanins either, yet is a true leaf
    // of the order.
    return node_num_fanin(node) == 0 && node_type(node) != NODE_PI && pld_constant_value(node) >= 0;
}

// The OR of the positive literals of the nodes, or the constant 0.
node_t* top_node(const std::vector<node_t*>& roots) {
    // With no roots the constant top has no fanins, so it gets no tree and is left out as a
    // constant leaf: the callers return an empty array.
    if (roots.empty())
        return node_constant(0);
    node_t* top = node_literal(roots[0], 1);
    for (std::size_t i = 1; i < roots.size(); i++) {
        node_t* literal = node_literal(roots[i], 1);
        node_t* sum = node_or(top, literal);
        node_free(top);
        node_free(literal);
        top = sum;
    }
    return top;
}

} // namespace

/* the steps */

void p_rootAdd(node_t* node, st_table_t* tree_table) {
    // Factors the node, records the root of its tree and goes on to its fanins in the network. The
    // entry is made before the recursion, so a node reached along several paths is factored once.
    char* found;
    if (node_num_fanin(node) == 0 || st_lookup(tree_table, (char*)node, &found))
        return;
    array_t* tree = factor_to_nodes(node);
    st_insert(tree_table, (char*)node, (char*)array_item(node_t*, tree, 0));
    // Outside a run between prepare and release the set is null; the tree nodes are then not
    // recorded and p_recFree leaves them alone.
    for (int i = 0; tree_nodes_made && i < array_length(tree); i++)
        st_insert(tree_nodes_made, (char*)array_item(node_t*, tree, i), nullptr);
    array_free(tree);
    for (int i = 0; i < node_num_fanin(node); i++)
        p_rootAdd(node_get_fanin(node, i), tree_table);
}

void p_levelAdd(node_t* node, st_table_t* level_table, st_table_t* tree_table) {
    // Gives each node below the length of its longest path from the top. A fanin's level is raised
    // but never lowered: first reached from level 2 it gets 3, from level 4 it rises to 5, and
    // from level 0 it stays at 5. The walk goes down again on every visit, so that a raised level
    // reaches the nodes underneath.
    int level = 0;
    st_lookup_int(level_table, (char*)node, &level);
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = through_tree(node_get_fanin(node, i), tree_table);
        int fanin_level = -1;
        if (!st_lookup_int(level_table, (char*)fanin, &fanin_level) || fanin_level < level + 1)
            st_insert(level_table, (char*)fanin, (char*)(intptr_t)(level + 1));
        p_levelAdd(fanin, level_table, tree_table);
    }
}

int p_maxAdd(node_t* node, st_table_t* max_table, st_table_t* level_table,
             st_table_t* tree_table) {
    // Needs the finished level table, since each result is kept in max_table and not worked out
    // again. A node without fanins yields its own level, other nodes the largest value found among
    // themselves and their fanins.
    int deepest = 0;
    if (st_lookup_int(max_table, (char*)node, &deepest))
        return deepest;
    st_lookup_int(level_table, (char*)node, &deepest);
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = through_tree(node_get_fanin(node, i), tree_table);
        deepest = std::max(deepest, p_maxAdd(fanin, max_table, level_table, tree_table));
    }
    st_insert(max_table, (char*)node, (char*)(intptr_t)deepest);
    return deepest;
}

int p_fanin_record_sort(const void* a, const void* b) {
    // The operands are swapped to sort in falling order: for keys 3 and 5 the result is 2, so the
    // record with 5 goes first.
    return (*(fanin_record_t* const*)b)->key - (*(fanin_record_t* const*)a)->key;
}

void p_recOrder(node_t* node, st_table_t* max_table, st_table_t* visited_table,
                st_table_t* tree_table, array_t* order, int flag) {
    /* a leaf that is no constant */
    if (node_num_fanin(node) == 0) {
        if (!is_constant_leaf(node))
            array_store_last(node_t*, order, node);
        return;
    }

    /* a record per fanin keyed by its deepest level */
    struct pending_t {
        fanin_record_t* record;
        node_t* cone_node; // the network node a tree root stands for (flag 0)
    };
    std::vector<pending_t> fanins;
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* fanin = node_get_fanin(node, i);
        node_t* cone_node = nullptr;
        // With flag 0 the walk continues in the fanin's factored tree and remembers the cone node
        // to list it afterwards. With another flag the fanin stays as it is and its own fanin list
        // is followed, so only the top is walked in factored form.
        if (flag == 0 && through_tree(fanin, tree_table) != fanin) {
            cone_node = fanin;
            fanin = through_tree(fanin, tree_table);
        }
        char* found = nullptr;
        fanin_record_t* record;
        if (st_lookup(visited_table, (char*)fanin, &found)) {
            record = (fanin_record_t*)found;
        } else {
            record = ALLOC(fanin_record_t, 1);
            record->node = fanin;
            int deepest = 0;
            // The deepest levels are stored under tree roots, so a cone node must be mapped to its
            // root before the lookup.
            st_lookup_int(max_table, (char*)through_tree(fanin, tree_table), &deepest);
            record->key = deepest;
        }
        fanins.push_back({record, cone_node});
    }
    // The stable sort keeps fanins of equal depth in fanin order.
    std::stable_sort(fanins.begin(), fanins.end(), [](const pending_t& a, const pending_t& b) {
        return p_fanin_record_sort(&a.record, &b.record) < 0;
    });

    /* the deepest first, each once */
    for (const pending_t& pending : fanins) {
        char* found;
        // Checked again here because the walk below an earlier fanin may have visited this one
        // since its record was made.
        if (st_lookup(visited_table, (char*)pending.record->node, &found))
            continue;
        p_recOrder(pending.record->node, max_table, visited_table, tree_table, order, flag);
        // Placed after the recursion, so a cone node follows the leaves below it that were not
        // listed before.
        if (flag == 0 && pending.cone_node)
            array_store_last(node_t*, order, pending.cone_node);
        st_insert(visited_table, (char*)pending.record->node, (char*)pending.record);
    }
    // Records that entered visited_table belong to it; the others are freed here. If y is a fanin
    // of this node and also lies below its deeper fanin x, the walk of x stored another record for
    // y, and the one made in this call goes.
    for (const pending_t& pending : fanins) {
        fanin_record_t* record = pending.record;
        char* found = nullptr;
        if (!st_lookup(visited_table, (char*)record->node, &found) ||
            (fanin_record_t*)found != record)
            FREE(record);
    }
}

int p_addPI(char* key, char* value, char* arg) {
    node_t* node = (node_t*)key;
    if (node_num_fanin(node) == 0 && !is_constant_leaf(node)) {
        fanin_record_t* record = ALLOC(fanin_record_t, 1);
        record->key = (int)(intptr_t)value;
        record->node = node;
        array_store_last(fanin_record_t*, (array_t*)arg, record);
    }
    // Zero is ST_CONTINUE, so st_foreach moves on and keeps the entry.
    return 0;
}

void p_recFree(node_t* node, st_table_t* tree_table) {
    /* only tree nodes go; leaves and cone nodes stay */
    char* key = (char*)node;
    char* found;
    // Deleting the node from the set marks it as freed. A shared tree node met a second time is no
    // longer in the set, and the function returns before reading it.
    if (st_lookup(tree_table, key, &found) || !tree_nodes_made ||
        !st_delete(tree_nodes_made, &key, &found))
        return;
    // The fanins are handled first, as they can no longer be read from the node once it is freed.
    for (int i = 0; i < node_num_fanin(node); i++)
        p_recFree(node_get_fanin(node, i), tree_table);
    node_free(node);
}

int p_cleanRTable(char* key, char* value, char* arg) {
    (void)key;
    p_recFree((node_t*)value, (st_table_t*)arg);
    return 0;
}

int p_cleanFRTable(char* key, char* value, char* arg) {
    (void)key;
    (void)arg;
    // The entry keeps a dangling value, so the table must be freed without another read, as
    // release does.
    FREE(value);
    return 0;
}

namespace {

// Trees and levels of the cone under the top node.
void prepare(node_t* top, order_tables_t& t) {
    // The set is shared by the whole file, so each prepare needs its release before another run
    // starts.
    tree_nodes_made = st_init_table(st_ptrcmp, st_ptrhash);
    p_rootAdd(top, t.tree);
    node_t* top_tree = through_tree(top, t.tree);
    st_insert(t.level, (char*)top_tree, (char*)(intptr_t)0);
    // The trees must exist by now, because the levels are counted through them from the top's root
    // at level 0.
    p_levelAdd(top_tree, t.level, t.tree);
}

void release(node_t* top, order_tables_t& t) {
    /* trees first (their leaves may be the top's tree nodes), then the top */
    st_foreach(t.tree, p_cleanRTable, (char*)t.tree);
    // p_recFree consults both this set and the tree table, so neither may go before the trees are
    // freed.
    st_free_table(tree_nodes_made);
    tree_nodes_made = nullptr;
    node_free(top);
    st_foreach(t.visited, p_cleanFRTable, nullptr);
    st_free_table(t.tree);
    st_free_table(t.level);
    st_free_table(t.max);
    st_free_table(t.visited);
}

} // namespace

array_t* pld_order_nodes(array_t* roots, int flag) {
    std::vector<node_t*> root_nodes;
    for (int i = 0; i < array_length(roots); i++)
        root_nodes.push_back(array_item(node_t*, roots, i));
    node_t* top = top_node(root_nodes);
    order_tables_t t;
    prepare(top, t);
    node_t* top_tree = through_tree(top, t.tree);
    // The order of the steps matters: levels come from prepare, depths are built from the levels,
    // and p_recOrder sorts by the depths.
    p_maxAdd(top_tree, t.max, t.level, t.tree);
    array_t* order = array_make(node_t*, 0);
    p_recOrder(top_tree, t.max, t.visited, t.tree, order, flag);
    release(top, t);
    return order;
}

array_t* p_alap_order_nodes(array_t* nodes) {
    std::vector<node_t*> root_nodes;
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        // An output stands for its driver. A primary input is not taken as a root, so it appears
        // in the result only when it lies below another root.
        if (node_type(node) == NODE_PO)
            node = node_get_fanin(node, 0);
        if (node_type(node) != NODE_PI)
            root_nodes.push_back(node);
    }
    node_t* top = top_node(root_nodes);
    order_tables_t t;
    prepare(top, t);
    array_t* records = array_make(fanin_record_t*, 0);
    // The level table holds every node reached, so filtering it finds the inputs without another
    // walk, and each input occurs once.
    st_foreach(t.level, p_addPI, (char*)records);
    std::vector<fanin_record_t*> sorted;
    for (int i = 0; i < array_length(records); i++)
        sorted.push_back(array_item(fanin_record_t*, records, i));
    std::stable_sort(sorted.begin(), sorted.end(), [](fanin_record_t* a, fanin_record_t* b) {
        return p_fanin_record_sort(&a, &b) < 0;
    });
    array_t* order = array_make(node_t*, 0);
    for (fanin_record_t* record : sorted) {
        array_store_last(node_t*, order, record->node);
        FREE(record);
    }
    array_free(records);
    release(top, t);
    return order;
}

array_t* pld_shuffle(array_t* nodes) {
    int n = array_length(nodes);
    std::vector<bool> taken(n, false);
    array_t* shuffled = array_make(node_t*, n);
    for (int k = 0; k < n; k++) {
        // Scales r, at most 32767, to a position from 0 to n-k-1 among the elements still free.
        // With n = 5, k = 2 and r = 16384 the product 3 * 16384 / 32768 gives 1, the second of the
        // three free elements. The product is formed in long long to avoid overflow.
        long r = util_random() % 32768;
        int t = (int)((long long)(n - k) * r / 32768);
        for (int i = 0; i < n; i++) {
            if (taken[i])
                continue;
            // Counts down over free elements only, so each element is taken exactly once.
            if (t-- == 0) {
                taken[i] = true;
                array_store_last(node_t*, shuffled, array_item(node_t*, nodes, i));
                break;
            }
        }
    }
    return shuffled;
}
