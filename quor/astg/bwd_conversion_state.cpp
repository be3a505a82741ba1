// The tables the last conversion leaves behind, the state-name cache, the
// cache of newly enabled signals per transition and the note of a graph
// found strongly connected. Each cache serves one
// graph and is dropped when that graph is released.
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

// The graph the reduction last found strongly connected, until asked.
stg_t* connected_stg = nullptr;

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
    if (stg == connected_stg)
        connected_stg = nullptr;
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

// Blocks of the conversion's tables cut from chunks that go all at once
// with the tables.
class block_store {
  public:
    // `bytes` bytes aligned for pointers.
    void* make(size_t bytes) {
        bytes = (bytes + sizeof(void*) - 1) & ~(sizeof(void*) - 1);
        if (bytes > (size_t)(end_ - next_))
            new_chunk(bytes);
        void* block = next_;
        next_ += bytes;
        return block;
    }
    bool holds(const void* block) const {
        const char* at = (const char*)block;
        for (size_t i = 0; i < chunks_.size(); i++)
            if (at >= chunks_[i].get() && at < chunks_[i].get() + sizes_[i])
                return true;
        return false;
    }
    void clear() {
        chunks_.clear();
        sizes_.clear();
        next_ = end_ = nullptr;
    }

  private:
    void new_chunk(size_t bytes) {
        size_t size = sizes_.empty() ? 64 * 1024 : std::min<size_t>(2 * sizes_.back(), 8u << 20);
        size = std::max(size, bytes);
        chunks_.emplace_back(new char[size]);
        sizes_.push_back(size);
        next_ = chunks_.back().get();
        end_ = next_ + size;
    }
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<size_t> sizes_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// The lists of fired transitions that the conversion makes, one per move:
// each a list record with its places right after it.
block_store& fired_lists() {
    static block_store store;
    return store;
}

void release_marking_lists(st_table_t* state_marking) {
    st_generator_t* gen = st_init_gen(state_marking);
    char *key, *list;
    while (st_gen(gen, &key, &list)) {
        array_t* markings = (array_t*)list;
        for (int i = 0; i < array_length(markings); i++)
            astg_delete_marking(array_item(astg_marking_t*, markings, i));
        array_free(markings);
    }
    st_free_gen(gen);
}

void release_array_values(st_table_t* table) {
    st_generator_t* gen = st_init_gen(table);
    char *key, *list;
    while (st_gen(gen, &key, &list))
        bwd_free_fired_list((array_t*)list);
    st_free_gen(gen);
}

} // namespace

void bwd_note_connected(stg_t* stg) {
    watch_releases();
    connected_stg = stg;
}

bool bwd_take_connected(stg_t* stg) {
    bool known = stg && stg == connected_stg;
    connected_stg = nullptr;
    return known;
}

void bwd_renew_tables() {
    /* the marking pairs hold markings of the tables released here */
    bwd_free_marking_pairs();
    if (global_edge_trans) {
        release_array_values(global_edge_trans);
        st_free_table(global_edge_trans);
    }
    if (global_state_marking) {
        release_marking_lists(global_state_marking);
        st_free_table(global_state_marking);
    }
    if (global_marking_state)
        st_free_table(global_marking_state);
    fired_lists().clear();
    global_edge_trans = bwd_lookup_table(st_ptrcmp, st_ptrhash);
    global_marking_state = bwd_lookup_table(bwd_marking_cmp, bwd_marking_hash);
    global_state_marking = bwd_lookup_table(st_ptrcmp, st_ptrhash);
}

array_t* bwd_new_fired_list(int count) {
    array_t* list = (array_t*)fired_lists().make(sizeof(array_t) + (size_t)count * sizeof(void*));
    list->data = (char*)(list + 1);
    list->count = 0;
    list->capacity = count;
    list->object_size = (int)sizeof(void*);
    list->insert_guard = -(int)sizeof(void*);
    return list;
}



void bwd_free_fired_list(array_t* list) {
    if (!fired_lists().holds(list))
        array_free(list);
}

vertex_t* bwd_get_state_by_name(stg_t* stg, const char* name) {
    if (stg != state_cached_stg) {
        watch_releases();
        state_cache.clear();
        state_cached_stg = stg;
        for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
            state_cache.emplace(bwd_state_name((vertex_t*)item->data), (vertex_t*)item->data);
    }
    static std::string key; // the name as a key, its room kept between calls
    key.assign(name);
    auto found = state_cache.find(key);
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
        new_enabled_cache.reserve((size_t)lsLength(g_get_edges(stg)));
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
