// What follows the choice of a state partition: warnings about transitions
// that leave a class while unordered against others (the graph may need a
// constraint to stay live), and the marking pairs across every two classes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "quor.h"
#include "util/util.h"

array_t* marking_pairs = nullptr;

namespace {

/* ---- liveness warnings ---- */

// The pairs of transitions already reported, for the graph `curr_astg`.
st_table_t* printed = nullptr;
astg_graph_t* curr_astg = nullptr;

struct ptr_pair_t {
    astg_vertex_t* first;
    astg_vertex_t* second;
};

int ptr_pair_hash(const char* key, int modulus) {
    const ptr_pair_t* pair = (const ptr_pair_t*)key;
    unsigned int hash = (unsigned int)st_ptrhash((const char*)pair->first, modulus) ^
                        (unsigned int)st_ptrhash((const char*)pair->second, modulus);
    return (int)(hash % (unsigned int)modulus);
}

int ptr_pair_cmp(const char* a, const char* b) {
    const ptr_pair_t* x = (const ptr_pair_t*)a;
    const ptr_pair_t* y = (const ptr_pair_t*)b;
    if (x->first != y->first)
        return x->first < y->first ? -1 : 1;
    if (x->second != y->second)
        return x->second < y->second ? -1 : 1;
    return 0;
}

void forget_printed() {
    if (!printed)
        return;
    st_generator_t* gen = st_init_gen(printed);
    char* key;
    while (st_gen(gen, &key, nullptr))
        FREE(key);
    st_free_gen(gen);
    st_free_table(printed);
    printed = nullptr;
}

// Warns once per graph that y may have to follow x, unless it does through
// one place already.
void constrain(astg_graph_t* astg, astg_vertex_t* x, astg_vertex_t* y) {
    if (astg_is_rel(x, y))
        return;
    if (astg != curr_astg || !printed) {
        forget_printed();
        printed = st_init_table(ptr_pair_cmp, ptr_pair_hash);
        curr_astg = astg;
    }
    ptr_pair_t key{x, y};
    if (st_lookup(printed, (const char*)&key, nullptr))
        return;
    ptr_pair_t* kept = ALLOC(ptr_pair_t, 1);
    *kept = key;
    st_insert(printed, (const char*)kept, nullptr);
    fprintf(quorerr, "warning: %s: may need constraint %s -> %s\n",
            "the STG may not be live (multiple exit point)", astg_trans_name(x),
            astg_trans_name(y));
}

// Whether t2 is t1 or no input place of t1 lets t2 take its token (the two
// are not in choice).
bool unordered(astg_vertex_t* t1, astg_vertex_t* t2) {
    if (t1 == t2)
        return true;
    for (astg_edge_t* in = t1->in_arcs; in; in = in->next_in)
        for (astg_edge_t* out = in->tail->out_arcs; out; out = out->next_out)
            if (out->head == t2)
                return false;
    return true;
}

// constrain(t1, t2) (or the reverse) for the transitions of two moves.
void constrain_moves(astg_graph_t* astg, edge_t* first, edge_t* second, bool reverse,
                     st_table_t* edge_trans) {
    array_t* list1 = bwd_fired_along(first, edge_trans);
    array_t* list2 = bwd_fired_along(second, edge_trans);
    for (int i = 0; list1 && i < array_length(list1); i++)
        for (int j = 0; list2 && j < array_length(list2); j++) {
            astg_vertex_t* t1 = array_item(astg_vertex_t*, list1, i);
            astg_vertex_t* t2 = array_item(astg_vertex_t*, list2, j);
            if (!unordered(t1, t2))
                continue;
            if (reverse)
                constrain(astg, t2, t1);
            else
                constrain(astg, t1, t2);
        }
}

// The partition's view of the states: the class of each and its group.
struct partition_view {
    stg_t* stg;
    bwd_classes_t* record;
    int* assignment;
    st_table_t* groups;
    int klass(vertex_t* state) const {
        int index = bwd_state_index(record, state);
        return index < 0 ? -1 : assignment[index];
    }
};

void liveness_warnings(astg_graph_t* astg, const partition_view& view, st_table_t* edge_trans) {
    /* 1. every state's group, by its kept state */
    std::unordered_map<vertex_t*, array_t*> group_of_kept;
    st_generator_t* gen = st_init_gen(view.groups);
    char *name, *list;
    while (st_gen(gen, &name, &list))
        if (vertex_t* kept = bwd_get_state_by_name(view.stg, name))
            group_of_kept[kept] = (array_t*)list;
    st_free_gen(gen);

    /* 2. moves out of a class against the other moves at their state */
    for (lsHandle_t* item = g_get_vertices(view.stg)->first; item; item = item->next) {
        auto group = group_of_kept.find((vertex_t*)item->data);
        if (group == group_of_kept.end())
            continue;
        int klass = view.klass(group->first);
        for (vertex_t* s : bwd_group_states(view.stg, group->second))
            for (lsHandle_t* e1 = g_get_out_edges(s)->first; e1; e1 = e1->next) {
                vertex_t* d1 = g_e_dest((edge_t*)e1->data);
                if (d1 == s || view.klass(d1) == klass)
                    continue;
                /* 2.1 the moves from s listed before the first move to d1 */
                for (lsHandle_t* e2 = g_get_out_edges(s)->first; e2; e2 = e2->next) {
                    vertex_t* d2 = g_e_dest((edge_t*)e2->data);
                    if (d2 == d1)
                        break;
                    if (d2 != s && view.klass(d2) != klass)
                        constrain_moves(astg, (edge_t*)e1->data, (edge_t*)e2->data, false,
                                        edge_trans);
                }
                /* 2.2 the moves into s from other classes */
                for (lsHandle_t* e2 = g_get_in_edges(s)->first; e2; e2 = e2->next) {
                    vertex_t* from = g_e_source((edge_t*)e2->data);
                    if (from != s && view.klass(from) != klass)
                        constrain_moves(astg, (edge_t*)e1->data, (edge_t*)e2->data, true,
                                        edge_trans);
                }
            }
    }
}

/* ---- marking pairs ---- */

// A candidate pair: the states (by index) on the source side and on the
// destination side of the followed moves.
struct state_pair {
    std::vector<char> from;
    std::vector<char> to;
};

bool subset(const std::vector<char>& a, const std::vector<char>& b) {
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] && !b[i])
            return false;
    return true;
}

// Walks the open states connected to `start` by moves free of excluded
// transitions, taking each out of the open set; the moves into class
// `dest_class` give the pair's states.
void find_marking_pairs_recur(const partition_view& view, st_table_t* edge_trans,
                              vertex_t* start, int dest_class, std::vector<char>& open,
                              state_pair& pair, st_table_t* excluded) {
    std::vector<vertex_t*> stack{start};
    while (!stack.empty()) {
        vertex_t* state = stack.back();
        stack.pop_back();
        int index = bwd_state_index(view.record, state);
        if (index < 0 || !open[index])
            continue;
        open[index] = 0;
        for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next) {
            edge_t* move = (edge_t*)item->data;
            vertex_t* dest = g_e_dest(move);
            if (dest == state || bwd_carries_excluded(move, edge_trans, excluded))
                continue;
            if (view.klass(dest) == dest_class) {
                pair.from[index] = 1;
                pair.to[bwd_state_index(view.record, dest)] = 1;
            }
            stack.push_back(dest);
        }
        for (lsHandle_t* item = g_get_in_edges(state)->first; item; item = item->next) {
            edge_t* move = (edge_t*)item->data;
            vertex_t* source = g_e_source(move);
            if (source != state && !bwd_carries_excluded(move, edge_trans, excluded))
                stack.push_back(source);
        }
    }
}

// The open set of (l, k): the states of every group whose kept state is in
// class l and one of whose states moves into class k.
std::vector<char> open_states(const partition_view& view, int source, int dest) {
    std::vector<char> open(array_length(view.record->states), 0);
    st_generator_t* gen = st_init_gen(view.groups);
    char *name, *list;
    while (st_gen(gen, &name, &list)) {
        vertex_t* kept = bwd_get_state_by_name(view.stg, name);
        if (!kept || view.klass(kept) != source)
            continue;
        std::vector<vertex_t*> members = bwd_group_states(view.stg, (array_t*)list);
        bool crosses = false;
        for (vertex_t* s : members)
            for (lsHandle_t* e = g_get_out_edges(s)->first; e && !crosses; e = e->next)
                crosses = view.klass(g_e_dest((edge_t*)e->data)) == dest;
        for (vertex_t* s : members) {
            int index = bwd_state_index(view.record, s);
            if (crosses && index >= 0)
                open[index] = 1;
        }
    }
    st_free_gen(gen);
    return open;
}

// Adds a new pair to the pairs of (l, k): it replaces the first pair it
// contains, is dropped when the first pair containing it comes first, and
// is appended otherwise.
void collect(std::vector<state_pair>& pairs, state_pair& pair) {
    for (state_pair& kept : pairs) {
        if (subset(kept.from, pair.from) && subset(kept.to, pair.to)) {
            kept = pair;
            return;
        }
        if (subset(pair.from, kept.from) && subset(pair.to, kept.to))
            return;
    }
    pairs.push_back(pair);
}

array_t* markings_of(vertex_t* state, st_table_t* state_marking) {
    char* list = nullptr;
    st_lookup(state_marking, (const char*)state, &list);
    return (array_t*)list;
}

// Whether one firing of some transition of the graph leads from `from` to
// `to`.
bool one_firing(astg_graph_t* astg, astg_marking_t* from, astg_marking_t* to) {
    for (astg_vertex_t* t = astg->first_vertex; t; t = t->next) {
        if (t->kind != ASTG_TRANS || astg_disabled_count(t, from) != 0)
            continue;
        astg_marking_t* copy = astg_dup_marking(from);
        astg_fire(copy, t);
        bool equal = astg_cmp_marking(copy, to) == 0;
        astg_delete_marking(copy);
        if (equal)
            return true;
    }
    return false;
}

void print_states(const char* title, const partition_view& view, const std::vector<char>& set) {
    fprintf(quorout, "%s", title);
    for (size_t i = 0; i < set.size(); i++)
        if (set[i])
            fprintf(quorout, " %s",
                    bwd_state_name(array_item(vertex_t*, view.record->states, (int)i)));
}

// The record of one collected pair, appended when both sides hold markings.
void make_marking_pair(astg_graph_t* astg, const partition_view& view, st_table_t* state_marking,
                       int source, int dest, const state_pair& pair) {
    char* from_name = util_strsav(("s" + std::to_string(source)).c_str());
    char* to_name = util_strsav(("s" + std::to_string(dest)).c_str());
    if (astg_debug_flag > 1) {
        fprintf(quorout, "creating marking pair from %s to %s\n", from_name, to_name);
        print_states(" from", view, pair.from);
        print_states("\n to", view, pair.to);
        fprintf(quorout, "\n");
    }
    /* the markings of each side joined by one firing */
    std::vector<astg_marking_t*> to_side;
    for (size_t i = 0; i < pair.to.size(); i++)
        if (pair.to[i])
            if (array_t* list = markings_of(array_item(vertex_t*, view.record->states, (int)i),
                                            state_marking))
                for (int j = 0; j < array_length(list); j++)
                    to_side.push_back(array_item(astg_marking_t*, list, j));
    std::vector<char> reached(to_side.size(), 0);
    array_t* from_markings = array_make(astg_marking_t*, 0);
    for (size_t i = 0; i < pair.from.size(); i++) {
        array_t* list = pair.from[i] ? markings_of(array_item(vertex_t*, view.record->states,
                                                              (int)i),
                                                   state_marking)
                                     : nullptr;
        for (int j = 0; list && j < array_length(list); j++) {
            astg_marking_t* from = array_item(astg_marking_t*, list, j);
            bool joined = false;
            for (size_t m = 0; m < to_side.size(); m++)
                if (one_firing(astg, from, to_side[m]))
                    joined = (reached[m] = 1) != 0;
            if (joined)
                array_store_last(astg_marking_t*, from_markings, from);
        }
    }
    array_t* to_markings = array_make(astg_marking_t*, 0);
    for (size_t m = 0; m < to_side.size(); m++)
        if (reached[m])
            array_store_last(astg_marking_t*, to_markings, to_side[m]);

    if (array_length(from_markings) > 0 && array_length(to_markings) > 0) {
        bwd_marking_pair_t* record = ALLOC(bwd_marking_pair_t, 1);
        *record = {from_name, from_markings, to_name, to_markings};
        array_store_last(bwd_marking_pair_t*, marking_pairs, record);
        return;
    }
    FREE(from_name);
    FREE(to_name);
    array_free(from_markings);
    array_free(to_markings);
}

void find_marking_pairs(astg_graph_t* astg, const partition_view& view, array_t* exclusions,
                        st_table_t* edge_trans, st_table_t* state_marking) {
    bwd_free_marking_pairs();
    marking_pairs = array_make(bwd_marking_pair_t*, 0);
    int n = array_length(view.record->states), used = 0;
    for (int i = 0; i < n; i++)
        used = view.assignment[i] + 1 > used ? view.assignment[i] + 1 : used;

    for (int source = 0; source < used; source++)
        for (int dest = 0; dest < used; dest++) {
            if (source == dest)
                continue;
            std::vector<state_pair> pairs;
            for (int x = 0; x < array_length(exclusions); x++) {
                st_table_t* excluded = array_item(st_table_t*, exclusions, x);
                if (astg_debug_flag > 2 && excluded->num_entries > 0) {
                    fprintf(quorout, "excluding transitions");
                    bwd_print_transitions(excluded);
                }
                std::vector<char> open = open_states(view, source, dest);
                for (lsHandle_t* item = g_get_vertices(view.stg)->first; item;
                     item = item->next) {
                    /* a walk that meets no open state gives the empty pair, which
                       never outlasts a later pair and makes no record */
                    vertex_t* start = (vertex_t*)item->data;
                    int index = bwd_state_index(view.record, start);
                    if (index < 0 || !open[index])
                        continue;
                    state_pair pair{std::vector<char>(n, 0), std::vector<char>(n, 0)};
                    find_marking_pairs_recur(view, edge_trans, start, dest, open, pair,
                                             excluded);
                    if (std::find(pair.from.begin(), pair.from.end(), 1) != pair.from.end())
                        collect(pairs, pair);
                }
            }
            for (const state_pair& pair : pairs)
                make_marking_pair(astg, view, state_marking, source, dest, pair);
        }
}

} // namespace

void bwd_free_marking_pairs() {
    for (int i = 0; marking_pairs && i < array_length(marking_pairs); i++) {
        bwd_marking_pair_t* pair = array_item(bwd_marking_pair_t*, marking_pairs, i);
        FREE(pair->from_name);
        FREE(pair->to_name);
        array_free(pair->from_markings);
        array_free(pair->to_markings);
        FREE(pair);
    }
    if (marking_pairs)
        array_free(marking_pairs);
    marking_pairs = nullptr;
}

void bwd_forget_warnings(astg_graph_t* astg) {
    if (astg != curr_astg)
        return;
    forget_printed();
    curr_astg = nullptr;
}

void bwd_partition_followup(astg_graph_t* astg, stg_t* stg, bwd_classes_t* record,
                            int* assignment, array_t* exclusions, st_table_t* edge_trans,
                            st_table_t* state_marking, st_table_t* groups) {
    partition_view view{stg, record, assignment, groups};
    liveness_warnings(astg, view, edge_trans);
    find_marking_pairs(astg, view, exclusions, edge_trans, state_marking);
}
