// Potential static hazards of a synthesised next-state function: along
// every trajectory of the state graph on which the next value stays the
// same, pairs of input changes that may lead the two-level logic out of
// its cover into the opposite set and back.
#include <cstdio>
#include <cstring>
#include <vector>

#include "astg/astg_internal.h"
#include "espresso/espresso.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Working state of one signal's search, handed by reference through the walks and the pair tests.
// During a walk of find_bot, T stays fixed, C widens and narrows with the path, and B is scratch
// that each probed successor overwrites.
struct hazard_search {
    astg_graph_t* graph;
    astg_scode bit;
    // Indexed by cube variable: inputs[i] names the variable held in parts 2i (value 0) and 2i+1
    // (value 1), so its order must match the variables of the covers.
    node_t** inputs;
    int n;
    array_t* hazards;
    set_t C; // transition cube
    set_t T; // top
    set_t B; // bottom
    const char* name;
};

// cdist0 holds when two cubes share a point, so one cube of the cover that meets the given cube is
// enough. An empty cover covers nothing.
bool covered(set_family_t* cover, const unsigned int* cube) {
    for (int i = 0; i < cover->count; i++)
        if (cdist0(sf_set(cover, i), cube))
            return true;
    return false;
}

// A code without a state in the graph yields an empty mask, so a walk that gets there finds no
// move and turns back.
astg_scode enabled_of(astg_graph_t* graph, astg_scode code) {
    astg_state_t* state = astg_find_state(graph, code, 0);
    return state ? astg_state_enabled(state) : 0;
}

// The code itself is the key, cast to a pointer, which is why these tables are made with numeric
// compare and hash. Only presence counts; the stored value is null.
bool seen(st_table_t* visited, astg_scode code) {
    char* value;
    return st_lookup(visited, (const char*)(uintptr_t)code, &value) != 0;
}

// The states reached from `start` through cover states continue a
// trajectory: they go into the not-top table.
void find_not_top(hazard_search& work, set_family_t* cover, astg_scode start, st_table_t* visited,
                  st_table_t* not_top) {
    // An explicit stack replaces recursion: each frame remembers the signal at which its scan
    // resumes after a successor has been explored.
    struct frame {
        astg_scode code;
        astg_scode enabled;
        astg_signal_t* next;
    };
    std::vector<frame> frames{{start, enabled_of(work.graph, start), work.graph->first_signal}};
    while (!frames.empty()) {
        frame& f = frames.back();
        astg_signal_t* s = f.next;
        while (s && (astg_is_dummy(s) || !(s->state_bit & f.enabled)))
            s = s->next;
        if (!s) {
            frames.pop_back();
            continue;
        }
        // Must be stored before the push below, which may reallocate the vector and leave f
        // dangling; f is not used after that push.
        f.next = s->next;
        astg_scode successor = f.code ^ s->state_bit;
        if (seen(visited, successor))
            continue;
        // Marked before the cover test, so a state is tested at most once per walk, even when it
        // lies outside the cover, and cycles end.
        st_insert(visited, (const char*)(uintptr_t)successor, nullptr);
        bwd_code_cube(work.graph, work.B, successor, 0);
        if (!covered(cover, work.B))
            continue;
        st_insert(not_top, (const char*)(uintptr_t)successor, nullptr);
        frames.push_back({successor, enabled_of(work.graph, successor), work.graph->first_signal});
    }
}

// Finds the variable in which the two cubes share neither value. Callers first check that cdist01
// is 1, so a conflict exists; the final 0 is also the index of a real variable and cannot signal
// "none".
int first_empty_variable(const unsigned int* a, const unsigned int* b, int n) {
    for (int i = 0; i < n; i++)
        if (!((is_in_set(a, 2 * i) && is_in_set(b, 2 * i)) ||
              (is_in_set(a, 2 * i + 1) && is_in_set(b, 2 * i + 1))))
            return i;
    return 0;
}

// Records made by old_pairs carry null cubes, so two nulls count as equal and one null does not.
bool same_cube(const unsigned int* a, const unsigned int* b) {
    return (a == nullptr && b == nullptr) || (a && b && setp_equal(a, b));
}

// Appends the record unless an equal one is there.
void add_hazard(hazard_search& work, bwd_hazard_t& hazard, int value) {
    // This function takes over the strings and cubes of the hazard: a duplicate is freed here,
    // otherwise the array receives the record with its pointers. The caller must not release them
    // in either case.
    for (int i = 0; i < array_length(work.hazards); i++) {
        bwd_hazard_t other = array_item(bwd_hazard_t, work.hazards, i);
        if (strcmp(other.signal1, hazard.signal1) == 0 &&
            strcmp(other.signal2, hazard.signal2) == 0 && other.sense1 == hazard.sense1 &&
            other.sense2 == hazard.sense2 && same_cube(other.on_cube1, hazard.on_cube1) &&
            same_cube(other.off_cube1, hazard.off_cube1) &&
            same_cube(other.on_cube2, hazard.on_cube2) &&
            same_cube(other.off_cube2, hazard.off_cube2)) {
            bwd_free_hazard(&hazard);
            return;
        }
    }
    if (astg_debug_flag > 0)
        fprintf(quorout, "potential hazard %s%c -> %s%c -> %s (%d)\n", hazard.signal2,
                hazard.sense2, hazard.signal1, hazard.sense1, work.name, value);
    array_store_last(bwd_hazard_t, work.hazards, hazard);
}

// Looks for a path f1, r1, r2, f2 inside the trajectory cube: out of the cover F into the opposite
// set R and back again. Both covers are first cut down to C, and if either part is empty no such
// path exists.
void default_pairs(hazard_search& work, set_family_t* F, set_family_t* R, int value) {
    set_family_t* R1 = cb_intersect(work.C, R);
    if (R1->count == 0) {
        if (astg_debug_flag > 2)
            fprintf(quorout, "R_1 empty: no need to check for hazards\n");
        sf_free(R1);
        return;
    }
    set_family_t* F1 = cb_intersect(work.C, F);
    if (F1->count == 0) {
        if (astg_debug_flag > 2)
            fprintf(quorout, "F_1 empty: no need to check for hazards\n");
        sf_free(R1);
        sf_free(F1);
        return;
    }
    if (astg_debug_flag > 3) {
        bwd_print_cover("F_1:\n", F1);
        bwd_print_cover("R_1:\n", R1);
    }
    for (int a = 0; a < R1->count; a++) {
        set_t r1 = sf_set(R1, a);
        int t1 = cdist(work.T, r1), b1 = cdist(work.B, r1);
        if (astg_debug_flag > 3)
            fprintf(quorout, "off_cube1 %s (%d from top %d from bot)\n", pc1(r1), t1, b1);
        for (int b = 0; b < R1->count; b++) {
            set_t r2 = sf_set(R1, b);
            // r1 must be no farther from the top than r2, and r2 no farther from the bottom than
            // r1. With r1 at 1 from the top and 2 from the bottom, an r2 at 2 and 1 passes, while
            // one at 0 from the top is skipped. The same cube may serve as both.
            if (t1 > cdist(work.T, r2) || cdist(work.B, r2) > b1)
                continue;
            if (astg_debug_flag > 3)
                fprintf(quorout, "off_cube2 %s (%d from top %d from bot)\n", pc1(r2),
                        cdist(work.T, r2), cdist(work.B, r2));
            for (int i = 0; i < F1->count; i++) {
                set_t f1 = sf_set(F1, i);
                // Distance 1 means a single input change leads from f1 to r1.
                if (cdist01(f1, r1) != 1)
                    continue;
                int tf = cdist(work.T, f1), bf = cdist(work.B, f1);
                int i1 = first_empty_variable(f1, r1, work.n);
                // The sense is that of leaving the cover: if f1 holds only the value 0 of the
                // variable, r1 needs 1, so the input rises.
                char sense1 = is_in_set(f1, 2 * i1) && !is_in_set(f1, 2 * i1 + 1) ? '+' : '-';
                const char* name1 = node_long_name(work.inputs[i1]);
                if (astg_debug_flag > 3)
                    fprintf(quorout, "on_cube1 %s (%d from top %d from bot %s%c)\n", pc1(f1), tf,
                            bf, name1, sense1);
                for (int j = 0; j < F1->count; j++) {
                    set_t f2 = sf_set(F1, j);
                    // The on-cubes obey the same order as the off-cubes, f1 towards the top and f2
                    // towards the bottom, but must be two different cubes.
                    if (j == i || cdist01(f2, r2) != 1 || tf > cdist(work.T, f2) ||
                        cdist(work.B, f2) > bf)
                        continue;
                    int i2 = first_empty_variable(f2, r2, work.n);
                    // The way back runs from r2 to f2, so the test is mirrored: f2 holding only
                    // the value 1 means a rising input.
                    char sense2 =
                        is_in_set(f2, 2 * i2 + 1) && !is_in_set(f2, 2 * i2) ? '+' : '-';
                    const char* name2 = node_long_name(work.inputs[i2]);
                    if (astg_debug_flag > 3)
                        fprintf(quorout, "on_cube2 %s (%d from top %d from bot %s%c)\n", pc1(f2),
                                cdist(work.T, f2), cdist(work.B, f2), name2, sense2);
                    // The cubes are copied because f1, r1, f2 and r2 point into F1 and R1, which
                    // are freed at the end.
                    bwd_hazard_t hazard{util_strsav(name1), util_strsav(name2), sense1, sense2, 0,
                                        set_save(f1), set_save(r1), set_save(f2), set_save(r2)};
                    add_hazard(work, hazard, value);
                }
            }
        }
    }
    sf_free(R1);
    sf_free(F1);
}

// The stricter pairing: one off-cube r serves for both leaving and returning, and the on-cubes
// must lie exactly one step nearer to the top or the bottom than r. The records keep the value as
// a digit and no cubes, so equal signals and senses make a duplicate.
void old_pairs(hazard_search& work, set_family_t* F, set_family_t* R, int value) {
    set_family_t* R1 = cb_intersect(work.C, R);
    set_family_t* F1 = cb_intersect(work.C, F);
    if (astg_debug_flag > 3) {
        bwd_print_cover("R_1:\n", R1);
        bwd_print_cover("F_1:\n", F1);
    }
    std::vector<char> near_top((size_t)F1->count), near_bottom((size_t)F1->count);
    for (int a = 0; a < R1->count; a++) {
        set_t r = sf_set(R1, a);
        int t = cdist(r, work.T), u = cdist(r, work.B);
        if (astg_debug_flag > 3)
            fprintf(quorout, "off_cube %s (%d from top %d from bot)\n", pc1(r), t, u);
        // Computed once per off-cube, since the inner loop would otherwise repeat the distances
        // for each f1. If r is 2 from the top, only on-cubes at distance 1 from it are near the
        // top.
        for (int i = 0; i < F1->count; i++) {
            near_top[(size_t)i] = t == cdist(sf_set(F1, i), work.T) + 1;
            near_bottom[(size_t)i] = u == cdist(sf_set(F1, i), work.B) + 1;
        }
        for (int i = 0; i < F1->count; i++) {
            set_t f1 = sf_set(F1, i);
            if (!near_top[(size_t)i] || cdist01(f1, r) != 1)
                continue;
            int i1 = first_empty_variable(f1, r, work.n);
            char sense1 = is_in_set(f1, 2 * i1) && !is_in_set(f1, 2 * i1 + 1) ? '+' : '-';
            if (astg_debug_flag > 3)
                fprintf(quorout, "on_cube1 %s\n", pc1(f1));
            for (int j = 0; j < F1->count; j++) {
                set_t f2 = sf_set(F1, j);
                if (j == i || !near_bottom[(size_t)j] || cdist01(f2, r) != 1)
                    continue;
                int i2 = first_empty_variable(f2, r, work.n);
                char sense2 = is_in_set(f2, 2 * i2 + 1) && !is_in_set(f2, 2 * i2) ? '+' : '-';
                if (astg_debug_flag > 3)
                    fprintf(quorout, "on_cube2 %s\n", pc1(f2));
                bwd_hazard_t hazard{util_strsav(node_long_name(work.inputs[i1])),
                                    util_strsav(node_long_name(work.inputs[i2])),
                                    sense1,
                                    sense2,
                                    (char)('0' + value),
                                    nullptr,
                                    nullptr,
                                    nullptr,
                                    nullptr};
                add_hazard(work, hazard, value);
            }
        }
    }
    sf_free(R1);
    sf_free(F1);
}

// A state from which no move stays in the cover ends a trajectory.
void at_bottom(hazard_search& work, astg_scode code, set_family_t* F, set_family_t* R, int value,
               int old) {
    // B still holds the last successor probed, so it is set back to the state that ends the
    // trajectory before distances are taken from it.
    bwd_code_cube(work.graph, work.B, code, 0);
    if (astg_debug_flag > 2) {
        // Each cube is printed by its own call because pc1 formats into one static buffer.
        fprintf(quorout, "transition cube %s\n", pc1(work.C));
        fprintf(quorout, "top %s ", pc1(work.T));
        fprintf(quorout, "bot %s\n", pc1(work.B));
    }
    if (old)
        old_pairs(work, F, R, value);
    else
        default_pairs(work, F, R, value);
}

// Follows the trajectories from a top state, C growing by each signal
// that moves and shrinking again when its move is done.
void find_bot(hazard_search& work, set_family_t* F, set_family_t* R, astg_scode start,
              st_table_t* visited, int value, int old) {
    struct frame {
        astg_scode code;
        astg_scode enabled;
        astg_signal_t* next;
        // Cube variable of the signal last scanned, counting non-dummy signals from 0; -1 before
        // the first.
        int k;
        // Moves that stay in the cover, including those to states visited before.
        int count;
        int open_variable;  // the variable to restore when a child returns, or -1
        bool saved_zero, saved_one;
    };
    auto open = [&](astg_scode code) {
        return frame{code, enabled_of(work.graph, code), work.graph->first_signal, -1, 0, -1,
                     false, false};
    };
    auto restore = [&](frame& f) {
        if (f.open_variable < 0)
            return;
        // Only the parts that were absent before the move are removed. If the same signal already
        // moved higher up the path, its variable was free and stays free.
        int k = f.open_variable;
        if (!f.saved_zero)
            set_remove(work.C, 2 * k);
        if (!f.saved_one)
            set_remove(work.C, 2 * k + 1);
        f.open_variable = -1;
    };
    std::vector<frame> frames{open(start)};
    while (!frames.empty()) {
        frame& f = frames.back();
        // Runs whenever a frame is on top again, so it undoes the last move whether that move left
        // the cover, met a visited state or had its child explored.
        restore(f);
        astg_signal_t* s = f.next;
        while (s && !(!astg_is_dummy(s) && (s->state_bit & f.enabled))) {
            // Skipped signals are counted too, to keep k in step with the cube. With signals a,
            // dummy, b and only b enabled, a gives 0, the dummy nothing and b gives 1, hence parts
            // 2 and 3.
            if (!astg_is_dummy(s))
                f.k++;
            s = s->next;
        }
        if (!s) {
            astg_scode code = f.code;
            int count = f.count;
            frames.pop_back();
            // The frame's own variable has been restored by now, so C spans just the moves from
            // the top to this state.
            if (count == 0)
                at_bottom(work, code, F, R, value, old);
            continue;
        }
        f.k++;
        f.next = s->next;

        /* the move of this signal, with its variable free in C */
        int k = f.k;
        f.saved_zero = is_in_set(work.C, 2 * k);
        f.saved_one = is_in_set(work.C, 2 * k + 1);
        set_insert(work.C, 2 * k);
        set_insert(work.C, 2 * k + 1);
        f.open_variable = k;
        astg_scode successor = f.code ^ s->state_bit;
        bwd_code_cube(work.graph, work.B, successor, 0);
        if (!covered(F, work.B))
            continue;
        // Counted before the visited test: a state whose covered successors were all seen earlier
        // is still not a bottom.
        f.count++;
        if (seen(visited, successor))
            continue;
        // The table is shared by the whole walk from one top, so a state is expanded only along
        // the first path that reaches it, with the C of that path.
        st_insert(visited, (const char*)(uintptr_t)successor, nullptr);
        frames.push_back(open(successor));
    }
}

} // namespace

// Intersects the cube with each cube of F and drops results contained in others. The caller owns
// the returned family; c and F are left unchanged. Espresso's global cube structure must be set
// up, as the sizes come from it.
set_family_t* cb_intersect(const unsigned int* c, set_family_t* F) {
    set_family_t* result = sf_new(0, cube.num_parts);
    set_family_t* batch = sf_new(100, cube.num_parts);
    set_t meet = new_cube();
    for (int i = 0; i < F->count; i++) {
        // Disjoint cubes are skipped, since their meet would have a variable with no value and be
        // no valid cube.
        if (!cdist0(c, sf_set(F, i)))
            continue;
        batch = sf_addset(batch, set_and(meet, c, sf_set(F, i)));
        // Containment is run on batches to limit its cost: 250 meeting cubes go in as 100, 100 and
        // a final 50. sf_contain and sf_union consume their arguments, so a new batch is needed
        // and the old one is not freed here.
        if (batch->count == 100) {
            result = sf_union(result, sf_contain(batch));
            batch = sf_new(100, cube.num_parts);
        }
    }
    result = sf_union(result, sf_contain(batch));
    free_cube(meet);
    return result;
}

void bwd_find_hazards(astg_graph_t* graph, astg_signal_t* signal, node_t** inputs, int n,
                      set_family_t* on_cover, set_family_t* off_cover, st_table_t* hazards,
                      const char* next_name, int old) {
    hazard_search work{graph, signal->state_bit, inputs, n, array_make(bwd_hazard_t, 0),
                       new_cube(), new_cube(), new_cube(), signal->name};
    // Collects over all excited states, whereas each walk has its own visited table, so a state
    // reached from one start can be reached again from another.
    st_table_t* not_top = st_init_table(st_numcmp, st_numhash);

    /* states that continue a trajectory begun in an excited state */
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        if (!(astg_state_enabled(state) & work.bit))
            continue;
        astg_scode code = astg_state_code(state);
        bwd_code_cube(work.graph, work.C, code, 0);
        bwd_code_cube(work.graph, work.B, code, 0);
        st_table_t* visited = st_init_table(st_numcmp, st_numhash);
        st_insert(visited, (const char*)(uintptr_t)code, nullptr);
        // An excited signal at 1 has next value 0 and is followed through the off-cover, one at 0
        // through the on-cover. The start is already visited, so its own walk does not enter it in
        // not_top, though a walk from another state may.
        find_not_top(work, (code & work.bit) ? off_cover : on_cover, code, visited, not_top);
        st_free_table(visited);
    }

    /* trajectories from every other state */
    astg_foreach_state(graph, gen, state) {
        astg_scode code = astg_state_code(state);
        char* value;
        if (st_lookup(not_top, (const char*)(uintptr_t)code, &value))
            continue;
        bwd_code_cube(work.graph, work.C, code, 0);
        bwd_code_cube(work.graph, work.T, code, 0);
        bwd_code_cube(work.graph, work.B, code, 0);
        int level = (code & work.bit) != 0;
        // The level is the next value: a signal at 0 that is excited gives 1 and so the on-cover,
        // a stable one at 0 gives the off-cover.
        if (astg_state_enabled(state) & work.bit)
            level ^= 1;
        set_family_t* F = level ? on_cover : off_cover;
        // The opposite set is the complement of the chosen cover, not the other cover given, so it
        // includes codes that neither cover contains.
        set_family_t* R = complement(cube1list(F));
        if (old) {
            set_family_t* primes = primes_consensus(cube1list(R));
            sf_free(R);
            R = primes;
        }
        st_table_t* visited = st_init_table(st_numcmp, st_numhash);
        st_insert(visited, (const char*)(uintptr_t)code, nullptr);
        find_bot(work, F, R, code, visited, level, old);
        st_free_table(visited);
        sf_free(R);
    }

    /* the array replaces the signal's earlier one */
    char* key = bwd_po_name(next_name);
    // st_delete replaces old_key with the key stored in the table, which is the one to free; key
    // stays available for the insertion.
    char* old_key = key;
    char* old_array;
    if (st_delete(hazards, &old_key, &old_array)) {
        FREE(old_key);
        array_t* previous = (array_t*)old_array;
        for (int i = 0; i < array_length(previous); i++) {
            bwd_hazard_t hazard = array_item(bwd_hazard_t, previous, i);
            bwd_free_hazard(&hazard);
        }
        array_free(previous);
    }
    // The table now owns the array with its records and a key copy of its own, which a later call
    // for the same name releases above.
    st_insert(hazards, util_strsav(key), (char*)work.hazards);
    free_cube(work.C);
    free_cube(work.T);
    free_cube(work.B);
    st_free_table(not_top);
}
