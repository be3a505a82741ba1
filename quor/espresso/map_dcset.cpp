// Don't-care inputs: an input named as a don't-care marker turns the points
// where the function depends on it into don't-cares, and goes.
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

const char* const marker_names[] = {"DONT_CARE", "DONTCARE", "dont_care", "dontcare"};

// The binary input whose label is a marker name, or -1.
int marker_input(const PLA_t* PLA) {
    if (PLA->labels == nullptr || cube.num_parts == 0 || PLA->labels[0] == nullptr)
        return -1;
    for (int i = 0; i < 2 * cube.num_binary_vars; i++) {
        if (PLA->labels[i] == nullptr)
            continue;
        for (const char* name : marker_names)
            if (strcmp(PLA->labels[i], name) == 0)
                return i / 2;
    }
    return -1;
}

// The ON-set cofactored by c, simplified, with its complement.
void cofactor_with_complement(const set_family_t* F, const unsigned int* c, set_family_t** S,
                              set_family_t** C) {
    cubelist_t list = cube1list(F);
    simp_comp(cofactor(list, c), S, C);
    free_cubelist(list);
}

void traced(const set_family_t* F, const char* name, int start) {
    if (trace)
        print_trace(F, name, util_cpu_time() - start);
}

} // namespace

void map_dcset(PLA_t* PLA) {
    int d = marker_input(PLA);
    if (d == -1)
        return;

    /* the function with the marker at 1 and at 0, with their complements */
    set_t plus = set_copy(new_cube(), cube.full_cube);
    set_remove(plus, 2 * d);
    set_t minus = set_copy(new_cube(), cube.full_cube);
    set_remove(minus, 2 * d + 1);
    set_family_t *Fplus, *Fplus_bar, *Fminus, *Fminus_bar;
    int start = util_cpu_time();
    cofactor_with_complement(PLA->on_set, plus, &Fplus, &Fplus_bar);
    traced(Fplus, "simpcomp+", start);
    start = util_cpu_time();
    cofactor_with_complement(PLA->on_set, minus, &Fminus, &Fminus_bar);
    traced(Fminus, "simpcomp-", start);

    /* where the two differ: the don't-care set */
    start = util_cpu_time();
    set_family_t* term1 = cv_intersect(Fplus, Fminus_bar);
    traced(term1, "term1    ", start);
    start = util_cpu_time();
    set_family_t* term2 = cv_intersect(Fminus, Fplus_bar);
    traced(term2, "term2    ", start);
    start = util_cpu_time();
    set_family_t* differ = sf_union(term1, term2);
    traced(differ, "union     ", start);
    start = util_cpu_time();
    set_family_t* care;
    sf_free(PLA->dc_set);
    simp_comp(cube1list(differ), &PLA->dc_set, &care);
    traced(PLA->dc_set, "simplify", start);
    sf_free(differ);

    /* the ON-set outside it, of the cubes free in the marker */
    start = util_cpu_time();
    set_family_t* on_set = cv_intersect(PLA->on_set, care);
    sf_free(PLA->on_set);
    int kept = 0;
    for (int i = 0; i < on_set->count; i++) {
        set_t p = sf_set(on_set, i);
        if (is_in_set(p, 2 * d) && is_in_set(p, 2 * d + 1))
            set_copy(sf_set(on_set, kept++), p);
    }
    on_set->count = kept;
    PLA->on_set = on_set;
    traced(PLA->on_set, "separate  ", start);

    /* the marker input goes from the labels, the sizes and the covers */
    for (int i = 2 * d; i <= 2 * d + 1; i++)
        FREE(PLA->labels[i]);
    for (int i = 2 * d; i + 2 < cube.num_parts; i++)
        PLA->labels[i] = PLA->labels[i + 2];
    PLA->labels[cube.num_parts - 2] = PLA->labels[cube.num_parts - 1] = nullptr;
    int old_first_output = cube.output_var != -1 ? cube.var_first_part[cube.output_var] : 0;
    int num_vars = cube.num_vars - 1;
    int* var_size = ALLOC(int, num_vars);
    for (int v = 0; v < num_vars; v++)
        var_size[v] = cube.var_size[v < d ? v : v + 1];
    set_up_space(num_vars, cube.num_binary_vars - 1, var_size);
    PLA->on_set = sf_delc(PLA->on_set, 2 * d, 2 * d + 1);
    PLA->dc_set = sf_delc(PLA->dc_set, 2 * d, 2 * d + 1);
    if (PLA->phase)
        carry_phase_unchanged_outputs(PLA, old_first_output);

    /* an OFF-set of the new layout */
    sf_free(PLA->off_set);
    PLA->off_set = complement(cube2list(PLA->on_set, PLA->dc_set));

    free_cube(plus);
    free_cube(minus);
    sf_free(Fplus);
    sf_free(Fplus_bar);
    sf_free(Fminus);
    sf_free(Fminus_bar);
    sf_free(care);
}
