// A value per state of one state transition graph, found by the state's
// address: open addressing over a power-of-two table made once with every
// state of the graph.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graph/graph.h"
#include "list/list.h"
#include "stg/stg.h"

template <class V> class bwd_state_table_t {
  public:
    // Every state of the graph, each with the initial value.
    bwd_state_table_t(stg_t* stg, const V& initial) {
        size_t states = (size_t)lsLength(g_get_vertices(stg));
        size_t size = 16;
        while (size < 2 * states)
            size *= 2;
        keys_.assign(size, nullptr);
        values_.assign(size, initial);
        for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
            keys_[slot((vertex_t*)item->data)] = (vertex_t*)item->data;
    }
    // The state's value; null for a state not of the graph.
    V* find(vertex_t* state) {
        size_t at = slot(state);
        return keys_[at] ? &values_[at] : nullptr;
    }
    const V* find(vertex_t* state) const {
        size_t at = slot(state);
        return keys_[at] ? &values_[at] : nullptr;
    }

  private:
    // The slot of the state, or the empty slot that ends its probe.
    size_t slot(vertex_t* state) const {
        size_t mask = keys_.size() - 1;
        size_t at = (size_t)(((uintptr_t)state * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (keys_[at] && keys_[at] != state)
            at = (at + 1) & mask;
        return at;
    }
    std::vector<vertex_t*> keys_;
    std::vector<V> values_;
};
