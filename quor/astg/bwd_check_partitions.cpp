// The test of a set of partitioning signals: the classes each state may
// take, narrowed along silent moves and moves of one input cube, and the
// class of every group of merged states; and the sets of transitions that
// choice places keep apart (exclusion sets).
#include <cstdio>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "espresso/espresso.h"
#include "quor.h"
#include "util/util.h"

// " name" for each transition of the pointer table, then a newline.
void bwd_print_transitions(st_table_t* transitions) {
    st_generator_t* gen = st_init_gen(transitions);
    char* key;
    while (st_gen(gen, &key, nullptr))
        fprintf(quorout, " %s", astg_trans_name((astg_vertex_t*)key));
    st_free_gen(gen);
    fprintf(quorout, "\n");
}

// The ASTG transitions fired along a move (empty when there is no list).
array_t* bwd_fired_along(edge_t* move, st_table_t* edge_trans) {
    char* list = nullptr;
    st_lookup(edge_trans, (const char*)move, &list);
    return (array_t*)list;
}

bool bwd_carries_excluded(edge_t* move, st_table_t* edge_trans, st_table_t* excluded) {
    array_t* fired = bwd_fired_along(move, edge_trans);
    for (int i = 0; fired && i < array_length(fired); i++)
        if (st_lookup(excluded, array_item(char*, fired, i), nullptr))
            return true;
    return false;
}

// The states of a group (kept state first) found in the graph and the
// record.
std::vector<vertex_t*> bwd_group_states(stg_t* stg, array_t* names) {
    std::vector<vertex_t*> states;
    for (int i = 0; i < array_length(names); i++)
        if (vertex_t* state = bwd_get_state_by_name(stg, array_item(char*, names, i)))
            states.push_back(state);
    return states;
}

namespace {

set_t candidate(array_t* candidates, int index) { return array_item(set_t, candidates, index); }

// A move is separated by the signals when it newly enables some signal and
// only signals of the set; otherwise it is silent.
bool silent(edge_t* move, astg_scode signals, st_table_t* edge_trans, st_table_t* state_marking) {
    astg_scode enabled = bwd_new_enabled_signals(move, edge_trans, state_marking);
    return enabled == 0 || (enabled & ~signals) != 0;
}

void remove_class(array_t* candidates, int index, int klass) {
    set_remove(candidate(candidates, index), klass);
}

/* ---- the class closure ---- */

// A move between two states of the record, with their indices.
struct indexed_move {
    edge_t* move;
    int from, to;
};

// Intersects every destination's candidate set of the moves of one input
// cube that leave class `klass` and carry no excluded transition; 1 when
// some destination's set changed.
int narrow_cube(bwd_classes_t* record, const std::vector<indexed_move>& moves, int klass,
                array_t* candidates, st_table_t* edge_trans, st_table_t* excluded,
                int n_classes) {
    set_t common = set_fill(set_new(n_classes), n_classes);
    set_t members = sf_set(record->classes, klass);
    std::vector<int> destinations;
    for (const indexed_move& m : moves) {
        if (!is_in_set(members, m.from) ||
            (excluded->num_entries > 0 && bwd_carries_excluded(m.move, edge_trans, excluded)))
            continue;
        if (astg_debug_flag > 3)
            fprintf(quorout, "%s -> %s part %s ", bwd_state_name(g_e_source(m.move)),
                    bwd_state_name(g_e_dest(m.move)), ps1(candidate(candidates, m.to)));
        set_and(common, common, candidate(candidates, m.to));
        if (astg_debug_flag > 3)
            fprintf(quorout, "intersection %s\n", ps1(common));
        destinations.push_back(m.to);
    }
    int changed = 0;
    for (size_t i = 0; i < destinations.size(); i++) {
        set_t to = candidate(candidates, destinations[i]);
        if (setp_equal(to, common))
            continue;
        set_copy(to, common);
        changed = 1;
        if (astg_debug_flag > 3)
            fprintf(quorout, "%s updated part %s\n",
                    bwd_state_name(array_item(vertex_t*, record->states, destinations[i])),
                    ps1(to));
    }
    set_free(common);
    return changed;
}

// The moves between states of the record that are no self-loops, by input
// cube in the order the cubes first appear.
std::vector<std::pair<std::string, std::vector<indexed_move>>> moves_by_cube(
    stg_t* stg, bwd_classes_t* record) {
    std::vector<std::pair<std::string, std::vector<indexed_move>>> cubes;
    st_table_t* index = st_init_table(strcmp, st_strhash);
    for (lsHandle_t* item = g_get_edges(stg)->first; item; item = item->next) {
        edge_t* move = (edge_t*)item->data;
        if (g_e_source(move) == g_e_dest(move))
            continue;
        int at;
        if (!st_lookup_int(index, bwd_cube(move), &at)) {
            at = (int)cubes.size();
            cubes.push_back({bwd_cube(move), {}});
            st_insert(index, bwd_cube(move), (char*)(intptr_t)at); // the move keeps the text
        }
        int from = bwd_state_index(record, g_e_source(move));
        int to = bwd_state_index(record, g_e_dest(move));
        if (from >= 0 && to >= 0)
            cubes[(size_t)at].second.push_back({move, from, to});
    }
    st_free_table(index);
    return cubes;
}

// The moves a closure may follow, by the record index of their source: the
// silent moves to other states of the record, in the order of each state's
// outgoing moves. Made once per test, as the closures follow them many times.
struct silent_moves {
    std::vector<int> first; // per state index, its first move; one past the end last
    std::vector<int> to;
    std::vector<vertex_t*> dest;
};

// The silent moves of the record's states; false when the record lists a
// state twice (its index then names one of the places only).
bool find_silent_moves(bwd_classes_t* record, astg_scode signals, st_table_t* edge_trans,
                       st_table_t* state_marking, silent_moves* moves) {
    int n = array_length(record->states);
    moves->first.assign((size_t)n + 1, 0);
    for (int i = 0; i < n; i++) {
        vertex_t* state = array_item(vertex_t*, record->states, i);
        if (bwd_state_index(record, state) != i)
            return false;
        moves->first[(size_t)i] = (int)moves->to.size();
        for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next) {
            edge_t* move = (edge_t*)item->data;
            vertex_t* to = g_e_dest(move);
            int to_index = bwd_state_index(record, to);
            if (to == state || to_index < 0 || !silent(move, signals, edge_trans, state_marking))
                continue;
            moves->to.push_back(to_index);
            moves->dest.push_back(to);
        }
    }
    moves->first[(size_t)n] = (int)moves->to.size();
    return true;
}

void clear_visited(unsigned int* visited, int n) { set_clear(visited, n); }

} // namespace

namespace {

// The closure; the indices it marks visited are added to `touched` when
// given, so that the caller can clear just those. With `moves` the silent
// moves come from there, else from the graph.
int closure(vertex_t* state, int index, int klass, bwd_classes_t* record, astg_scode signals,
            unsigned int* visited, array_t* candidates, int remove, st_table_t* edge_trans,
            st_table_t* state_marking, const silent_moves* moves, std::vector<int>* touched) {
    /* a frame per state on the path: its next outgoing move and its result
       so far; a child's result is taken by its parent when it returns */
    struct frame {
        vertex_t* state;
        int index;
        lsHandle_t* next; // the next move of the graph, or
        int at;           // the next of the silent moves
        int result;
        vertex_t* child;
    };
    auto enter = [&](vertex_t* u, int u_index, std::vector<frame>& stack) -> int {
        if (!remove && !is_in_set(candidate(candidates, u_index), klass))
            return 0;
        set_insert(visited, u_index);
        if (touched)
            touched->push_back(u_index);
        stack.push_back({u, u_index, moves ? nullptr : g_get_out_edges(u)->first,
                         moves ? moves->first[(size_t)u_index] : 0, 1, nullptr});
        return -1; // entered: the result comes when the frame ends
    };
    // The frame's next move to a state not yet visited that a closure
    // follows; false when there is none left.
    auto next_move = [&](frame& top, vertex_t** to, int* to_index) {
        if (moves) {
            while (top.at < moves->first[(size_t)top.index + 1]) {
                int k = top.at++;
                if (is_in_set(visited, moves->to[(size_t)k]))
                    continue;
                *to = moves->dest[(size_t)k];
                *to_index = moves->to[(size_t)k];
                return true;
            }
            return false;
        }
        while (top.next) {
            edge_t* move = (edge_t*)top.next->data;
            top.next = top.next->next;
            *to = g_e_dest(move);
            *to_index = bwd_state_index(record, *to);
            if (*to == top.state || *to_index < 0 || is_in_set(visited, *to_index) ||
                !silent(move, signals, edge_trans, state_marking))
                continue;
            return true;
        }
        return false;
    };
    std::vector<frame> stack;
    int answer = enter(state, index, stack);
    while (!stack.empty()) {
        frame& top = stack.back();
        vertex_t* to;
        int to_index;
        if (next_move(top, &to, &to_index)) {
            top.child = to;
            int result = enter(to, to_index, stack);
            if (result < 0)
                continue;
            answer = result;
        } else {
            /* the frame ends: with the removal flag the class goes */
            frame done = top;
            stack.pop_back();
            if (remove && is_in_set(candidate(candidates, done.index), klass)) {
                remove_class(candidates, done.index, klass);
                if (astg_debug_flag > 3)
                    fprintf(quorout, "Removing %d from %s\n", klass, bwd_state_name(done.state));
            }
            answer = done.result;
        }
        /* a child's answer reaches its parent */
        if (stack.empty())
            break;
        frame& parent = stack.back();
        if (answer == 0 && is_in_set(candidate(candidates, parent.index), klass)) {
            remove_class(candidates, parent.index, klass);
            if (astg_debug_flag > 3)
                fprintf(quorout, "Removing %d from %s due to %s\n", klass,
                        bwd_state_name(parent.state), bwd_state_name(parent.child));
            parent.result = 0;
        }
    }
    return answer;
}

} // namespace

int check_this_partition_recur(vertex_t* state, int klass, bwd_classes_t* record,
                               astg_scode signals, unsigned int* visited, array_t* candidates,
                               int remove, st_table_t* edge_trans, st_table_t* state_marking) {
    return closure(state, bwd_state_index(record, state), klass, record, signals, visited,
                   candidates, remove, edge_trans, state_marking, nullptr, nullptr);
}

int* check_partitions(stg_t* stg, bwd_classes_t* record, astg_scode signals, unsigned int* visited,
                      array_t* candidates, array_t* exclusions, st_table_t* edge_trans,
                      st_table_t* state_marking, st_table_t* groups) {
    int n = array_length(record->states), n_classes = record->classes->count;

    /* 1. the candidate sets from the family */
    for (int i = 0; i < n; i++) {
        set_t set = set_clear(candidate(candidates, i), n_classes);
        for (int c = 0; c < n_classes; c++)
            if (is_in_set(sf_set(record->classes, c), i))
                set_insert(set, c);
    }

    /* 2. closures and the narrowing along input cubes until nothing changes */
    std::vector<std::pair<std::string, std::vector<indexed_move>>> cubes = moves_by_cube(stg, record);
    silent_moves moves;
    bool indexed = find_silent_moves(record, signals, edge_trans, state_marking, &moves);
    std::vector<int> touched; // visited by the last closure
    clear_visited(visited, n);
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < n; i++) {
            vertex_t* state = array_item(vertex_t*, record->states, i);
            int index = bwd_state_index(record, state);
            for (int c = 0; c < n_classes; c++) {
                auto run = [&](int remove) {
                    for (int visited_index : touched)
                        set_remove(visited, visited_index);
                    touched.clear();
                    return closure(state, index, c, record, signals, visited, candidates, remove,
                                   edge_trans, state_marking, indexed ? &moves : nullptr,
                                   &touched);
                };
                if (run(0) || run(0))
                    continue;
                run(1);
                run(1);
            }
        }
        for (bool pass_changed = true; pass_changed;) {
            pass_changed = false;
            for (int x = 0; x < array_length(exclusions); x++) {
                st_table_t* excluded = array_item(st_table_t*, exclusions, x);
                if (astg_debug_flag > 2 && excluded->num_entries > 0) {
                    fprintf(quorout, "excluding transitions");
                    bwd_print_transitions(excluded);
                }
                for (const auto& [cube, moves] : cubes) {
                    if (astg_debug_flag > 3)
                        fprintf(quorout, "examining input %s\n", cube.c_str());
                    for (int c = 0; c < n_classes; c++) {
                        if (astg_debug_flag > 3)
                            fprintf(quorout, "examining class %d\n", c);
                        if (narrow_cube(record, moves, c, candidates, edge_trans, excluded,
                                        n_classes))
                            pass_changed = true;
                    }
                }
            }
            changed = changed || pass_changed;
        }
    }
    /* 3. one class per group: the lowest its states have in common */
    int* assignment = ALLOC(int, n > 0 ? n : 1);
    for (int i = 0; i < n; i++)
        assignment[i] = -1;
    set_t common = set_new(n_classes);
    st_generator_t* gen = st_init_gen(groups);
    char *kept, *names;
    bool failed = false;
    while (!failed && st_gen(gen, &kept, &names)) {
        if (astg_debug_flag > 3)
            fprintf(quorout, "considering the group %s\n", kept);
        set_fill(common, n_classes);
        std::vector<vertex_t*> states = bwd_group_states(stg, (array_t*)names);
        for (vertex_t* state : states) {
            int index = bwd_state_index(record, state);
            if (index < 0)
                continue;
            if (astg_debug_flag > 3)
                fprintf(quorout, "%s part %s ", bwd_state_name(state),
                        ps1(candidate(candidates, index)));
            set_and(common, common, candidate(candidates, index));
            if (astg_debug_flag > 3)
                fprintf(quorout, "intersection %s\n", ps1(common));
            if (setp_empty(common)) {
                if (astg_debug_flag > 2)
                    fprintf(quorout, "aborting due to state %s\n", bwd_state_name(state));
                failed = true;
                break;
            }
        }
        if (failed)
            break;
        int lowest = -1, choices = 0;
        for (int c = 0; c < n_classes; c++)
            if (is_in_set(common, c)) {
                lowest = lowest < 0 ? c : lowest;
                choices++;
            }
        if (astg_debug_flag > 2 && choices > 1) {
            fprintf(quorout, "multiple choice for %s:", kept);
            for (int c = 0; c < n_classes; c++)
                if (is_in_set(common, c))
                    fprintf(quorout, " %d", c);
            fprintf(quorout, "\n");
        }
        for (vertex_t* state : states) {
            int index = bwd_state_index(record, state);
            if (index < 0)
                continue;
            assignment[index] = lowest;
            if (astg_debug_flag > 2)
                fprintf(quorout, "inserting %s in partition %d\n", bwd_state_name(state), lowest);
        }
    }
    st_free_gen(gen);
    set_free(common);
    if (failed) {
        FREE(assignment);
        return nullptr;
    }
    return assignment;
}

/* ---- exclusion sets ---- */

void find_maximal_concurrent(astg_graph_t* astg, stg_t* stg, vertex_t* state,
                             astg_marking_t* marking, int choices, st_table_t* edge_trans,
                             st_table_t* state_marking, st_table_t* current, array_t* result) {
    /* the first marked choice place beyond the `choices` already taken */
    int met = 0;
    astg_vertex_t* stop = nullptr;
    for (astg_vertex_t* p = astg->first_vertex; p && !stop; p = p->next) {
        if (p->kind != ASTG_PLACE || !astg_get_marked(marking, p) || astg_out_degree(p) < 2)
            continue;
        if (++met > choices)
            stop = p;
    }
    if (!stop) {
        if (current->num_entries == 0)
            return;
        if (astg_debug_flag > 1) {
            fprintf(quorout, "forbidden transitions for %s:", bwd_state_name(state));
            bwd_print_transitions(current);
        }
        array_store_last(st_table_t*, result, st_copy(current));
        return;
    }

    /* each output transition of the place forbidden in turn, unless all
       the others already are */
    for (astg_edge_t* out = stop->out_arcs; out; out = out->next_out) {
        bool others_in = true;
        for (astg_edge_t* other = stop->out_arcs; other && others_in; other = other->next_out)
            others_in = other == out || st_lookup(current, (const char*)other->head, nullptr);
        if (others_in)
            continue;
        bool added = st_insert(current, (const char*)out->head, nullptr) == 0;
        find_maximal_concurrent(astg, stg, state, marking, met, edge_trans, state_marking,
                                current, result);
        if (added) {
            char* key = (char*)out->head;
            st_delete(current, &key, nullptr);
        }
    }
}

void create_combinations_recur(array_t* result, array_t* lists, st_table_t* current, int list) {
    if (list == array_length(lists)) {
        array_store_last(st_table_t*, result, st_copy(current));
        return;
    }
    array_t* sets = array_item(array_t*, lists, list);
    for (int i = 0; i < array_length(sets); i++) {
        st_table_t* united = st_copy(current);
        st_generator_t* gen = st_init_gen(array_item(st_table_t*, sets, i));
        char* key;
        while (st_gen(gen, &key, nullptr))
            st_insert(united, key, nullptr);
        st_free_gen(gen);
        create_combinations_recur(result, lists, united, list + 1);
        st_free_table(united);
    }
}

namespace {

bool same_transitions(st_table_t* a, st_table_t* b) {
    if (a->num_entries != b->num_entries)
        return false;
    st_generator_t* gen = st_init_gen(a);
    char* key;
    bool same = true;
    while (same && st_gen(gen, &key, nullptr))
        same = st_lookup(b, key, nullptr);
    st_free_gen(gen);
    return same;
}

void free_list(array_t* list) {
    for (int i = 0; i < array_length(list); i++)
        st_free_table(array_item(st_table_t*, list, i));
    array_free(list);
}

} // namespace

array_t* bwd_exclusion_sets(astg_graph_t* astg, stg_t* stg, st_table_t* edge_trans,
                            st_table_t* state_marking, st_table_t* groups) {
    /* the forbidden sets of every kept state's markings, a list per state */
    array_t* lists = array_make(array_t*, 0);
    st_generator_t* gen = st_init_gen(groups);
    char *kept, *names;
    while (st_gen(gen, &kept, &names)) {
        vertex_t* state = bwd_get_state_by_name(stg, kept);
        char* markings = nullptr;
        if (!state || !st_lookup(state_marking, (const char*)state, &markings))
            continue;
        array_t* list = array_make(st_table_t*, 0);
        for (int i = 0; i < array_length((array_t*)markings); i++) {
            st_table_t* current = st_init_table(st_ptrcmp, st_ptrhash);
            find_maximal_concurrent(astg, stg, state,
                                    array_item(astg_marking_t*, (array_t*)markings, i), 0,
                                    edge_trans, state_marking, current, list);
            st_free_table(current);
        }

        /* empty lists go, and so does one that repeats a kept list's set
           at the same position */
        bool dropped = array_length(list) == 0;
        for (int k = 0; k < array_length(lists) && !dropped; k++) {
            array_t* other = array_item(array_t*, lists, k);
            if (array_length(other) != array_length(list))
                continue;
            for (int j = 0; j < array_length(list) && !dropped; j++)
                dropped = same_transitions(array_item(st_table_t*, other, j),
                                           array_item(st_table_t*, list, j));
        }
        if (dropped)
            free_list(list);
        else
            array_store_last(array_t*, lists, list);
    }
    st_free_gen(gen);

    /* one set from each list, united */
    array_t* exclusions = array_make(st_table_t*, 0);
    st_table_t* empty = st_init_table(st_ptrcmp, st_ptrhash);
    create_combinations_recur(exclusions, lists, empty, 0);
    st_free_table(empty);
    for (int k = 0; k < array_length(lists); k++)
        free_list(array_item(array_t*, lists, k));
    array_free(lists);
    return exclusions;
}

void bwd_free_exclusion_sets(array_t* exclusions) { free_list(exclusions); }
