// Applying an output phase to a PLA: the outputs of negative phase exchange
// their ON-set and OFF-set parts.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

namespace {

// Adds p AND selector to F when it keeps an output part.
void add_selected(set_family_t* F, const unsigned int* p, const unsigned int* selector,
                  const unsigned int* outmask, set_t scratch) {
    set_and(scratch, p, selector);
    if (!setp_disjoint(scratch, outmask))
        sf_addset(F, scratch);
}

} // namespace

set_family_t* off_set_outside_dc(set_family_t* R, const set_family_t* D) {
    for (int i = 0; i < R->count; i++)
        for (int j = 0; j < D->count; j++)
            if (cdist0(sf_set(R, i), sf_set(D, j))) {
                set_family_t* outside = cv_sharp(R, D);
                sf_free(R);
                return outside;
            }
    return R;
}

PLA_t* set_phase(PLA_t* PLA) {
    /* the positive selector is the phase, the negative one its other outputs */
    const unsigned int* outmask =
        cube.output_var != -1 ? cube.var_parts[cube.output_var] : cube.empty_cube;
    const unsigned int* phase = PLA->phase;
    set_t phase1 = set_diff(new_cube(), outmask, phase);
    set_t inputs = set_diff(new_cube(), cube.full_cube, outmask);
    set_or(phase1, phase1, inputs);
    set_t scratch = new_cube();

    set_family_t* F1 = new_cover(PLA->on_set->count + PLA->off_set->count);
    set_family_t* R1 = new_cover(PLA->on_set->count + PLA->off_set->count);
    for (int i = 0; i < PLA->on_set->count; i++) {
        const unsigned int* p = sf_set(PLA->on_set, i);
        add_selected(F1, p, phase, outmask, scratch);
        add_selected(R1, p, phase1, outmask, scratch);
    }
    for (int i = 0; i < PLA->off_set->count; i++) {
        const unsigned int* p = sf_set(PLA->off_set, i);
        add_selected(R1, p, phase, outmask, scratch);
        add_selected(F1, p, phase1, outmask, scratch);
    }

    sf_free(PLA->on_set);
    sf_free(PLA->off_set);
    PLA->on_set = F1;
    PLA->off_set = off_set_outside_dc(R1, PLA->dc_set);
    free_cube(phase1);
    free_cube(inputs);
    free_cube(scratch);
    return PLA;
}
