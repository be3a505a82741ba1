// A small open-addressed map from node numbers to values, for the walks
// that remember one result per node during one call.
#pragma once

#include <cstring>

#include "bdd/bdd_internal.h"

template <typename Value> struct dd_node_map_t {
    uint32_t* keys = nullptr; // 0 = empty slot (node 0 is never a key)
    Value* values = nullptr;
    uint32_t mask = 0;
    uint32_t count = 0;

    dd_node_map_t() { resize(64); }
    ~dd_node_map_t() {
        dd_free(keys);
        dd_free(values);
    }
    dd_node_map_t(const dd_node_map_t&) = delete;
    dd_node_map_t& operator=(const dd_node_map_t&) = delete;

    uint32_t slot_of(uint32_t key) const {
        return (uint32_t)(((uint64_t)key * 0x9e3779b97f4a7c15ull) >> 32) & mask;
    }
    Value* find(uint32_t key) {
        for (uint32_t slot = slot_of(key);; slot = (slot + 1) & mask) {
            if (keys[slot] == key) return &values[slot];
            if (keys[slot] == 0) return nullptr;
        }
    }
    void insert(uint32_t key, Value value) {
        if ((count + 1) * 2 > mask + 1) resize((mask + 1) * 2);
        place(key, value);
        count++;
    }
    // Puts a key not in the map in the first empty slot from its home on.
    void place(uint32_t key, Value value) {
        uint32_t slot = slot_of(key);
        while (keys[slot] != 0)
            slot = (slot + 1) & mask;
        keys[slot] = key;
        values[slot] = value;
    }
    void resize(uint32_t size) {
        uint32_t* old_keys = keys;
        Value* old_values = values;
        uint32_t old_size = keys ? mask + 1 : 0;
        keys = (uint32_t*)dd_must_realloc(nullptr, (std::size_t)size * sizeof(uint32_t));
        values = (Value*)dd_must_realloc(nullptr, (std::size_t)size * sizeof(Value));
        memset(keys, 0, (std::size_t)size * sizeof(uint32_t));
        mask = size - 1;
        for (uint32_t i = 0; i < old_size; i++)
            if (old_keys[i] != 0) place(old_keys[i], old_values[i]);
        dd_free(old_keys);
        dd_free(old_values);
    }
};
