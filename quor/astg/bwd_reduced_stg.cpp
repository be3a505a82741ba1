// The state transition graph of one deterministic state per class of a
// graph's states; classes merge where a connected result needs it.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "astg/bwd_state_table.h"
#include "quor.h"
#include "util/util.h"

namespace {

int class_of(st_table_t* state_class, vertex_t* state) {
    char* value = nullptr;
    st_lookup(state_class, (const char*)state, &value);
    return (int)(std::intptr_t)value;
}

// The classes of a graph's states as the class table gives them, read once
// per pass.
class state_classes {
  public:
    state_classes(stg_t* stg, st_table_t* state_class) : numbers_(stg, 0) {
        for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
            *numbers_.find((vertex_t*)item->data) = class_of(state_class, (vertex_t*)item->data);
    }
    // The class of a state of the graph (as class_of for any other).
    int of(vertex_t* state, st_table_t* state_class) const {
        const int* number = numbers_.find(state);
        return number ? *number : class_of(state_class, state);
    }

  private:
    bwd_state_table_t<int> numbers_;
};

// Class `from` joins class `into`: its states and its member names.
void merge_class(stg_t* stg, st_table_t* state_class, st_table_t* class_members,
                 array_t* class_names, int from, int into) {
    if (astg_debug_flag > 1)
        fprintf(quorout, "merging class %d into %d\n", from, into);
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
        if (class_of(state_class, (vertex_t*)item->data) == from)
            st_insert(state_class, (const char*)item->data, (char*)(std::intptr_t)into);
    if (!class_members || !class_names)
        return;
    char* key = array_item(char*, class_names, from);
    char* list;
    char* target;
    if (!st_lookup(class_members, array_item(char*, class_names, into), &target) ||
        !st_delete(class_members, &key, &list))
        return;
    array_t* members = (array_t*)list;
    for (int i = 0; i < array_length(members); i++)
        array_store_last(char*, (array_t*)target, array_item(char*, members, i));
    array_free(members);
    FREE(key);
}

// The class states of one pass (null for a merged class).
std::vector<vertex_t*> make_class_states(stg_t* reduced, array_t* class_names, int n_classes,
                                         const std::vector<bool>& merged) {
    std::vector<vertex_t*> states((size_t)n_classes, nullptr);
    for (int j = 0; j < n_classes; j++) {
        if (merged[(size_t)j])
            continue;
        if (class_names) {
            states[(size_t)j] = stg_create_state(reduced, array_item(char*, class_names, j), nullptr);
            continue;
        }
        std::string name = "s" + std::to_string(j);
        states[(size_t)j] = stg_create_state(reduced, name.c_str(), nullptr);
    }
    return states;
}

// True when more than one component was found (listed at debug level above
// 1, with the warning); otherwise the graph is noted as strongly connected.
bool warn_if_disconnected(stg_t* reduced) {
    array_t* components = graph_scc(reduced);
    bool disconnected = array_length(components) >= 2;
    if (disconnected) {
        if (astg_debug_flag > 1)
            bwd_print_components(components);
        fprintf(quorerr, "warning: forcing a connected state transition graph\n");
        fprintf(quorerr, "  (may not work if the signal transition graph had critical races)\n");
    } else {
        bwd_note_connected(reduced);
    }
    astg_free_components(components);
    return disconnected;
}

} // namespace

stg_t* bwd_reduced_stg(stg_t* stg, st_table_t* state_class, st_table_t* class_members,
                       array_t* class_names, int n_classes) {
    std::vector<bool> merged((size_t)n_classes, false);
    int pass = 0;
    while (true) {
        /* one state per class that is left */
        stg_t* reduced = stg_alloc();
        bwd_set_int_slot(reduced, STG_NUM_INPUTS, bwd_int_slot(stg, STG_NUM_INPUTS));
        bwd_set_int_slot(reduced, STG_NUM_OUTPUTS, bwd_int_slot(stg, STG_NUM_OUTPUTS));
        std::vector<vertex_t*> states = make_class_states(reduced, class_names, n_classes, merged);
        const state_classes classes(stg, state_class);

        /* the moves between classes first, then every move of the state */
        bool restart = false;
        for (lsHandle_t* s = g_get_vertices(stg)->first; s && !restart; s = s->next) {
            vertex_t* state = (vertex_t*)s->data;
            int j = classes.of(state, state_class);
            for (lsHandle_t* t = g_get_out_edges(state)->first; t; t = t->next) {
                edge_t* move = (edge_t*)t->data;
                int k = classes.of(g_e_dest(move), state_class);
                if (k == j)
                    continue;
                vertex_t *from = states[(size_t)j], *to = states[(size_t)k];
                if (!duplicate(reduced, from, to, bwd_cube(move), bwd_output(move))) {
                    stg_create_transition(from, to, bwd_cube(move), bwd_output(move));
                } else if (pass > 0) {
                    merge_class(stg, state_class, class_members, class_names, k, j);
                    merged[(size_t)k] = true;
                    restart = true;
                    break;
                }
            }
            if (restart)
                break;
            for (lsHandle_t* t = g_get_out_edges(state)->first; t; t = t->next) {
                edge_t* move = (edge_t*)t->data;
                int k = classes.of(g_e_dest(move), state_class);
                /* a move between classes has its cube there now, so the test
                   would only say so again */
                if (k != j)
                    continue;
                vertex_t* from = states[(size_t)j];
                if (!duplicate(reduced, from, from, bwd_cube(move), bwd_output(move)))
                    stg_create_transition(from, from, bwd_cube(move), bwd_output(move));
            }
        }
        if (restart) {
            stg_free(reduced);
            continue;
        }

        /* a disconnected graph is built once more, merging classes */
        if (warn_if_disconnected(reduced) && pass == 0) {
            stg_free(reduced);
            pass = 1;
            continue;
        }

        /* start state and counts */
        vertex_t* start = (vertex_t*)g_get_g_slot_static(stg, STG_START_STATE);
        if (start) {
            vertex_t* class_start = states[(size_t)classes.of(start, state_class)];
            stg_set_start(reduced, class_start);
            stg_set_current(reduced, class_start);
        }
        bwd_set_int_slot(reduced, STG_NUM_STATES, lsLength(g_get_vertices(reduced)));
        bwd_set_int_slot(reduced, STG_NUM_TRANSITIONS, lsLength(g_get_edges(reduced)));
        return reduced;
    }
}
