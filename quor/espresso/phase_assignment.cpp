// Output phase assignment: the double-phase form of a PLA, the phase chosen
// from its minimised cover for all outputs at once or one output at a time,
// and the exhaustive search over the phases of a range of outputs.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// Minimise exactly instead of heuristically.
int opo_exact = 0;

// Minimises the PLA's ON-set against its don't-care set and OFF-set, traced
// under summary.
void minimise_on_set(PLA_t* PLA) {
    int start = util_cpu_time();
    if (opo_exact) {
        set_family_t* minimum = minimize_exact(PLA->on_set, PLA->dc_set, PLA->off_set, 1);
        sf_free(PLA->on_set);
        PLA->on_set = minimum;
    } else {
        PLA->on_set = espresso(PLA->on_set, PLA->dc_set, PLA->off_set);
    }
    if (summary)
        print_trace(PLA->on_set, opo_exact ? "EXACT" : "ESPRESSO  ", util_cpu_time() - start);
}

// q = p (a cube of the narrower space before the output variable grew)
// within mask.
set_t widened(set_t q, const unsigned int* p, const unsigned int* mask) {
    set_clear(q, cube.num_parts);
    for (int w = set_word_count(p); w > 0; w--)
        q[w] = p[w];
    return set_and(q, q, mask);
}

// Adds to q the parts of p from first to last, moved by `shift`; 1 when p
// holds any of them.
int add_outputs(set_t q, const unsigned int* p, int first, int last, int shift) {
    int any = 0;
    for (int i = first; i <= last; i++)
        if (is_in_set(p, i)) {
            set_insert(q, i + shift);
            any = 1;
        }
    return any;
}

// The three covers of the PLA (copies) put aside, and put back.
struct covers_t {
    set_family_t *F, *D, *R;
};

covers_t copies_of(const PLA_t* PLA) {
    return {sf_save(PLA->on_set), sf_save(PLA->dc_set), sf_save(PLA->off_set)};
}

void release(covers_t covers) {
    sf_free(covers.F);
    sf_free(covers.D);
    sf_free(covers.R);
}

void take(PLA_t* PLA, covers_t covers) {
    PLA->on_set = covers.F;
    PLA->dc_set = covers.D;
    PLA->off_set = covers.R;
}

} // namespace

void output_phase_setup(PLA_t* PLA, int first_output) {
    if (cube.output_var == -1)
        fatal("output_phase_setup: must have an output");
    int out = cube.output_var;
    int first = cube.var_first_part[out] + first_output, last = cube.var_last_part[out];
    int offset = cube.var_size[out] - first_output;
    resize_output_var(offset);

    /* the inputs with the decided outputs, and the inputs alone */
    set_t mask = set_copy(new_cube(), cube.full_cube);
    for (int i = first; i < cube.num_parts; i++)
        set_remove(mask, i);
    set_t mask1 = set_diff(new_cube(), mask, cube.var_parts[out]);

    set_family_t* F = new_cover(PLA->on_set->count + PLA->off_set->count);
    set_family_t* R = new_cover(PLA->on_set->count + PLA->off_set->count);
    set_family_t* D = new_cover(PLA->dc_set->count);
    set_t q = new_cube();

    /* an ON-set cube: the positive copies in the ON-set, the negative ones
       in the OFF-set */
    for (int k = 0; k < PLA->on_set->count; k++) {
        const unsigned int* p = sf_set(PLA->on_set, k);
        widened(q, p, mask);
        add_outputs(q, p, first, last, 0);
        sf_addset(F, q);
        widened(q, p, mask1);
        if (add_outputs(q, p, first, last, offset))
            sf_addset(R, q);
    }

    /* an OFF-set cube: the other way round */
    for (int k = 0; k < PLA->off_set->count; k++) {
        const unsigned int* p = sf_set(PLA->off_set, k);
        widened(q, p, mask1);
        if (add_outputs(q, p, first, last, offset))
            sf_addset(F, q);
        widened(q, p, mask);
        add_outputs(q, p, first, last, 0);
        sf_addset(R, q);
    }

    /* a don't-care cube: both copies */
    for (int k = 0; k < PLA->dc_set->count; k++) {
        const unsigned int* p = sf_set(PLA->dc_set, k);
        widened(q, p, mask);
        add_outputs(q, p, first, last, 0);
        add_outputs(q, p, first, last, offset);
        sf_addset(D, q);
    }

    PLA_set_covers(PLA, F, D, off_set_outside_dc(R, D));
    free_cube(mask);
    free_cube(mask1);
    free_cube(q);
}

set_t find_phase(PLA_t* PLA, int first_output, const unsigned int* phase1) {
    set_t phase = set_save(cube.full_cube);

    /* a work PLA in the committed phase */
    PLA_t* work = new_PLA();
    take(work, copies_of(PLA));
    if (phase1) {
        work->phase = set_save(phase1);
        set_phase(work);
    }

    /* both phases of every open output, minimised */
    int start = util_cpu_time();
    output_phase_setup(work, first_output);
    if (summary)
        print_trace(work->on_set, "OPO-SETUP ", util_cpu_time() - start);
    minimise_on_set(work);
    start = util_cpu_time();
    work->on_set = opo(phase, work->on_set, work->dc_set, work->off_set, first_output);
    if (summary)
        print_trace(work->on_set, "OPO       ", util_cpu_time() - start);

    /* back to the PLA's space */
    free_PLA(work);
    resize_output_var(-((cube.var_size[cube.output_var] - first_output) / 2));
    return phase;
}

void repeated_phase_assignment(PLA_t* PLA) {
    if (cube.output_var == -1)
        fatal("output_phase_setup: must have an output");
    int first = cube.var_first_part[cube.output_var];
    for (int i = 0; i < cube.var_size[cube.output_var]; i++) {
        set_t p = find_phase(PLA, i, PLA->phase);
        if (!is_in_set(p, first + i))
            set_remove(PLA->phase, first + i);
        if (trace || summary) {
            printf("\nOPO loop for output #%d\n", i);
            printf("PLA->phase is %s\n", pc1(PLA->phase));
            printf("phase      is %s\n", pc1(p));
        }
        free_cube(p);
    }
}

void phase_assignment(PLA_t* PLA, int strategy) {
    skip_make_sparse = strategy & 1;
    opo_exact = (strategy >> 2) & 1;
    FREE(PLA->phase);

    /* the phase, for all outputs at once or one output at a time */
    if ((strategy >> 1) & 1) {
        PLA->phase = set_save(cube.full_cube);
        repeated_phase_assignment(PLA);
    } else {
        PLA->phase = find_phase(PLA, 0, nullptr);
    }

    /* the PLA in that phase, minimised */
    skip_make_sparse = 0;
    set_phase(PLA);
    minimise_on_set(PLA);
}

void opoall(PLA_t* PLA, int first_output, int last_output, int strategy) {
    opo_exact = strategy;
    int saved_summary = summary;
    FREE(PLA->phase);
    set_t best_phase = set_save(cube.full_cube);
    covers_t best = copies_of(PLA);
    int first = cube.var_first_part[cube.output_var];

    long combinations = 1L << (last_output - first_output + 1);
    for (long trial = 0; trial < combinations; trial++) {
        covers_t start = copies_of(PLA);

        /* the phase of this trial: the last output follows the lowest bit */
        set_t phase = PLA->phase = set_save(cube.full_cube);
        long bits = trial;
        for (int j = last_output; j >= first_output; j--, bits >>= 1)
            if ((bits & 1) == 0)
                set_remove(phase, first + j);
        set_phase(PLA);
        printf("# phase is %s\n", pc1(phase));
        summary = 1;
        minimise_on_set(PLA);

        /* strictly fewer cubes replace the best */
        if (PLA->on_set->count < best.F->count) {
            set_copy(best_phase, phase);
            release(best);
            best = {PLA->on_set, PLA->dc_set, PLA->off_set};
        } else {
            release({PLA->on_set, PLA->dc_set, PLA->off_set});
        }
        FREE(PLA->phase);
        take(PLA, start);
    }

    release({PLA->on_set, PLA->dc_set, PLA->off_set});
    take(PLA, best);
    PLA->phase = best_phase;
    summary = saved_summary;
}
