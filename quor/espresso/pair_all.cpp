// Searching input pairings by minimisation: the PLA is minimised under
// every maximal pairing of its inputs and the smallest result is kept.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// State of the search: the PLA, how each pairing is minimised, and the best
// result so far (fewest ON-set cubes) with its pairing, phase and covers.
PLA_t* global_PLA = nullptr;
int pair_minim_strategy = 0;
int best_cost = 0;
pla_pairing_t* best_pair = nullptr;
set_t best_phase = nullptr;
set_family_t* best_F = nullptr;
set_family_t* best_D = nullptr;
set_family_t* best_R = nullptr;

// Minimises the paired PLA by the search's strategy.
void minimise_paired(PLA_t* PLA) {
    int start = util_cpu_time();
    switch (pair_minim_strategy) {
    case 0:
        PLA->on_set = espresso(PLA->on_set, PLA->dc_set, PLA->off_set);
        if (summary)
            print_trace(PLA->on_set, "ESPRESSO  ", util_cpu_time() - start);
        break;
    case 1: {
        set_family_t* minimum = minimize_exact(PLA->on_set, PLA->dc_set, PLA->off_set, 1);
        sf_free(PLA->on_set);
        PLA->on_set = minimum;
        if (summary)
            print_trace(PLA->on_set, "EXACT     ", util_cpu_time() - start);
        break;
    }
    case 2:
        phase_assignment(PLA, 0);
        if (summary) {
            print_trace(PLA->on_set, "OPO       ", util_cpu_time() - start);
            printf("# phase is %s\n", pc1(PLA->phase));
        }
        break;
    default:
        break;
    }
}

void release_best_covers() {
    if (best_F) {
        sf_free(best_F);
        sf_free(best_D);
        sf_free(best_R);
    }
    best_F = best_D = best_R = nullptr;
}

} // namespace

void minimize_pair(pla_pairing_t* pairing) {
    PLA_t* PLA = global_PLA;

    /* the PLA as it is, put aside */
    set_family_t *F = sf_save(PLA->on_set), *D = sf_save(PLA->dc_set), *R = sf_save(PLA->off_set);
    cube_layout_t layout = save_layout();

    /* paired and minimised */
    PLA->pairing = pairing;
    set_pair1(PLA, 0);
    if (summary)
        print_pair(pairing);
    minimise_paired(PLA);

    /* fewer cubes than the best so far */
    if (PLA->on_set->count < best_cost) {
        best_cost = PLA->on_set->count;
        pair_free(best_pair);
        best_pair = pair_save(pairing, pairing->pair_count);
        FREE(best_phase);
        if (PLA->phase)
            best_phase = set_save(PLA->phase);
        release_best_covers();
        best_F = sf_save(PLA->on_set);
        best_D = sf_save(PLA->dc_set);
        best_R = sf_save(PLA->off_set);
    }

    /* back as it was, without pairing or phase */
    restore_layout(&layout);
    PLA_set_covers(PLA, F, D, R);
    PLA->pairing = nullptr;
    FREE(PLA->phase);
}

void pair_all(PLA_t* PLA, int strategy) {
    global_PLA = PLA;
    pair_minim_strategy = strategy;
    best_cost = PLA->on_set->count + 1;
    best_pair = nullptr;
    best_phase = nullptr;
    release_best_covers();
    pair_free(PLA->pairing);
    PLA->pairing = nullptr;
    FREE(PLA->phase);

    /* every maximal pairing */
    int n = cube.num_binary_vars;
    pla_pairing_t* none = pair_new(n);
    set_t candidates = set_fill(set_new(n), n);
    generate_all_pairs(none, n, candidates, minimize_pair);
    pair_free(none);
    set_free(candidates);

    /* the best one, when some pairing did not add cubes */
    if (best_pair) {
        PLA->pairing = best_pair;
        PLA->phase = best_phase;
        set_pair1(PLA, 1);
        printf("# ");
        print_pair(PLA->pairing);
        PLA_set_covers(PLA, best_F, best_D, best_R);
    }
    best_pair = nullptr;
    best_phase = nullptr;
    best_F = best_D = best_R = nullptr;
    global_PLA = nullptr;
}
