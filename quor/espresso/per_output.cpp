// Minimisation of a PLA one output at a time, keeping either each output's
// function or, with both phases, the smaller of the function and its
// complement.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// The cover that collects the minimised outputs, and the phase the
// both-phase minimisation builds; each lives for one call.
set_family_t* Fmin = nullptr;
set_t phase = nullptr;

int output_part(int i) { return cube.var_first_part[cube.num_vars - 1] + i; }

int output_count() {
    return cube.var_last_part[cube.num_vars - 1] - cube.var_first_part[cube.num_vars - 1] + 1;
}

// A new PLA of output i alone: the output cofactors of the three covers.
PLA_t* output_sub_pla(const PLA_t* PLA, int i) {
    PLA_t* sub = new_PLA();
    sub->on_set = cof_output(PLA->on_set, output_part(i));
    sub->off_set = cof_output(PLA->off_set, output_part(i));
    sub->dc_set = cof_output(PLA->dc_set, output_part(i));
    return sub;
}

// Minimises F against D and R, heuristically or exactly, with the trace line
// of `title` and output i under summary; returns the new F.
set_family_t* minimise_traced(set_family_t* F, set_family_t* D, set_family_t* R, int exact,
                              const char* title, int i) {
    char name[48];
    snprintf(name, sizeof name, "%s-%s(%d)", exact ? "EXACT" : "ESPRESSO", title, i);
    skip_make_sparse = 1;
    int start = util_cpu_time();
    if (exact) {
        set_family_t* minimum = minimize_exact(F, D, R, 1);
        sf_free(F);
        F = minimum;
    } else {
        F = espresso(F, D, R);
    }
    if (summary)
        print_trace(F, name, util_cpu_time() - start);
    return F;
}

int do_one_phase(PLA_t* PLA, int i, int exact) {
    PLA->on_set = minimise_traced(PLA->on_set, PLA->dc_set, PLA->off_set, exact, "POS", i);
    return 1;
}

int do_both_phases(PLA_t* PLA, int i, int exact) {
    PLA->on_set = minimise_traced(PLA->on_set, PLA->dc_set, PLA->off_set, exact, "POS", i);
    PLA->off_set = minimise_traced(PLA->off_set, PLA->dc_set, PLA->on_set, exact, "NEG", i);
    return 1;
}

// Replaces the PLA's ON-set by the collected cover.
void take_collected_cover(PLA_t* PLA) {
    sf_free(PLA->on_set);
    PLA->on_set = Fmin;
    Fmin = nullptr;
}

} // namespace

void foreach_output_function(PLA_t* PLA, output_function_t on_output,
                             output_function_t after_output) {
    for (int i = 0; i < output_count(); i++) {
        PLA_t* sub = output_sub_pla(PLA, i);
        int go_on = on_output(sub, i);
        if (go_on) {
            uncof_output(sub->on_set, output_part(i));
            uncof_output(sub->off_set, output_part(i));
            uncof_output(sub->dc_set, output_part(i));
            go_on = after_output(sub, i);
        }
        free_PLA(sub);
        if (!go_on)
            break;
    }
}

void so_espresso(PLA_t* PLA, int exact) {
    Fmin = new_cover(PLA->on_set->count);
    foreach_output_function(PLA, exact ? so_do_exact : so_do_espresso, so_save);
    take_collected_cover(PLA);
}

void so_both_espresso(PLA_t* PLA, int exact) {
    phase = set_save(cube.full_cube);
    Fmin = new_cover(PLA->on_set->count);
    foreach_output_function(PLA, exact ? so_both_do_exact : so_both_do_espresso, so_both_save);
    take_collected_cover(PLA);
    FREE(PLA->phase);
    PLA->phase = phase;
    phase = nullptr;
}

int so_do_espresso(PLA_t* PLA, int i) { return do_one_phase(PLA, i, 0); }

int so_do_exact(PLA_t* PLA, int i) { return do_one_phase(PLA, i, 1); }

int so_save(PLA_t* PLA, int i) {
    Fmin = sf_append(Fmin, PLA->on_set);
    PLA->on_set = nullptr;
    return 1;
}

int so_both_do_espresso(PLA_t* PLA, int i) { return do_both_phases(PLA, i, 0); }

int so_both_do_exact(PLA_t* PLA, int i) { return do_both_phases(PLA, i, 1); }

int so_both_save(PLA_t* PLA, int i) {
    if (PLA->off_set->count < PLA->on_set->count) {
        /* the complement is smaller: output i in negative phase */
        sf_free(PLA->on_set);
        PLA->on_set = nullptr;
        Fmin = sf_append(Fmin, PLA->off_set);
        PLA->off_set = nullptr;
        set_remove(phase, output_part(i));
    } else {
        sf_free(PLA->off_set);
        PLA->off_set = nullptr;
        Fmin = sf_append(Fmin, PLA->on_set);
        PLA->on_set = nullptr;
    }
    return 1;
}
