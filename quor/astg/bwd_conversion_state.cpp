// The tables the last conversion leaves behind, the state-name cache and
// the cache of newly enabled signals per transition. Each cache serves one
// graph and is dropped when that graph is released.
#include <string>
#include <unordered_map>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "util/util.h"

stg_t* global_orig_stg = nullptr;
st_table_t* global_orig_stg_names = nullptr;
st_table_t* global_edge_trans = nullptr;
st_table_t* global_state_marking = nullptr;
st_table_t* global_marking_state = nullptr;

namespace {

stg_t* state_cached_stg = nullptr;
std::unordered_map<std::string, vertex_t*> state_cache;

stg_t* new_enabled_cached_stg = nullptr;
std::unordered_map<edge_t*, astg_scode> new_enabled_cache;

// A released graph takes its cached entries along.
void forget_graph(stg_t* stg) {
    if (stg == state_cached_stg) {
        state_cache.clear();
        state_cached_stg = nullptr;
    }
    if (stg == new_enabled_cached_stg) {
        new_enabled_cache.clear();
        new_enabled_cached_stg = nullptr;
    }
    if (stg == global_orig_stg)
        global_orig_stg = nullptr;
}

void watch_releases() { stg_add_free_hook(forget_graph); }

// The union of the enabled sets of the state's markings.
astg_scode enabled_in(vertex_t* state, st_table_t* state_marking) {
    char* markings;
    astg_scode enabled = 0;
    if (st_lookup(state_marking, (const char*)state, &markings))
        for (int i = 0; i < array_length((array_t*)markings); i++)
            enabled |= array_item(astg_marking_t*, (array_t*)markings, i)->enabled;
    return enabled;
}

} // namespace

vertex_t* bwd_get_state_by_name(stg_t* stg, const char* name) {
    if (stg != state_cached_stg) {
        watch_releases();
        state_cache.clear();
        state_cached_stg = stg;
        for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
            state_cache.emplace(bwd_state_name((vertex_t*)item->data), (vertex_t*)item->data);
    }
    auto found = state_cache.find(name);
    return found == state_cache.end() ? nullptr : found->second;
}

void bwd_cache_new_state(stg_t* stg, vertex_t* state) {
    if (stg == state_cached_stg)
        state_cache.emplace(bwd_state_name(state), state);
}

void bwd_forget_state(stg_t* stg, vertex_t* state) {
    if (stg == state_cached_stg) {
        auto found = state_cache.find(bwd_state_name(state));
        if (found != state_cache.end() && found->second == state)
            state_cache.erase(found);
    }
    if (stg == new_enabled_cached_stg) {
        for (lsHandle_t* item = g_get_in_edges(state)->first; item; item = item->next)
            new_enabled_cache.erase((edge_t*)item->data);
        for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next)
            new_enabled_cache.erase((edge_t*)item->data);
    }
}

astg_scode bwd_new_enabled_signals(edge_t* transition, st_table_t* edge_trans,
                                   st_table_t* state_marking) {
    stg_t* stg = g_edge_graph(transition);
    if (stg != new_enabled_cached_stg) {
        watch_releases();
        new_enabled_cache.clear();
        new_enabled_cached_stg = stg;
    }
    auto cached = new_enabled_cache.find(transition);
    if (cached != new_enabled_cache.end())
        return cached->second;

    /* enabled before and after the move, and the signals that moved */
    astg_scode before = enabled_in(g_e_source(transition), state_marking);
    astg_scode after = enabled_in(g_e_dest(transition), state_marking);
    astg_scode fired = 0;
    char* fired_list;
    if (st_lookup(edge_trans, (const char*)transition, &fired_list))
        for (int i = 0; i < array_length((array_t*)fired_list); i++) {
            astg_vertex_t* trans = array_item(astg_vertex_t*, (array_t*)fired_list, i);
            if (trans->signal)
                fired |= bwd_astg_state_bit(trans->signal);
        }

    /* a signal that fired and is enabled again counts as newly enabled */
    if (after & fired)
        before &= ~fired;
    astg_scode result = after & ~before;
    new_enabled_cache[transition] = result;
    return result;
}

void bwd_free_name_list(array_t* names) {
    for (int i = 0; i < array_length(names); i++) {
        char* name = array_item(char*, names, i);
        FREE(name);
    }
    array_free(names);
}
