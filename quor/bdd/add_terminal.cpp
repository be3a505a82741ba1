// ADD terminals: one node per value (values closer than the epsilon taken
// as one), found through a list ordered by value; their value slots; the
// zero, infinity and background terminals; diagrams with their terminals
// mapped.
#include <cmath>
#include <cstring>

#include "bdd/step_support.h"

namespace {

double value_of(const dd_manager_t* m, uint32_t node) {
    return node == 1 ? 1.0 : m->add.values[m->nodes[node].next & DD_LINK_MASK];
}

int same_value(double a, double b) { return a == b || std::fabs(a - b) < DD_ADD_EPSILON; }

// The list by value and the slot table at their first use: the constant
// one is the terminal 1.0, in slot 0.
void start_terminals(dd_manager_t* m) {
    dd_add_terminals_t* t = &m->add;
    if (t->values)
        return;
    t->slot_capacity = 16;
    t->values = (double*)dd_must_realloc(nullptr, t->slot_capacity * sizeof(double));
    t->free_slots = (uint32_t*)dd_must_realloc(nullptr, t->slot_capacity * sizeof(uint32_t));
    t->capacity = 16;
    t->by_value = (uint32_t*)dd_must_realloc(nullptr, t->capacity * sizeof(uint32_t));
    t->values[0] = 1.0;
    t->by_value[0] = 1;
    t->count = 1;
    /* the slots after 0 are free, the lowest handed out first */
    for (uint32_t slot = t->slot_capacity; slot-- > 1;)
        t->free_slots[t->free_count++] = slot;
    dd_account_memory(m, (long)(t->slot_capacity * (sizeof(double) + sizeof(uint32_t)) +
                                t->capacity * sizeof(uint32_t)));
}

uint32_t take_slot(dd_manager_t* m) {
    dd_add_terminals_t* t = &m->add;
    if (t->free_count == 0) {
        uint32_t old = t->slot_capacity;
        t->slot_capacity *= 2;
        t->values = (double*)dd_must_realloc(t->values, t->slot_capacity * sizeof(double));
        t->free_slots =
            (uint32_t*)dd_must_realloc(t->free_slots, t->slot_capacity * sizeof(uint32_t));
        for (uint32_t slot = t->slot_capacity; slot-- > old;)
            t->free_slots[t->free_count++] = slot;
        dd_account_memory(m, (long)(old * (sizeof(double) + sizeof(uint32_t))));
    }
    return t->free_slots[--t->free_count];
}

// The first position in the list whose value is not below `value`.
uint32_t position_of(const dd_manager_t* m, double value) {
    uint32_t low = 0, high = m->add.count;
    while (low < high) {
        uint32_t middle = (low + high) / 2;
        if (value_of(m, m->add.by_value[middle]) < value)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// A new terminal node, entered in the list; 0 when storage is full.
uint32_t make_terminal(dd_manager_t* m, double value) {
    uint32_t id = dd_allocate_node(m);
    if (!id)
        return 0;
    /* found after the allocation, which may have collected */
    uint32_t position = position_of(m, value);
    dd_node_t* n = &m->nodes[id];
    n->then_edge = DD_ONE;
    n->else_edge = DD_ONE;
    n->level = DD_CONSTANT_LEVEL;
    n->ref = 0;
    uint32_t slot = take_slot(m);
    m->add.values[slot] = value;
    n->next = slot;
    dd_add_terminals_t* t = &m->add;
    if (t->count == t->capacity) {
        t->by_value = (uint32_t*)dd_must_realloc(t->by_value, 2 * t->capacity * sizeof(uint32_t));
        dd_account_memory(m, (long)(t->capacity * sizeof(uint32_t)));
        t->capacity *= 2;
    }
    memmove(&t->by_value[position + 1], &t->by_value[position],
            (t->count - position) * sizeof(uint32_t));
    t->by_value[position] = id;
    t->count++;
    m->keys++;
    long live = (long)(m->keys - m->dead);
    if (live > m->peak_live)
        m->peak_live = live;
    return id;
}

// The terminal of the value, fresh or alive; DD_NO_EDGE when storage is
// full.
dd_edge_t terminal(dd_manager_t* m, double value) {
    if (std::isnan(value))
        value = 0.0;
    start_terminals(m);
    uint32_t position = position_of(m, value);
    /* the neighbours on either side may lie within the epsilon */
    for (uint32_t p : {position, position - 1}) {
        if (p >= m->add.count)
            continue;
        uint32_t id = m->add.by_value[p];
        if (same_value(value_of(m, id), value)) {
            if (m->nodes[id].ref == 0)
                dd_reclaim(m, id);
            return id << 1;
        }
    }
    return make_terminal(m, value) << 1;
}

// A terminal kept for good: its reference count saturated and left out of
// the node counts.
dd_edge_t permanent_terminal(dd_manager_t* m, uint32_t* node, double value) {
    if (*node)
        return *node << 1;
    dd_edge_t r = terminal(m, value);
    if (!r)
        return DD_NO_EDGE;
    /* fresh or alive, counted among the keys until now */
    dd_node(m, r)->ref = DD_REF_SATURATED;
    m->keys--;
    *node = r >> 1;
    return r;
}

dd_edge_t map_terminals_step(dd_manager_t* m, dd_edge_t f,
                             const std::function<dd_edge_t(dd_edge_t)>& leaf,
                             dd_edge_memo_t* memo) {
    if (dd_is_terminal(m, f))
        return leaf(f);
    dd_memo_key_t key = {f, 0, 0, 0};
    dd_edge_t r = memo->find(key);
    if (r)
        return r;
    dd_edge_t t = map_terminals_step(m, dd_then(m, f), leaf, memo);
    if (!t)
        return DD_NO_EDGE;
    r = dd_join_owned(m, dd_level(m, f), t, map_terminals_step(m, dd_else(m, f), leaf, memo));
    return memo->remember(key, r);
}

} // namespace

dd_edge_t dd_map_terminals(dd_manager_t* m, dd_edge_t f,
                           const std::function<dd_edge_t(dd_edge_t)>& leaf) {
    dd_edge_memo_t memo(m);
    return map_terminals_step(m, f, leaf, &memo);
}

void dd_add_forget_terminal(dd_manager_t* m, uint32_t node) {
    m->add.free_slots[m->add.free_count++] = m->nodes[node].next & DD_LINK_MASK;
}

void dd_add_list_terminals(dd_manager_t* m) {
    dd_add_terminals_t* t = &m->add;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < t->count; i++)
        if (m->nodes[t->by_value[i]].level == DD_CONSTANT_LEVEL)
            t->by_value[kept++] = t->by_value[i];
    t->count = kept;
}

void dd_add_free_terminals(dd_manager_t* m) {
    dd_free(m->add.values);
    dd_free(m->add.free_slots);
    dd_free(m->add.by_value);
    dd_free(m->add_operators);
}

dd_edge_t dd_add_const(dd_manager_t* m, double value) {
    return dd_hand_over(m, terminal(m, value));
}

int dd_is_add_terminal(const dd_manager_t* m, dd_edge_t f) { return dd_is_terminal(m, f); }

double dd_add_value(const dd_manager_t* m, dd_edge_t f) { return value_of(m, f >> 1); }

dd_edge_t dd_add_zero(dd_manager_t* m) { return permanent_terminal(m, &m->add.zero, 0.0); }

dd_edge_t dd_add_plus_infinity(dd_manager_t* m) {
    return permanent_terminal(m, &m->add.plus_infinity, HUGE_VAL);
}

dd_edge_t dd_add_background(dd_manager_t* m) {
    if (!m->add.background)
        m->add.background = dd_add_zero(m);
    return dd_hand_over(m, m->add.background);
}

void dd_add_set_background(dd_manager_t* m, dd_edge_t background) {
    dd_ref(m, background);
    if (m->add.background)
        dd_deref(m, m->add.background);
    m->add.background = background;
}
