// The classes of the states of a converted graph: every state a class of
// its own, or with pre-minimisation the states entered by moves that enable
// no new signal joined to the class they are reached from; then the graph
// of one state per class.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

struct classing {
    stg_t* stg;
    int pre_minimize;
    st_table_t* state_class;
    array_t* class_names; // the names of the states that opened the classes (theirs)
    int n_classes = 0;
};

bool has_class(classing& work, vertex_t* state) {
    char* value;
    return st_lookup(work.state_class, (const char*)state, &value) != 0;
}

bool enables_nothing(edge_t* move) {
    return bwd_new_enabled_signals(move, global_edge_trans, global_state_marking) == 0;
}

// A state opens a class unless a move from another state enabling nothing
// enters it.
bool is_kept(classing& work, vertex_t* state) {
    if (!work.pre_minimize)
        return true;
    for (lsHandle_t* item = g_get_in_edges(state)->first; item; item = item->next) {
        edge_t* move = (edge_t*)item->data;
        if (g_e_source(move) != state && enables_nothing(move))
            return false;
    }
    return true;
}

// The states reached from `kept` by moves that enable nothing join its
// class, depth first.
void remove_subset_states(classing& work, vertex_t* kept, int number, array_t* members) {
    std::vector<lsHandle_t*> walk{g_get_out_edges(kept)->first};
    while (!walk.empty()) {
        lsHandle_t* item = walk.back();
        if (!item) {
            walk.pop_back();
            continue;
        }
        walk.back() = item->next;
        edge_t* move = (edge_t*)item->data;
        vertex_t* dest = g_e_dest(move);
        if (dest == g_e_source(move) || has_class(work, dest) || !enables_nothing(move))
            continue;
        st_insert(work.state_class, (const char*)dest, (char*)(std::intptr_t)number);
        array_store_last(char*, members, util_strsav(bwd_state_name(dest)));
        if (astg_debug_flag > 1)
            fprintf(quorout, "removing subset state %s (%d)\n", bwd_state_name(dest), number);
        walk.push_back(g_get_out_edges(dest)->first);
    }
}

void open_class(classing& work, vertex_t* state) {
    int number = work.n_classes++;
    const char* name = bwd_state_name(state);
    st_insert(work.state_class, (const char*)state, (char*)(std::intptr_t)number);
    array_store_last(const char*, work.class_names, name);
    array_t* members = array_make(char*, 0);
    array_store_last(char*, members, util_strsav(name));
    st_insert(global_orig_stg_names, util_strsav(name), (char*)members);
    if (astg_debug_flag > 1)
        fprintf(quorout, "keeping state %s (%d)\n", name, number);
    if (work.pre_minimize)
        remove_subset_states(work, state, number, members);
}

} // namespace

stg_t* bwd_class_reduction(stg_t* stg, int pre_minimize) {
    /* the graph and the class members replace the previous conversion's */
    stg_free(global_orig_stg);
    global_orig_stg = stg;
    bwd_release_class_members(global_orig_stg_names);
    global_orig_stg_names = st_init_table(strcmp, st_strhash);

    classing work{stg, pre_minimize, bwd_lookup_table(st_ptrcmp, st_ptrhash),
                  array_make(char*, 0)};
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        if (!has_class(work, state) && is_kept(work, state))
            open_class(work, state);
    }
    /* a state that no absorption reached opens a class of its own */
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
        if (!has_class(work, (vertex_t*)item->data))
            open_class(work, (vertex_t*)item->data);

    stg_t* reduced = bwd_reduced_stg(stg, work.state_class, global_orig_stg_names,
                                     work.class_names, work.n_classes);
    st_free_table(work.state_class);
    array_free(work.class_names);
    return reduced;
}

void bwd_release_class_members(st_table_t* members) {
    if (!members)
        return;
    st_generator_t* gen = st_init_gen(members);
    char *key, *list;
    while (st_gen(gen, &key, &list)) {
        FREE(key);
        bwd_free_name_list((array_t*)list);
    }
    st_free_gen(gen);
    st_free_table(members);
}
