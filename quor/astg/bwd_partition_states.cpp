// The choice of partitioning signals: an initial set (all, none or a
// minimum binate cover), improved by greedy or exhaustive removal or by
// addition in order of cost, each candidate set tested for a consistent
// class assignment; the state-to-class table of the set chosen.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "espresso/espresso.h"
#include "mincov/mincov.h"
#include "quor.h"
#include "sparse/sparse.h"
#include "util/util.h"

// Optional costs by signal name. With no table, or for a name missing from it, signal_cost and
// expensive fall back on the signal's type.
st_table_t* g_sig_cost = nullptr;

// Rounds up: the smallest k with 2^k >= n, so 5 gives 3 and 8 gives 3, and any n up to 1 gives 0.
// For a one-bit mask this is the bit's position, which is how cover_signals uses it. The shift is
// done in long long so that k can reach 31 for the largest int.
int bwd_log2(int n) {
    int k = 0;
    while (n > 1 && (1LL << k) < n)
        k++;
    return k;
}

namespace {

// A table entry wins over the type. Without one, an input costs twice the signal count but at
// least 100 (30 signals give 100, 80 give 160), so one input outweighs n_signal other signals at 1
// each.
int signal_cost(astg_signal_t* s, astg_graph_t* astg) {
    int cost;
    if (g_sig_cost && st_lookup_int(g_sig_cost, s->name, &cost))
        return cost;
    if (s->type == ASTG_INPUT_SIG)
        return astg->n_signal * 2 > 100 ? astg->n_signal * 2 : 100;
    return 1;
}

// Splits signals into the costly and cheap groups of the improvement step. With a table entry the
// type no longer counts: an input listed at 1 is cheap, and any other listed value, even 0, makes
// a signal costly.
bool expensive(astg_signal_t* s) {
    int cost;
    if (g_sig_cost && st_lookup_int(g_sig_cost, s->name, &cost))
        return cost != 1;
    return s->type == ASTG_INPUT_SIG;
}

int set_cost(astg_scode signals, astg_graph_t* astg) {
    int cost = 0;
    for (astg_signal_t* s = astg->first_signal; s; s = s->next)
        if (s->type != ASTG_DUMMY_SIG && (signals & astg_state_bit(s)))
            cost += signal_cost(s, astg);
    return cost;
}

// Each pass clears the lowest set bit, so the loop runs once per set bit: 1100 becomes 1000, then
// 0, giving 2.
int bits_in(astg_scode x) {
    int count = 0;
    for (; x; x &= x - 1)
        count++;
    return count;
}

// What every test of a candidate set shares.
struct search {
    astg_graph_t* astg;
    stg_t* stg;
    bwd_classes_t* record;
    // Scratch set with one bit per state. silently_connected clears and refills it, so nothing may
    // be kept here across calls.
    unsigned int* visited;
    // One set of class numbers per state, in the order of record->states. The sets are allocated
    // and freed by partition_states.
    array_t* candidates;
    array_t* exclusions;
    st_table_t* edge_trans;
    st_table_t* state_marking;
    st_table_t* groups;
    std::vector<astg_signal_t*> signals; // non-dummy, signal-list order
    int cover_option = 0;
    // Indexed by state index, holding a class number. It stays null until a test passes.
    int* assignment = nullptr;           // of the last set that passed

    bool test(astg_scode set, bool trace = true) {
        if (trace && astg_debug_flag > 1) {
            fprintf(quorout, "trying signals:");
            print_subset(set, astg);
        }
        int* result = check_partitions(stg, record, set, visited, candidates, exclusions,
                                       edge_trans, state_marking, groups);
        if (!result)
            return false;
        // The old assignment is released only after a pass, so a failed test leaves the last good
        // one in place. It may therefore belong to a set other than the one just tried.
        FREE(assignment);
        assignment = result;
        return true;
    }

    // A negative result means the state has no place in the record; callers check for it before
    // indexing with the value.
    int index(vertex_t* state) { return bwd_state_index(record, state); }
    set_t candidate(int i) { return array_item(set_t, candidates, i); }
};

/* ---- narrowing (greedy mode 2) ---- */

// States joined to `start` by moves that enable no new signal, either way,
// in depth-first order (outgoing moves, then incoming ones).
std::vector<int> silently_connected(bwd_classes_t* record, vertex_t* start, unsigned int* visited,
                                    st_table_t* edge_trans, st_table_t* state_marking) {
    set_clear(visited, array_length(record->states));
    std::vector<int> found;
    struct frame {
        vertex_t* state;
        lsHandle_t* next;
        bool incoming;
    };
    // An explicit stack takes the place of recursion. A state is marked when it is entered, so it
    // gets one frame at most and the depth is bounded by the number of states.
    std::vector<frame> stack;
    auto enter = [&](vertex_t* v) {
        set_insert(visited, bwd_state_index(record, v));
        found.push_back(bwd_state_index(record, v));
        stack.push_back({v, g_get_out_edges(v)->first, false});
    };
    enter(start);
    while (!stack.empty()) {
        frame& top = stack.back();
        // The outgoing list is used up, so the same frame moves on to the incoming list. The frame
        // is popped once that has run out too.
        if (!top.next && !top.incoming) {
            top.incoming = true;
            top.next = g_get_in_edges(top.state)->first;
            continue;
        }
        if (!top.next) {
            stack.pop_back();
            continue;
        }
        edge_t* move = (edge_t*)top.next->data;
        top.next = top.next->next;
        vertex_t* other = top.incoming ? g_e_source(move) : g_e_dest(move);
        int at = bwd_state_index(record, other);
        // Passes over self-loops, states without an index, states already entered, and moves that
        // newly enable a signal. The index test must come before the look-up in visited.
        if (other == top.state || at < 0 || is_in_set(visited, at) ||
            bwd_new_enabled_signals(move, edge_trans, state_marking) != 0)
            continue;
        // Pushing may move the stack's storage and leave top dangling. That is why the cursor is
        // advanced before this call and top is not touched after it.
        enter(other);
    }
    return found;
}

} // namespace

// Works on the whole silently connected group of state. Mode 0 intersects the group's candidate
// sets into classes, which the caller must have filled beforehand; any other mode writes classes
// back into each member's candidate set. Both modes overwrite visited.
void forced_sets_recur(bwd_classes_t* record, array_t* candidates, vertex_t* state,
                       unsigned int* visited, set_t classes, int mode, st_table_t* edge_trans,
                       st_table_t* state_marking) {
    for (int i : silently_connected(record, state, visited, edge_trans, state_marking)) {
        set_t own = array_item(set_t, candidates, i);
        if (mode == 0) {
            set_and(classes, classes, own);
        } else if (!setp_equal(own, classes)) {
            // Copying only on a difference keeps the trace to sets that really changed.
            set_copy(own, classes);
            if (astg_debug_flag > 3)
                fprintf(quorout, "%s updated part %s\n",
                        bwd_state_name(array_item(vertex_t*, record->states, i)), ps1(classes));
        }
    }
}

namespace {

// Works to a fixed point: for each move that enables an input, the silent groups at both ends are
// cut down to the classes they have in common. With {0,1} at one end and {1,2} at the other, both
// become {1}. Every change takes a class away from at least one state, so the loop ends. The
// result is written into the record's own class family, so the caller's record changes.
void narrow_classes(search& s, astg_scode input_bits) {
    int n = array_length(s.record->states), k = s.record->classes->count;
    for (int i = 0; i < n; i++) {
        // Turns the family round, from states per class to classes per state, since the narrowing
        // works state by state.
        set_clear(s.candidate(i), k);
        for (int c = 0; c < k; c++)
            if (is_in_set(sf_set(s.record->classes, c), i))
                set_insert(s.candidate(i), c);
    }
    set_t from = set_new(k), to = set_new(k), both = set_new(k);
    for (bool changed = true; changed;) {
        changed = false;
        for (lsHandle_t* item = g_get_edges(s.stg)->first; item; item = item->next) {
            edge_t* move = (edge_t*)item->data;
            vertex_t *u = g_e_source(move), *v = g_e_dest(move);
            if (u == v || s.index(u) < 0 || s.index(v) < 0 ||
                !(bwd_new_enabled_signals(move, s.edge_trans, s.state_marking) & input_bits))
                continue;
            // The full set is the neutral start for the intersections of mode 0; an empty one
            // would stay empty.
            set_fill(from, k);
            forced_sets_recur(s.record, s.candidates, u, s.visited, from, 0, s.edge_trans,
                              s.state_marking);
            set_fill(to, k);
            forced_sets_recur(s.record, s.candidates, v, s.visited, to, 0, s.edge_trans,
                              s.state_marking);
            // Nothing to do when both groups already agree on one set. Without this check changed
            // would be set on every round and the loop would not end.
            if (setp_equal(s.candidate(s.index(u)), from) &&
                setp_equal(s.candidate(s.index(v)), to) && setp_equal(from, to))
                continue;
            set_and(both, from, to);
            // With no class in common the move has to change class. Writing the empty set back
            // would leave these states without any class, so both groups stay as they are.
            if (setp_empty(both))
                continue;
            forced_sets_recur(s.record, s.candidates, u, s.visited, both, 1, s.edge_trans,
                              s.state_marking);
            forced_sets_recur(s.record, s.candidates, v, s.visited, both, 1, s.edge_trans,
                              s.state_marking);
            changed = true;
        }
    }
    set_free(from);
    set_free(to);
    set_free(both);
    /* the family keeps a state only in the classes it may still take */
    for (int i = 0; i < n; i++)
        for (int c = 0; c < k; c++)
            if (!is_in_set(s.candidate(i), c))
                set_remove(sf_set(s.record->classes, c), i);
}

/* ---- the minimum binate cover ---- */

// Whether a state lies in exactly one class, and which.
int only_class(bwd_classes_t* record, int i) {
    int found = -1;
    for (int c = 0; c < record->classes->count; c++)
        if (is_in_set(sf_set(record->classes, c), i)) {
            // A second class ends the search with -1, the same answer as for a state in no class
            // at all.
            if (found >= 0)
                return -1;
            found = c;
        }
    return found;
}

// Both ends in exactly one class, a class they share.
bool settled_pair(bwd_classes_t* record, int a, int b) {
    int ca = only_class(record, a), cb = only_class(record, b);
    return ca >= 0 && cb >= 0 && ca == cb;
}

// Builds clauses as matrix rows, each to be covered by at least one column. Variable v has column
// 2v for true and 2v+1 for false. Signals come first, numbered by the position of their state bit,
// followed by one variable for each pair of state and class. The true signal columns in the
// minimum cover give the set.
astg_scode cover_signals(search& s) {
    bwd_classes_t* record = s.record;
    int n = array_length(record->states), k = record->classes->count;
    int n_signals = (int)s.signals.size();
    // With 4 signals and 2 classes, state 3 in class 1 is variable 4 + 3*2 + 1 = 11, so columns 22
    // and 23. The signals' bit positions must lie below n_signals, or their columns would run into
    // those of the pairs.
    auto pair_var = [&](int i, int j) { return n_signals + i * k + j; };
    auto name = [&](int i) { return bwd_state_name(array_item(vertex_t*, record->states, i)); };
    call_count = 0;
    sm_matrix_t* matrix = sm_allocate();
    int row = 0;

    /* the classes of each state that is not settled by its neighbours */
    for (int i = 0; i < n; i++) {
        vertex_t* state = array_item(vertex_t*, record->states, i);
        if (only_class(record, i) >= 0) {
            // A state in a single class whose neighbours all lie in that class alone has no choice
            // left, so it needs no rows. Self-loops are ignored, but a neighbour without an index
            // makes the state count as unsettled.
            bool settled = true;
            for (lsList_t* list : {g_get_out_edges(state), g_get_in_edges(state)})
                for (lsHandle_t* item = list->first; item && settled; item = item->next) {
                    edge_t* move = (edge_t*)item->data;
                    vertex_t* other = g_e_source(move) == state ? g_e_dest(move) : g_e_source(move);
                    if (other != state)
                        settled = s.index(other) >= 0 && settled_pair(record, i, s.index(other));
                }
            if (settled) {
                if (astg_debug_flag > 4)
                    fprintf(quorout, "skipping %s\n", name(i));
                continue;
            }
        }
        if (astg_debug_flag > 3)
            fprintf(quorout, " %d:", row);
        // One row asks for at least one of the state's classes, the pair rows below for at most
        // one, and single-entry rows rule out the others. With 3 classes and a state in 0 and 2,
        // that makes three rows: (0 or 2), (not 0 or not 2), (not 1).
        for (int j = 0; j < k; j++)
            if (is_in_set(sf_set(record->classes, j), i)) {
                sm_insert(matrix, row, 2 * pair_var(i, j));
                if (astg_debug_flag > 3)
                    fprintf(quorout, " ( %s %d )", name(i), j);
            }
        if (astg_debug_flag > 3)
            fprintf(quorout, "\n");
        row++;
        for (int j = 0; j < k; j++)
            for (int m = j + 1; m < k; m++)
                if (is_in_set(sf_set(record->classes, j), i) &&
                    is_in_set(sf_set(record->classes, m), i)) {
                    sm_insert(matrix, row, 2 * pair_var(i, j) + 1);
                    sm_insert(matrix, row, 2 * pair_var(i, m) + 1);
                    if (astg_debug_flag > 3)
                        fprintf(quorout, " %d: ! ( %s %d ) ! ( %s %d )\n", row, name(i), j,
                                name(i), m);
                    row++;
                }
        for (int j = 0; j < k; j++)
            if (!is_in_set(sf_set(record->classes, j), i)) {
                sm_insert(matrix, row, 2 * pair_var(i, j) + 1);
                if (astg_debug_flag > 3)
                    fprintf(quorout, " %d: ! ( %s %d )\n", row, name(i), j);
                row++;
            }
    }

    /* every move keeps its class, or enables a signal of the set */
    for (lsHandle_t* item = g_get_edges(s.stg)->first; item; item = item->next) {
        edge_t* move = (edge_t*)item->data;
        int u = s.index(g_e_source(move)), v = s.index(g_e_dest(move));
        // A settled pair already shares its only class, so its rows would hold anyway, and its
        // states may have been skipped above.
        if (u == v || u < 0 || v < 0 || settled_pair(record, u, v))
            continue;
        astg_scode enabled = bwd_new_enabled_signals(move, s.edge_trans, s.state_marking);
        for (int l = 0; l < k; l++) {
            if (!is_in_set(sf_set(record->classes, l), u))
                continue;
            // Nothing is enabled, so no choice of signals can excuse a change of class: if u is in
            // l, v must be too.
            if (enabled == 0) {
                sm_insert(matrix, row, 2 * pair_var(u, l) + 1);
                sm_insert(matrix, row, 2 * pair_var(v, l));
                if (astg_debug_flag > 3)
                    fprintf(quorout, " %d: ! ( %s %d ) ( %s %d )\n", row, name(u), l, name(v), l);
                row++;
                continue;
            }
            // Each enabled signal gets a row of its own: u not in l, or v in l, or this signal
            // chosen. If a move enables a and b, leaving class l satisfies both rows only when a
            // and b are both chosen.
            for (astg_signal_t* signal : s.signals) {
                if (!(enabled & astg_state_bit(signal)))
                    continue;
                sm_insert(matrix, row, 2 * pair_var(u, l) + 1);
                sm_insert(matrix, row, 2 * pair_var(v, l));
                sm_insert(matrix, row, 2 * bwd_log2((int)astg_state_bit(signal)));
                if (astg_debug_flag > 3)
                    fprintf(quorout, " %d: ! ( %s %d ) ( %s %d ) %s\n", row, name(u), l, name(v),
                            l, signal->name);
                row++;
            }
        }
    }

    /* the signals' positive columns weigh their costs */
    astg_scode chosen = 0;
    // No columns means that no row was entered because everything was settled. The solver is then
    // not called and the set stays empty.
    if (matrix->ncols == 0) {
        fprintf(quorerr, "empty matrix ???\n");
    } else {
        // Sized for every possible column, used or not: 4 signals, 10 states and 3 classes need
        // 2*(4+30) = 68. Pair columns keep weight 0, so only the chosen signals add to the cost of
        // a cover.
        int n_columns = 2 * (n_signals + n * k);
        std::vector<int> weights(n_columns, 0);
        for (astg_signal_t* signal : s.signals)
            weights[2 * bwd_log2((int)astg_state_bit(signal))] = signal_cost(signal, s.astg);
        sm_row_dominance(matrix);
        sm_row_t* solution = sm_mat_bin_minimum_cover(matrix, weights.data(), 0,
                                                      astg_debug_flag > 2, 0, s.cover_option,
                                                      nullptr);
        // Even columns below 2*n_signals are chosen signals, so column 6 sets bit 3. Pair columns
        // and negated ones are passed over, and a null solution leaves the set empty.
        for (sm_element_t* e = solution ? solution->first_col : nullptr; e; e = e->next_col)
            if (e->col_num % 2 == 0 && e->col_num / 2 < n_signals)
                chosen |= 1u << (e->col_num / 2);
        if (solution)
            sm_row_free(solution);
    }
    sm_free_space(matrix);
    return chosen;
}

/* ---- improvement ---- */

// The cheapest valid set below `current`: from signal position `at` of
// mask `mask` on, each signal in turn removed (when the test allows) or
// kept; of equal costs the branch that removes wins.
astg_scode partition_states_recur(search& s, astg_scode current, const astg_scode* masks,
                                  int n_masks, int at, int mask) {
    int n = (int)s.signals.size();
    // Finds the next signal of the current mask at or after at, going on to the next mask from
    // position 0 when this one has none left.
    while (mask < n_masks) {
        while (at < n && !(masks[mask] & astg_state_bit(s.signals[at])))
            at++;
        if (at < n)
            break;
        mask++;
        at = 0;
    }
    if (mask >= n_masks)
        return current;
    astg_scode without = current & ~astg_state_bit(s.signals[at]);
    astg_scode removed = current;
    // A failed test cuts off the whole branch, so no smaller set is tried through it. When every
    // test passes, both branches are followed for each signal, up to 2^n - 1 tests for n signals.
    if (s.test(without)) {
        astg_scode below = partition_states_recur(s, without, masks, n_masks, at + 1, mask);
        // The comparison is strict, so removing a signal listed at cost 0 is not taken up unless
        // the branch saves something elsewhere.
        if (set_cost(below, s.astg) < set_cost(current, s.astg))
            removed = below;
    }
    astg_scode kept = partition_states_recur(s, current, masks, n_masks, at + 1, mask);
    return set_cost(kept, s.astg) < set_cost(removed, s.astg) ? kept : removed;
}

// On success the test that accepted the set was the last one run, so s.assignment already matches
// *chosen. On failure *chosen is left alone.
bool add_signals(search& s, astg_scode cheap, astg_scode costly, astg_scode* chosen) {
    return bwd_addition_sets(cheap, costly, [&](astg_scode set) {
        if (!s.test(set))
            return false;
        *chosen = set;
        return true;
    });
}

// Needs the assignment of a passed test. A state may lie in several classes of the family but is
// listed only under the one assigned to it.
void list_partition(search& s) {
    fprintf(quorout, "Reduced machine state partitions:\n");
    int n = array_length(s.record->states);
    for (int c = 0; c < s.record->classes->count; c++) {
        fprintf(quorout, "%2d ", c);
        // The class number and its blank take three columns for numbers below 100.
        int column = 3;
        for (int i = 0; i < n; i++) {
            if (s.assignment[i] != c)
                continue;
            bwd_print_wrapped(&column, bwd_state_name(array_item(vertex_t*, s.record->states, i)));
        }
        fprintf(quorout, "\n");
    }
}

} // namespace

// Stops at the first set that try_set accepts. Returns false when all are turned down or when both
// masks are empty; the empty set itself is not offered.
bool bwd_addition_sets(astg_scode cheap, astg_scode costly,
                       const std::function<bool(astg_scode)>& try_set) {
    astg_scode all = cheap | costly;
    // The inner loop steps through the non-empty subsets of all in rising order. Setting the bits
    // outside the mask lets the carry pass over them: for 1010 it gives 0010, 1000, 1010, then 0,
    // which ends it. With cheap and costly disjoint, a subset matches just one pair of counts and
    // so is offered once.
    for (int n_cheap = 0; n_cheap <= bits_in(cheap); n_cheap++)
        for (int n_costly = 0; n_costly <= bits_in(costly); n_costly++)
            for (astg_scode set = all & (~all + 1); set != 0; set = ((set | ~all) + 1) & all)
                if (bits_in(set & cheap) == n_cheap && bits_in(set & costly) == n_costly &&
                    try_set(set))
                    return true;
    return false;
}

void print_subset(astg_scode signals, astg_graph_t* astg) {
    // One digit per signal in list order; a dummy signal also takes a place, shown as 0.
    if (astg_debug_flag > 1) {
        fprintf(quorout, " ");
        for (astg_signal_t* s = astg->first_signal; s; s = s->next)
            fprintf(quorout, "%d", s->type != ASTG_DUMMY_SIG && (signals & astg_state_bit(s)) ? 1 : 0);
    }
    for (astg_signal_t* s = astg->first_signal; s; s = s->next)
        if (s->type != ASTG_DUMMY_SIG && (signals & astg_state_bit(s)))
            fprintf(quorout, " %s (%c)", s->name,
                    s->type == ASTG_INPUT_SIG ? 'i' : s->type == ASTG_OUTPUT_SIG ? 'o' : 'x');
    if (astg_debug_flag > 0)
        fprintf(quorout, " (cost %d)", set_cost(signals, astg));
    fprintf(quorout, "\n");
}

// Returns a new table from state pointer to class number, stored as a pointer-sized integer, which
// the caller must free, or null on failure. Cover mode 1 improves the cover and mode 2 keeps it as
// found; otherwise the start is all signals for removal and none for addition. Greedy modes 1 and
// 2 remove in a single pass; other values search exhaustively.
st_table_t* partition_states(astg_graph_t* astg, stg_t* stg, bwd_classes_t* record, int cover_mode,
                             int greedy_mode, int removal, int cover_option, int bdd_mode,
                             st_table_t* edge_trans, st_table_t* state_marking,
                             st_table_t* groups) {
    /* 1. one class: nothing to partition */
    st_table_t* result = st_init_table(st_ptrcmp, st_ptrhash);
    if (record->classes->count < 2) {
        fprintf(quorerr,
                "info: the STG has complete state coding (no state coding is necessary)\n");
        // Every vertex of the graph goes to class 0. This return comes before the working sets are
        // made, so there is nothing to release.
        for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
            st_insert(result, (const char*)item->data, (char*)(intptr_t)0);
        return result;
    }

    /* 2. set-up */
    int n = array_length(record->states), k = record->classes->count;
    // The initializer is positional, so it must follow the order of the fields in search.
    // exclusions starts as null and is filled in below, and visited gets at least one bit even
    // when there are no states.
    search s{astg, stg, record, set_new(n > 0 ? n : 1), array_make(set_t, n), nullptr,
             edge_trans, state_marking, groups, {}};
    s.cover_option = cover_option;
    for (int i = 0; i < n; i++)
        array_store_last(set_t, s.candidates, set_new(k));
    astg_scode everything = 0, cheap = 0, costly = 0, inputs = 0;
    for (astg_signal_t* signal = astg->first_signal; signal; signal = signal->next)
        if (signal->type != ASTG_DUMMY_SIG) {
            s.signals.push_back(signal);
            everything |= astg_state_bit(signal);
            // Goes by type alone, whatever the cost table says, unlike the costly and cheap split
            // in step 5.
            if (signal->type == ASTG_INPUT_SIG)
                inputs |= astg_state_bit(signal);
        }
    s.exclusions = bwd_exclusion_sets(astg, stg, edge_trans, state_marking, groups);

    /* 3. narrowing */
    if (greedy_mode == 2)
        narrow_classes(s, inputs);

    /* 4. the initial set */
    astg_scode chosen = 0;
    bool failed = false, added = false;
    if (bdd_mode == 1 || bdd_mode == 2) {
        fprintf(quorerr, "MDD's not supported\n");
        // Sets the flag instead of returning, so that the release at the end still runs and the
        // result becomes null.
        failed = true;
    } else {
        if (cover_mode == 1 || cover_mode == 2)
            chosen = cover_signals(s);
        else
            chosen = removal ? everything : 0;
        if (astg_debug_flag > 1) {
            fprintf(quorout, "initial signals:");
            print_subset(chosen, astg);
        }
    }

    /* 5. improvement */
    if (!failed && cover_mode < 2) {
        // Removal can only take signals from the initial set, while addition builds its sets
        // afresh from all signals.
        astg_scode candidates = removal ? chosen : everything;
        for (astg_signal_t* signal : s.signals)
            if (candidates & astg_state_bit(signal))
                (expensive(signal) ? costly : cheap) |= astg_state_bit(signal);
        if (!removal) {
            // Tells the final test to stay out: the accepted set was tested last, so its
            // assignment is already in s.
            added = true;
            if (add_signals(s, cheap, costly, &chosen)) {
                if (astg_debug_flag > 0) {
                    fprintf(quorout, "selected signals:");
                    print_subset(chosen, astg);
                }
            } else {
                fprintf(quorerr, "internal error: cannot find a valid partition\n");
                failed = true;
            }
        } else if (greedy_mode == 1 || greedy_mode == 2) {
            // Costly signals are tried first, while the whole cheap group is still there to keep
            // the classes consistent. Each signal gets one try, and one that had to stay is not
            // tried again after later removals. With costly {a} and cheap {b,c}, the order is a,
            // b, c.
            for (astg_scode group : {costly, cheap})
                for (astg_signal_t* signal : s.signals)
                    if (group & astg_state_bit(signal)) {
                        astg_scode without = chosen & ~astg_state_bit(signal);
                        if (s.test(without))
                            chosen = without;
                    }
        } else {
            const astg_scode masks[2] = {costly, cheap};
            chosen = partition_states_recur(s, chosen, masks, 2, 0, 0);
        }
        if (!added && astg_debug_flag > 1) {
            fprintf(quorout, "checking final signals:");
            print_subset(chosen, astg);
        }
    }

    /* 6. the final test */
    if (!failed && !added) {
        // The chosen set has to be tested again because s.assignment may be missing or belong to
        // another set: a cover taken as it stands was not tested at all, and the exhaustive search
        // may have passed other sets after this one.
        if (!s.test(chosen, false)) {
            fprintf(quorerr, "internal error: cannot find a valid partition\n");
            failed = true;
        } else if (astg_debug_flag > 0) {
            fprintf(quorout, "selected signals:");
            print_subset(chosen, astg);
        }
    }

    /* 7-9. the table, the later steps and the listing */
    if (failed) {
        st_free_table(result);
        result = nullptr;
    } else {
        for (int i = 0; i < n; i++)
            st_insert(result, array_item(char*, record->states, i),
                      (char*)(intptr_t)s.assignment[i]);
        // Must come before the release below, since it still reads the assignment and the
        // exclusion sets.
        bwd_partition_followup(astg, stg, record, s.assignment, s.exclusions, edge_trans,
                               state_marking, groups);
        if (astg_debug_flag > 1)
            list_partition(s);
    }

    /* 10. release */
    FREE(s.assignment);
    set_free(s.visited);
    for (int i = 0; i < n; i++)
        set_free(array_item(set_t, s.candidates, i));
    array_free(s.candidates);
    bwd_free_exclusion_sets(s.exclusions);
    return result;
}
