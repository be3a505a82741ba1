// ZDD variables and their order, ZDD nodes, and the variables of covers
// ordered as the BDD variables are.
#include <algorithm>
#include <vector>

#include "bdd/zdd_internal.h"
#include "util/util.h"

namespace {

void grow_zdd_arrays(dd_manager_t* m, int needed) {
    if (needed <= m->zdd_var_capacity)
        return;
    int capacity = m->zdd_var_capacity ? m->zdd_var_capacity : 16;
    while (capacity < needed)
        capacity *= 2;
    m->zdd_level_of_index = REALLOC(uint16_t, m->zdd_level_of_index, capacity);
    m->zdd_index_at_level = REALLOC(uint16_t, m->zdd_index_at_level, capacity);
    dd_account_memory(m, (long)(capacity - m->zdd_var_capacity) * 4);
    m->zdd_var_capacity = capacity;
}

// Gives every ZDD node the level its variable has under the new order
// (which keeps the relative order of the variables in use) and rebuilds
// the unique table.
void relevel(dd_manager_t* m, const std::vector<int>& level_of_index) {
    for (uint32_t id = DD_FIRST_NODE; id < m->unused_from; id++) {
        dd_node_t* n = &m->nodes[id];
        if (n->level < DD_FREE_LEVEL && (n->then_edge & DD_ZDD_TAG))
            n->level = (uint16_t)level_of_index[m->zdd_index_at_level[n->level]];
    }
    for (int i = 0; i < (int)level_of_index.size(); i++) {
        m->zdd_level_of_index[i] = (uint16_t)level_of_index[i];
        m->zdd_index_at_level[level_of_index[i]] = (uint16_t)i;
    }
    dd_unique_rebuild(m);
}

} // namespace

int dd_zdd_make_vars_up_to(dd_manager_t* m, int index) {
    if (index < 0 || index >= DD_MAX_VARS)
        return 0;
    grow_zdd_arrays(m, index + 1);
    for (int i = m->zdd_var_count; i <= index; i++) {
        m->zdd_level_of_index[i] = (uint16_t)i;
        m->zdd_index_at_level[i] = (uint16_t)i;
    }
    if (index >= m->zdd_var_count)
        m->zdd_var_count = index + 1;
    return 1;
}

dd_edge_t dd_zdd_join_owned(dd_manager_t* m, int level, dd_edge_t t, dd_edge_t e) {
    if (!t || !e)
        return dd_consume2(m, DD_NO_EDGE, t, e);
    if (t == dd_add_zero(m))
        return e;
    dd_edge_t r = dd_hand_over(m, dd_find_or_add(m, (uint16_t)level, t | DD_ZDD_TAG, e));
    return dd_consume2(m, r, t, e);
}

int dd_zdd_var_count(const dd_manager_t* m) { return m->zdd_var_count; }
int dd_zdd_level_of_index(const dd_manager_t* m, int index) { return m->zdd_level_of_index[index]; }
int dd_zdd_index_at_level(const dd_manager_t* m, int level) { return m->zdd_index_at_level[level]; }
int dd_zdd_index(const dd_manager_t* m, dd_edge_t f) {
    int level = dd_zdd_level(m, f);
    return level == DD_CONSTANT_LEVEL ? DD_CONSTANT_INDEX : m->zdd_index_at_level[level];
}
dd_edge_t dd_zdd_then(const dd_manager_t* m, dd_edge_t f) { return dd_zdd_then_fast(m, f); }
dd_edge_t dd_zdd_else(const dd_manager_t* m, dd_edge_t f) { return dd_zdd_else_fast(m, f); }

dd_edge_t dd_zdd_node(dd_manager_t* m, int index, dd_edge_t t, dd_edge_t e) {
    if (!dd_add_zero(m) || !dd_zdd_make_vars_up_to(m, index))
        return DD_NO_EDGE;
    int level = m->zdd_level_of_index[index];
    if (dd_zdd_level(m, t) <= level || dd_zdd_level(m, e) <= level)
        return DD_NO_EDGE;
    return dd_zdd_join_owned(m, level, dd_copy(m, t), dd_copy(m, e));
}

int dd_zdd_vars_from_bdd_vars(dd_manager_t* m, int multiplicity) {
    if (multiplicity < 1 || (long)multiplicity * m->var_count > DD_MAX_VARS)
        return 0;
    int wanted = multiplicity * m->var_count;
    int count = std::max(wanted, m->zdd_var_count);
    /* the order asked for: variable k with BDD variable k / multiplicity,
       the variables beyond below them in their present order */
    std::vector<std::pair<long, int>> keyed; // (place, index)
    for (int k = 0; k < count; k++) {
        long place =
            k < wanted ? (long)multiplicity * m->level_of_index[k / multiplicity] + k % multiplicity
                       : (long)wanted + m->zdd_level_of_index[k];
        keyed.push_back({place, k});
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<int> level_of_index(count);
    for (int level = 0; level < count; level++)
        level_of_index[keyed[level].second] = level;
    /* the variables there are keep their relative order, else nothing moves */
    for (int level = 1; level < m->zdd_var_count; level++)
        if (level_of_index[m->zdd_index_at_level[level - 1]] >
            level_of_index[m->zdd_index_at_level[level]])
            return 0;
    grow_zdd_arrays(m, count);
    relevel(m, level_of_index);
    m->zdd_var_count = count;
    return 1;
}
