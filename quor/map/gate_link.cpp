// The fanout sinks of a node in the virtual network: a table keyed by
// (sink, pin) holding the load and required time of each, its walk, and the
// total load and earliest required time over the sinks.
#include <cstdint>

#include "map/map.h"
#include "util/util.h"

namespace {

struct link_key_t {
    node_t* sink;
    int pin;
};

struct link_value_t {
    double load;
    delay_time_t required;
};

int link_compare(const char* key1, const char* key2) {
    const link_key_t* a = (const link_key_t*)key1;
    const link_key_t* b = (const link_key_t*)key2;
    if (a->sink != b->sink)
        return a->sink < b->sink ? -1 : 1;
    return a->pin < b->pin ? -1 : a->pin > b->pin ? 1 : 0;
}

int link_hash(const char* key, int modulus) {
    const link_key_t* link = (const link_key_t*)key;
    return (int)(((uintptr_t)link->sink + (uintptr_t)(intptr_t)link->pin) % (uintptr_t)modulus);
}

// The table every record starts with: empty, shared, never written. A node
// gets a table of its own with its first link, so that the many records
// that never get one (every gate bound outside the fanout optimisation)
// cost no table. Reading it is reading an empty table.
st_table_t* shared_empty_table() {
    static st_table_t* empty = st_init_table(link_compare, link_hash);
    return empty;
}

st_table_t* table_of(node_t* node) { return map_record_of(node)->gate_link; }

// The node's table, its own one made on the first write.
st_table_t* writable_table_of(node_t* node) {
    map_t* record = map_record_of(node);
    if (record->gate_link == shared_empty_table())
        record->gate_link = st_init_table(link_compare, link_hash);
    return record->gate_link;
}

// Releases every key and value of a table, then the table (not the shared
// empty one).
void free_table(st_table_t* table) {
    if (table == shared_empty_table())
        return;
    st_generator_t* gen = st_init_gen(table);
    char *key, *value;
    while (st_gen(gen, &key, &value)) {
        FREE(key);
        FREE(value);
    }
    st_free_gen(gen);
    st_free_table(table);
}

void fill_link(gate_link_t* link, const char* key, const char* value) {
    const link_key_t* found_key = (const link_key_t*)key;
    const link_value_t* found = (const link_value_t*)value;
    link->sink = found_key->sink;
    link->pin = found_key->pin;
    link->load = found->load;
    link->required = found->required;
}

} // namespace

void gate_link_init(node_t* node) {
    map_t* record = map_record_of(node);
    record->gate_link = shared_empty_table();
    record->gate_link_gen = nullptr;
}

void gate_link_put(node_t* node, gate_link_t* link) {
    link_key_t key = {link->sink, link->pin};
    char** slot;
    link_value_t* value;
    st_table_t* table = writable_table_of(node);
    if (st_find(table, (char*)&key, &slot)) {
        value = (link_value_t*)*slot;
    } else {
        /* a new entry owns copies of its key and value */
        link_key_t* stored = ALLOC(link_key_t, 1);
        *stored = key;
        value = ALLOC(link_value_t, 1);
        st_insert(table, (char*)stored, (char*)value);
    }
    value->load = link->load;
    value->required = link->required;
}

int gate_link_get(node_t* node, gate_link_t* link) {
    link_key_t key = {link->sink, link->pin};
    char* value;
    if (!st_lookup(table_of(node), (char*)&key, &value))
        return 0;
    link->load = ((link_value_t*)value)->load;
    link->required = ((link_value_t*)value)->required;
    return 1;
}

void gate_link_remove(node_t* node, gate_link_t* link) {
    link_key_t key = {link->sink, link->pin};
    char* stored = (char*)&key;
    char* value;
    if (st_delete(table_of(node), &stored, &value)) {
        FREE(stored);
        FREE(value);
    }
}

void gate_link_delete_all(node_t* node) {
    gate_link_free(node);
    gate_link_init(node);
}

void gate_link_free(node_t* node) {
    map_t* record = map_record_of(node);
    if (record->gate_link_gen)
        st_free_gen(record->gate_link_gen);
    record->gate_link_gen = nullptr;
    if (record->gate_link)
        free_table(record->gate_link);
    record->gate_link = nullptr;
}

int gate_link_n_elts(node_t* node) { return table_of(node)->num_entries; }

int gate_link_is_empty(node_t* node) { return gate_link_n_elts(node) == 0; }

int gate_link_first(node_t* node, gate_link_t* link) {
    map_t* record = map_record_of(node);
    if (record->gate_link_gen)
        st_free_gen(record->gate_link_gen);
    record->gate_link_gen = st_init_gen(record->gate_link);
    return gate_link_next(node, link);
}

int gate_link_next(node_t* node, gate_link_t* link) {
    map_t* record = map_record_of(node);
    char *key, *value;
    if (!st_gen(record->gate_link_gen, &key, &value)) {
        st_free_gen(record->gate_link_gen);
        record->gate_link_gen = nullptr;
        return 0;
    }
    fill_link(link, key, value);
    return 1;
}

double gate_link_compute_load(node_t* node) {
    double load = 0.0;
    gate_link_t link;
    for (int more = gate_link_first(node, &link); more; more = gate_link_next(node, &link))
        load += link.load;
    return load + map_compute_wire_load(gate_link_n_elts(node));
}

delay_time_t gate_link_compute_min_required(node_t* node) {
    delay_time_t earliest = PLUS_INFINITY;
    gate_link_t link;
    for (int more = gate_link_first(node, &link); more; more = gate_link_next(node, &link)) {
        if (link.required.rise < earliest.rise)
            earliest.rise = link.required.rise;
        if (link.required.fall < earliest.fall)
            earliest.fall = link.required.fall;
    }
    return earliest;
}
