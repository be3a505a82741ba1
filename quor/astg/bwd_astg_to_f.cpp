// The next-state function of one signal straight from the reachable
// markings: every maximal set of signals that may fire together without
// enabling the signal spans a cube of its on-set or off-set; both are
// covered by primes, optionally split into set and reset functions.
#include <cstdio>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "espresso/espresso.h"
#include "mincov/mincov.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "sparse/sparse.h"
#include "util/util.h"

namespace {

// Numbers the markings the exploration trace prints; never reset.
int marking_counter = 0;

struct synthesis {
    astg_graph_t* graph;
    // Both sets are built from this bit: a state's cube belongs to on_set when the signal's
    // implied value is 1, and to off_set when it is 0.
    astg_scode bit; // the signal's state bit
    set_family_t* on_set;
    set_family_t* off_set;
    // Set just for the second exploration, where it makes add_cube record markings as well as
    // cubes.
    set_family_t* conflicts;      // the cubes common to both, or null
    std::vector<st_table_t*> markings_of_conflict; // 2j on-set side, 2j+1 off-set side
    set_t cube;                   // scratch
};

// Callers use their state pointer right after this call without another test, so `fail` must not
// return.
[[noreturn]] void lost_state(astg_scode code, const char* what) {
    fprintf(quorerr, "Fatal error in state %x\n", code);
    fail("astg/bwd_astg_to_f.c", __LINE__, what);
}

astg_state_t* state_of(astg_graph_t* graph, astg_scode code, const char* what) {
    // The last argument 0 asks for a lookup alone; a code without a state is fatal here, not a
    // reason to make one.
    astg_state_t* state = astg_find_state(graph, code, 0);
    if (!state)
        lost_state(code, what);
    return state;
}

// "%s%s " per signal of the set: its name, "-" when it is 1 in the code.
void print_fired(astg_graph_t* graph, astg_scode set, astg_scode code) {
    fprintf(quorout, "\tenabled transitions : [");
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        if (s->state_bit & set)
            fprintf(quorout, "%s%s ", s->name, (s->state_bit & code) ? "-" : "+");
    fprintf(quorout, "]\n");
}

} // namespace

// The cube of the code with the signals of `free` at both values.
void bwd_code_cube(astg_graph_t* graph, set_t cube_set, astg_scode code, astg_scode free) {
    // Signal i owns part 2i for value 0 and part 2i+1 for value 1, and both parts together mean
    // "don't care". With a=1, b=0 and c free, the parts set are 1, 2, 4 and 5.
    set_clear(cube_set, cube.num_parts);
    int i = 0;
    for (astg_signal_t* s = graph->first_signal; s; s = s->next) {
        // Dummies take no variable, so i does not advance for them. The variables follow the
        // signal list, and the `inputs` and `index` given to bwd_astg_to_f have to use that same
        // order.
        if (astg_is_dummy(s))
            continue;
        if ((s->state_bit & free) || (s->state_bit & code))
            set_insert(cube_set, 2 * i + 1);
        if ((s->state_bit & free) || !(s->state_bit & code))
            set_insert(cube_set, 2 * i);
        i++;
    }
}

void bwd_print_cover(const char* title, set_family_t* cover) {
    fprintf(quorout, "%s", title);
    for (int i = 0; i < cover->count; i++)
        fprintf(quorout, "%s\n", pc1(sf_set(cover, i)));
}

// Collects the state bits of the enabled transitions, looking through dummies: an enabled dummy is
// fired in a copy of the marking and whatever that enables is added. If firing dummy d enables b+,
// the result holds b's bit although b+ is not enabled yet.
astg_scode astg_marking_enabled_dummy(astg_graph_t* graph, astg_marking_t* marking) {
    astg_scode enabled = 0;
    for (astg_vertex_t* t = graph->first_vertex; t; t = t->next) {
        if (t->kind != ASTG_TRANS || astg_disabled_count(t, marking) != 0)
            continue;
        if (t->signal)
            enabled |= t->signal->state_bit;
        // A dummy already being fired further up the recursion is not fired again, which ends the
        // search on a cycle of dummies.
        if (!t->signal || !astg_is_dummy(t->signal) || astg_has_mark(t, ASTG_ON_PATH))
            continue;
        astg_marking_t* copy = astg_dup_marking(marking);
        astg_fire(copy, t);
        astg_set_mark(t, ASTG_ON_PATH, true);
        enabled |= astg_marking_enabled_dummy(graph, copy);
        // The mark is taken back after the recursion, so the same dummy can still be fired along
        // another path. It also leaves the transitions unmarked for the next call.
        astg_set_mark(t, ASTG_ON_PATH, false);
        astg_delete_marking(copy);
    }
    return enabled;
}

namespace {

// `level` counts the choice places already dealt with, `first` is the lowest list position whose
// signal may still be dropped, `implied` is the code with the synthesized signal at its next
// value, and `subset` holds the signals to fire together. Recursive calls change `level`, `first`
// or `subset`, while `code`, `implied` and `marking` stay those of the starting state.
void find_maximal_subset(synthesis& work, int level, int first, astg_scode code,
                         astg_scode implied, astg_scode subset, astg_marking_t* marking);

// A marked place with two or more output transitions, the level-th met
// (from 0), or null.
astg_vertex_t* choice_place(astg_state_t* state, int level) {
    int count = 0;
    for (int i = 0; i < array_length(state->markings); i++) {
        astg_marking_t* m = array_item(astg_marking_t*, state->markings, i);
        // The count runs on over all markings of the state, so a place marked in two of them is
        // met twice. It advances only for places that pass the earlier tests: level 0 returns the
        // first one met, level 1 the second.
        for (astg_vertex_t* v = state->graph->first_vertex; v; v = v->next)
            if (v->kind == ASTG_PLACE && astg_get_nmarked(m, v) != 0 && astg_out_degree(v) >= 2 &&
                ++count > level)
                return v;
    }
    return nullptr;
}

// The cube of firing `subset` from the code goes to the on-set or off-set.
void add_cube(synthesis& work, astg_scode code, astg_scode implied, astg_scode subset,
              astg_scode reached_enabled, astg_scode reached, astg_marking_t* marking) {
    // The fired signals become free variables and the others keep their implied values. Firing b
    // and c from a=1, b=0, c=0 gives the cube a=1 with b and c free.
    bwd_code_cube(work.graph, work.cube, implied, subset);
    bool on = (implied & work.bit) != 0;
    if (on)
        work.on_set = sf_addset(work.on_set, work.cube);
    else
        work.off_set = sf_addset(work.off_set, work.cube);
    if (astg_debug_flag > 3) {
        fprintf(quorout, "if we fire ");
        print_fired(work.graph, subset, code);
        fprintf(quorout, "the reached marking would have ");
        print_fired(work.graph, reached_enabled, reached);
        fprintf(quorout, "so we add %s to %s\n", pc1(work.cube), on ? "F" : "R");
    }
    if (!work.conflicts)
        return;
    // In the second exploration the marking is filed under the first conflict cube that meets this
    // one, and the search stops there.
    for (int j = 0; j < work.conflicts->count; j++) {
        if (!cdist0(sf_set(work.conflicts, j), work.cube))
            continue;
        // The reference makes a newly created table land in the vector; a slot stays null until
        // its side gets a marking.
        st_table_t*& table = work.markings_of_conflict[(size_t)(2 * j + (on ? 0 : 1))];
        if (!table)
            table = st_init_table(st_numcmp, st_numhash);
        // The key is the fired subset, so a later marking with the same subset replaces the
        // earlier one. The table borrows the marking, which belongs to the state.
        st_insert(table, (const char*)(uintptr_t)subset, (char*)marking);
        return;
    }
}

// Works in three stages: choice places split the subset into alternatives, the remaining subset is
// fired as a whole, and the outcome either gives a cube or leads to smaller subsets. A subset
// gives a cube when the signal is not enabled in the marking reached, directly or through dummies.
void find_maximal_subset(synthesis& work, int level, int first, astg_scode code,
                         astg_scode implied, astg_scode subset, astg_marking_t* marking) {
    astg_graph_t* graph = work.graph;
    astg_state_t* state = state_of(graph, code, "cannot retrieve the current state??\n");

    /* a choice place: one alternative at a time */
    if (astg_vertex_t* place = choice_place(state, level)) {
        if (astg_debug_flag > 2)
            fprintf(quorout, "free-choice place marked in state %x\n", code);
        astg_scode choice = 0;
        for (astg_edge_t* e = place->out_arcs; e; e = e->next_out)
            if (e->head->signal)
                choice |= e->head->signal->state_bit;
        // Signals competing for one token cannot fire together. If the place feeds a+ and b+ and
        // the subset is {a, b, c}, then `keep` is {c} and the recursion runs once with {a, c} and
        // once with {b, c}.
        astg_scode keep = subset & ~choice;
        // None of the place's signals is in the subset, so there is nothing to split and the next
        // choice place is tried.
        if (!(subset & choice)) {
            find_maximal_subset(work, level + 1, first, code, implied, subset, marking);
            return;
        }
        for (astg_edge_t* e = place->out_arcs; e; e = e->next_out) {
            astg_scode bit = e->head->signal ? e->head->signal->state_bit : 0;
            if (bit & subset & choice)
                find_maximal_subset(work, level + 1, first, code, implied, keep | bit, marking);
        }
        return;
    }

    /* every signal of the subset fired */
    astg_scode reached = code ^ subset;
    astg_state_t* next = astg_find_state(graph, reached, 0);
    if (!next)
        lost_state(code, "no next state from current marking ??\n");
    // The markings of the reached state are judged one by one, so one of them may give a cube
    // while another leads to smaller subsets.
    for (int i = 0; i < array_length(next->markings); i++) {
        astg_marking_t* m2 = array_item(astg_marking_t*, next->markings, i);
        astg_scode enabled = astg_marking_enabled_dummy(graph, m2);
        if (enabled == 0) {
            fprintf(quorerr, "the STG is not live: no transition enabled in\n");
            astg_print_marking(0, graph, m2);
            continue;
        }
        if (enabled & work.bit) {
            /* the signal would be enabled: drop one more signal of the subset */
            int position = 0;
            // The first droppable signal is once kept and once removed, and both calls go on
            // behind it, so the recursion branches over the subsets without dropping a signal
            // twice. From {a, b} it looks at {a, b} again with just b droppable, and at {b}. When
            // no droppable signal is left, the branch ends without a cube.
            for (astg_signal_t* s = graph->first_signal; s; s = s->next, position++) {
                if (position < first || !(s->state_bit & subset))
                    continue;
                find_maximal_subset(work, level, position + 1, code, implied, subset, marking);
                // Dropping the last signal would leave nothing to fire, so the empty subset is not
                // tried.
                if (subset & ~s->state_bit)
                    find_maximal_subset(work, level, position + 1, code, implied,
                                        subset & ~s->state_bit, marking);
                // The signals further on are handled by the two calls above, not by this loop.
                break;
            }
            continue;
        }
        add_cube(work, code, implied, subset, enabled, reached, marking);
    }
}

// One state: the cubes of its markings' subsets, then the successor codes
// of the signals enabled in its last marking.
struct explore_frame {
    // A frame keeps the state's code and enabled set, together with the first signal not yet
    // tried, so that explore can resume it after a successor is finished.
    astg_scode code;
    astg_scode enabled;
    astg_signal_t* next_signal;
};

// The cubes of every marking of the state; the enabled set of the last one.
astg_scode visit_markings(synthesis& work, astg_scode code) {
    astg_graph_t* graph = work.graph;
    astg_state_t* state = state_of(graph, code, "cannot retrieve the current state??\n");
    astg_scode enabled = 0;
    for (int i = 0; i < array_length(state->markings); i++) {
        astg_marking_t* m = array_item(astg_marking_t*, state->markings, i);
        enabled = astg_marking_enabled(m);
        if (enabled == 0)
            continue;
        // An enabled signal is about to change, so its next value is the opposite of the present
        // one. With bit 0001 enabled, code 0101 implies 0100 and the state counts for the off-set;
        // if it is not enabled, code and implied value agree.
        astg_scode implied = (enabled & work.bit) ? code ^ work.bit : code;
        if (astg_debug_flag > 3) {
            fprintf(quorout, "reached state ");
            astg_print_state(graph, code);
            fprintf(quorout, "with value ");
            astg_print_state(graph, implied);
            astg_print_marking(marking_counter++, graph, m);
        }
        int first = 0;
        // The position counts dummies too, just as the loop in find_maximal_subset does, so that
        // both mean the same signal by `first`.
        astg_signal_t* s = graph->first_signal;
        for (; s && !(s->state_bit & enabled); s = s->next)
            first++;
        if (s) {
            find_maximal_subset(work, 0, first, code, implied, enabled, m);
        } else if (astg_debug_flag > 1) {
            fprintf(quorout, "no enabled transitions in current marking\n");
            astg_print_state(graph, code);
        }
    }
    return enabled;
}

// A depth-first walk over the codes with its own stack, so a long chain of states does not use up
// the call stack. The start code must already be in `visited`, or a cycle back to it would visit
// it twice.
void explore(synthesis& work, astg_scode start, st_table_t* visited) {
    std::vector<explore_frame> frames;
    frames.push_back({start, visit_markings(work, start), work.graph->first_signal});
    while (!frames.empty()) {
        explore_frame& f = frames.back();
        astg_signal_t* s = f.next_signal;
        while (s && !(s->state_bit & f.enabled))
            s = s->next;
        if (!s) {
            frames.pop_back();
            continue;
        }
        // The frame is advanced before a successor is pushed, because push_back may move the
        // vector's elements and leave `f` dangling. After the push `f` is not used again.
        f.next_signal = s->next;
        if (astg_debug_flag > 3) {
            fprintf(quorout, "firing ");
            print_fired(work.graph, s->state_bit, f.code);
            fprintf(quorout, "\n");
        }
        astg_scode successor = f.code ^ s->state_bit;
        char* seen;
        if (!st_lookup(visited, (const char*)(uintptr_t)successor, &seen)) {
            // The code is entered before its markings are visited, so each code is expanded once,
            // however many paths lead to it.
            st_insert(visited, (const char*)(uintptr_t)successor, nullptr);
            astg_scode enabled = visit_markings(work, successor);
            frames.push_back({successor, enabled, work.graph->first_signal});
        } else if (astg_debug_flag > 3) {
            fprintf(quorout, "reaching again ");
            astg_print_state(work.graph, successor);
            fprintf(quorout, "\n");
        }
    }
}

// The on-set and off-set from the initial code, made containment-free.
void collect(synthesis& work, astg_scode initial_code) {
    // The codes themselves are the keys, stored as pointer-sized integers, so freeing the table is
    // all the cleanup needed.
    st_table_t* visited = st_init_table(st_numcmp, st_numhash);
    st_insert(visited, (const char*)(uintptr_t)initial_code, nullptr);
    explore(work, initial_code, visited);
    st_free_table(visited);
    // Different states and subsets often give cubes that lie inside others; sf_contain drops those
    // and hands back a new family, which replaces the old one. The sets grow from what they hold
    // on entry, so a second run needs fresh ones.
    work.on_set = sf_contain(work.on_set);
    work.off_set = sf_contain(work.off_set);
}

// The markings of one side of a conflict cube.
void print_conflict_markings(astg_graph_t* graph, st_table_t* table) {
    st_generator_t* gen = st_init_gen(table);
    char *key, *value;
    while (st_gen(gen, &key, &value)) {
        astg_marking_t* m = (astg_marking_t*)value;
        fprintf(quorerr, "  ");
        for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
            if (v->kind == ASTG_PLACE && astg_get_nmarked(m, v) != 0)
                fprintf(quorerr, " %s (%d)", astg_place_name(v), astg_get_nmarked(m, v));
        fprintf(quorerr, "\n");
    }
    st_free_gen(gen);
}

// The conflict report: each cube common to both sets with the markings
// that put it on either side.
void report_conflicts(synthesis& work) {
    for (int j = 0; j < work.conflicts->count; j++) {
        st_table_t* on = work.markings_of_conflict[(size_t)(2 * j)];
        st_table_t* off = work.markings_of_conflict[(size_t)(2 * j + 1)];
        // add_cube files a cube under the first conflict it meets, so a later overlapping conflict
        // may lack one side and has no pair of markings to show.
        if (!on || !off)
            continue;
        set_t k = sf_set(work.conflicts, j);
        fprintf(quorerr, "signal values");
        int i = 0;
        for (astg_signal_t* s = work.graph->first_signal; s; s = s->next) {
            if (astg_is_dummy(s))
                continue;
            int zero = is_in_set(k, 2 * i), one = is_in_set(k, 2 * i + 1);
            fprintf(quorerr, " %s=%s", s->name, zero && one ? "+/-" : one ? "1" : "0");
            i++;
        }
        fprintf(quorerr, "\n%s on-set markings\n", pc1(k));
        print_conflict_markings(work.graph, on);
        fprintf(quorerr, "%s off-set markings\n", pc1(k));
        print_conflict_markings(work.graph, off);
    }
    // The tables are freed but not the markings in them, which the state graph still uses.
    for (st_table_t* table : work.markings_of_conflict)
        if (table)
            st_free_table(table);
    work.markings_of_conflict.clear();
}

// The columns of a minimum cover of the rows by the candidate cubes.
set_family_t* minimum_cover(set_family_t* rows, set_family_t* candidates, const int* weights) {
    // Rows are the cubes to be covered and columns the candidates, with an entry where a candidate
    // contains the whole row cube. Every row needs one containing candidate, so the primes must
    // have been grown from these same rows.
    sm_matrix_t* matrix = sm_allocate();
    for (int i = 0; i < rows->count; i++)
        for (int j = 0; j < candidates->count; j++)
            if (setp_implies(sf_set(rows, i), sf_set(candidates, j)))
                sm_insert(matrix, i, j);
    // Null weights make all columns cost the same, so the cover has as few cubes as possible;
    // otherwise the sum of the weights is made smallest.
    sm_row_t* chosen = sm_minimum_cover(matrix, weights, 0, astg_debug_flag > 1 ? 1 : 0);
    set_family_t* cover = sf_new(chosen ? chosen->length : 0, cube.num_parts);
    if (chosen)
        for (sm_element_t* e = chosen->first_col; e; e = e->next_col)
            cover = sf_addset(cover, sf_set(candidates, e->col_num));
    if (chosen)
        sm_row_free(chosen);
    sm_free_space(matrix);
    return cover;
}

node_t** fanin_copy(node_t** inputs, int n) {
    // Each node gets an array of its own, so the caller's `inputs` can serve several nodes and the
    // hazard search afterwards.
    node_t** fanin = ALLOC(node_t*, n);
    for (int i = 0; i < n; i++)
        fanin[i] = inputs[i];
    return fanin;
}

// Adds the node, names it and makes it a primary output.
void add_output(network_t* network, node_t* node, const std::string& name) {
    node_minimum_base(node);
    network_add_node(network, node);
    network_change_node_name(network, node, util_strsav(name.c_str()));
    network_add_primary_output(network, node);
}

// M gains the cubes of S that keep S and M disjoint; the number added.
int make_disjoint_sets(set_family_t* S, set_family_t*& M, set_family_t* Rc, int n) {
    define_cube_size(n);
    int number = 0;
    // Stamps run through S and then M, the same order in which the two are joined in `all`. With
    // three cubes in S and two in M, S has 0 to 2 and M has 3 and 4. The chosen columns are later
    // matched to cubes by these stamps.
    for (int i = 0; i < S->count; i++)
        put_set_stamp(sf_set(S, i), number++);
    for (int i = 0; i < M->count; i++)
        put_set_stamp(sf_set(M, i), number++);
    set_family_t* all = sf_append(sf_save(S), sf_save(M));
    // The complement of S, M and the off-set cover holds the points that none of them covers.
    set_family_t* dont_care = complement(cube2list(all, Rc));
    sm_matrix_t* table = irred_derive_table(dont_care, M, all);
    sm_row_t* chosen = sm_minimum_cover(table, nullptr, 0, 0);
    // The active flag marks what the new M will keep: copies from S start without it and copies
    // from M with it, then the chosen columns are added. With three cubes in S, two in M and
    // column 1 chosen, cubes 1, 3 and 4 remain and the function returns 1.
    for (int i = 0; i < all->count; i++)
        reset_flag(sf_set(all, i), ACTIVE_FLAG);
    for (int i = S->count; i < all->count; i++)
        set_flag(sf_set(all, i), ACTIVE_FLAG);
    if (chosen)
        for (sm_element_t* e = chosen->first_col; e; e = e->next_col)
            for (int i = 0; i < all->count; i++)
                if (set_stamp(sf_set(all, i)) == e->col_num)
                    set_flag(sf_set(all, i), ACTIVE_FLAG);
    int before = M->count;
    // The old M can go because `all` holds copies of its cubes; S itself is not shortened.
    sf_free(M);
    M = sf_inactive(all);
    if (chosen)
        sm_row_free(chosen);
    sm_free_space(table);
    sf_free(dont_care);
    return M->count - before;
}

} // namespace

int bwd_astg_to_f(network_t* network, astg_graph_t* graph, astg_signal_t* signal, node_t** inputs,
                  int n, astg_scode initial_code, st_table_t* hazards, int index, int old,
                  int set_reset, int disjoint, int force, int unate) {
    /* 1. the working sets */
    std::string name = bwd_fake_po_name(signal->name);
    // The cube size is global state of the espresso routines and gives cube.num_parts, so it has
    // to be set before the families and the scratch cube are made.
    define_cube_size(n);
    synthesis work{graph, signal->state_bit, sf_new(16, cube.num_parts), sf_new(16, cube.num_parts), nullptr,
                   {}, new_cube()};
    // astg_marking_enabled_dummy does not fire a transition that carries this mark, so marks left
    // from elsewhere would hide signals behind dummies.
    for (astg_vertex_t* t = graph->first_vertex; t; t = t->next)
        if (t->kind == ASTG_TRANS)
            astg_set_mark(t, ASTG_ON_PATH, false);

    /* 2. the cubes of every reachable state */
    collect(work, initial_code);
    if (astg_debug_flag > 1) {
        bwd_print_cover("on-set cover\n", work.on_set);
        bwd_print_cover("off-set cover\n", work.off_set);
    }

    /* 3. state-coding conflicts */
    set_family_t* conflicts = cv_intersect(work.on_set, work.off_set);
    if (conflicts->count > 0) {
        fprintf(quorerr, "State assignment problem for %s:\n", name.c_str());
        // The exploration is repeated with `conflicts` set, this time to learn which markings are
        // behind each conflict. It starts from empty sets because collect adds to what is there.
        sf_free(work.on_set);
        sf_free(work.off_set);
        work.on_set = sf_new(16, cube.num_parts);
        work.off_set = sf_new(16, cube.num_parts);
        work.conflicts = conflicts;
        work.markings_of_conflict.assign((size_t)(2 * conflicts->count), nullptr);
        collect(work, initial_code);
        report_conflicts(work);
        work.conflicts = nullptr;
        // Without `force` the output still exists, as a constant 0, so the network has a node of
        // the expected name. The result is 0 as for success, and no hazards are searched.
        if (!force) {
            sf_free(work.on_set);
            sf_free(work.off_set);
            sf_free(conflicts);
            free_cube(work.cube);
            node_t* zero = node_constant(0);
            network_add_node(network, zero);
            network_change_node_name(network, zero, util_strsav(name.c_str()));
            network_add_primary_output(network, zero);
            return 0;
        }
        // With `force`, the points in conflict stay in the on-set and are cut out of the off-set,
        // which makes the two disjoint as the expansion below requires.
        set_family_t* off = cv_dsharp(work.off_set, work.on_set);
        sf_free(work.off_set);
        work.off_set = off;
    }
    sf_free(conflicts);
    free_cube(work.cube);

    /* 4.-7. prime candidates and the two minimum covers */
    set_family_t* on_rows = sf_save(work.on_set);
    set_family_t* off_rows = sf_save(work.off_set);
    set_family_t* primes;
    std::vector<int> weights;
    if (unate) {
        // The points in neither set are free to use, and the consensus method gives all primes of
        // on-set and don't-care set together. The minimum cover can then choose by weight among
        // all of them.
        set_family_t* dont_care = complement(cube2list(work.on_set, work.off_set));
        primes = primes_consensus(cube2list(work.on_set, dont_care));
        sf_free(dont_care);
        // A prime with a complemented input weighs twice the number of primes, the others 1. With
        // five primes, one such prime costs 10, while all those without complemented inputs
        // together cost at most 5, so a cover without complemented inputs wins wherever one
        // exists.
        for (int j = 0; j < primes->count; j++) {
            int weight = 1;
            for (int i = 0; i < n; i++)
                if (is_in_set(sf_set(primes, j), 2 * i) && !is_in_set(sf_set(primes, j), 2 * i + 1))
                    weight = 2 * primes->count;
            weights.push_back(weight);
        }
        sf_free(work.on_set);
    } else {
        // The expanded on-set takes over the family, so it is freed later as `primes`; the other
        // branch has to free it separately.
        primes = expand(work.on_set, work.off_set, 0);
    }
    // The off-set cubes grow against the on-set primes, not the original on-set cubes, so the two
    // final covers do not overlap even in points that no state reaches.
    set_family_t* off_primes = expand(work.off_set, primes, 0);
    set_family_t* Fc = minimum_cover(on_rows, primes, unate ? weights.data() : nullptr);
    set_family_t* Rc = minimum_cover(off_rows, off_primes, nullptr);
    sf_free(primes);
    sf_free(off_primes);
    sf_free(on_rows);
    sf_free(off_rows);
    if (astg_debug_flag > 1) {
        bwd_print_cover("final on-set cover\n", Fc);
        bwd_print_cover("final off-set cover\n", Rc);
    }

    /* 9.-11. the plain node, or set and reset functions */
    node_t* next = nullptr;
    if (set_reset) {
        set_family_t* S = sf_new(Fc->count, cube.num_parts);
        set_family_t* M = sf_new(Fc->count, cube.num_parts);
        // Cubes that leave the signal free turn it on by themselves and go to S; cubes that need
        // it at 1 merely hold it and go to M, with its own literal removed. For next = a b + s c,
        // S becomes a b and M becomes c.
        for (int j = 0; j < Fc->count; j++) {
            set_t c = sf_set(Fc, j);
            int zero = is_in_set(c, 2 * index), one = is_in_set(c, 2 * index + 1);
            if (zero && one) {
                S = sf_addset(S, c);
            } else if (one) {
                M = sf_addset(M, c);
                set_insert(sf_set(M, M->count - 1), 2 * index);
            } else {
                // A cube that needs the signal at 0 fits neither set. No node has been added to
                // the network on this path yet, so returning 1 leaves it unchanged.
                fprintf(quorerr, "illegal cube value in bwd_astg_to_f\n");
                sf_free(S);
                sf_free(M);
                sf_free(Fc);
                sf_free(Rc);
                return 1;
            }
        }
        if (disjoint && M->count > 0) {
            int added = make_disjoint_sets(S, M, Rc, n);
            if (added > 0)
                fprintf(quorout, "warning: added %d cubes to make S and R disjoint\n", added);
        }
        // Without holding cubes the function does not depend on the signal's own value. `next`
        // stays null, and the plain node below is built instead.
        if (M->count == 0) {
            sf_free(S);
            sf_free(M);
        } else {
            std::string stem = name.substr(0, name.size() - 3);
            node_t* set_node = node_create(S, fanin_copy(inputs, n), n);
            add_output(network, set_node, stem + "S_");
            node_t* hold_node = node_create(M, fanin_copy(inputs, n), n);
            add_output(network, hold_node, stem + "M_");
            // Reset is the complement of the holding function: where M is 0, nothing keeps the
            // signal at 1. The node is built from hold_node, so that one comes first.
            node_t* reset_node = node_literal(hold_node, 0);
            add_output(network, reset_node, stem + "R_");

            /* next = s R' + S over (s, R, S) */
            set_family_t* function = sf_new(2, 6);
            set_t first = set_clear(sf_set(function, function->count++), 6);
            set_insert(first, 1);     // s = 1
            set_insert(first, 2);     // R = 0
            set_insert(first, 4);     // S free
            set_insert(first, 5);
            set_t second = set_clear(sf_set(function, function->count++), 6);
            set_insert(second, 0);    // s free
            set_insert(second, 1);
            set_insert(second, 2);    // R free
            set_insert(second, 3);
            set_insert(second, 5);    // S = 1
            node_t** fanin = ALLOC(node_t*, 3);
            // The fanins must stand in the order of the parts above. With s=1, R=0 and S=0 the
            // first cube holds the 1, with S=1 the second gives 1, and with R=1 and S=0 neither
            // applies.
            fanin[0] = inputs[index];
            fanin[1] = reset_node;
            fanin[2] = set_node;
            next = node_create(function, fanin, 3);
        }
    }
    // The node gets a copy of the cover because Fc is still needed for the hazard search and is
    // freed after it.
    if (!next)
        next = node_create(sf_save(Fc), fanin_copy(inputs, n), n);
    add_output(network, next, name);

    /* 12. the hazards of the covers */
    if (hazards) {
        // The node work above deals with functions of other sizes, such as the three-input one, so
        // the global cube size is set to n again before the covers are read.
        define_cube_size(n);
        bwd_find_hazards(graph, signal, inputs, n, Fc, Rc, hazards, name.c_str(), old);
    }
    sf_free(Fc);
    sf_free(Rc);
    return 0;
}
