// Symbolic outputs: the outputs of each .symbolic-output group become a
// one-hot field at the start of the output variable, one part per
// combination of their values.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

int output_part(const symbolic_member_t* m) {
    return cube.var_first_part[cube.output_var] + m->position;
}

} // namespace

void find_inputs(set_family_t* A, PLA_t* PLA, const symbolic_member_t* members, int base, int value,
                 set_family_t** newF, set_family_t** newD) {
    if (members == nullptr) {
        /* the ON-set within the region, marked with its value */
        set_family_t* S = A ? cv_intersect(A, PLA->on_set) : sf_save(PLA->on_set);
        for (int i = 0; i < S->count; i++)
            set_insert(sf_set(S, i), base + value);
        *newF = sf_append(*newF, S);
        return;
    }

    /* the region split by the member's output: off, then on */
    const set_family_t* halves[2] = {PLA->off_set, PLA->on_set};
    for (int bit = 0; bit < 2; bit++) {
        set_family_t* S = cof_output(halves[bit], output_part(members));
        if (A) {
            set_family_t* within = cv_intersect(S, A);
            sf_free(S);
            S = within;
        }
        find_inputs(S, PLA, members->next, base, 2 * value + bit, newF, newD);
        sf_free(S);
    }
}

void map_output_symbolic(PLA_t* PLA) {
    /* the ON-set without its don't-cares */
    if (PLA->dc_set->count > 0) {
        sf_free(PLA->on_set);
        PLA->on_set = complement(cube2list(PLA->dc_set, PLA->off_set));
    }

    /* every member an output; positions within the grown output variable */
    if (cube.output_var == -1)
        fatal(".symbolic-output requires an output variable");
    int outputs = cube.var_size[cube.output_var];
    for (const symbolic_group_t* g = PLA->symbolic_outputs; g; g = g->next)
        for (const symbolic_member_t* m = g->members; m; m = m->next)
            if (m->position < 0 || m->position >= outputs)
                fatal("symbolic-output index out of range");
    int groups = 0;
    long long added = symbolic_parts(PLA->symbolic_outputs, &groups);
    if (cube.num_parts + added > SET_MAX_ELEMENTS)
        fatal("cube size is silly, error in .i/.o or .mv");
    int total = (int)added;
    for (symbolic_group_t* g = PLA->symbolic_outputs; g; g = g->next)
        for (symbolic_member_t* m = g->members; m; m = m->next)
            m->position += total;

    /* room at the start of the outputs */
    int old_width = cube.num_parts;
    int old_first_output = cube.var_first_part[cube.output_var];
    resize_output_var(total);
    int base = cube.var_first_part[cube.output_var];
    PLA->on_set = sf_addcol(PLA->on_set, base, total);
    PLA->dc_set = sf_addcol(PLA->dc_set, base, total);
    PLA->off_set = sf_addcol(PLA->off_set, base, total);

    /* each group's field: the ON-set split by its members' values */
    for (const symbolic_group_t* g = PLA->symbolic_outputs; g; g = g->next) {
        if (g->members) {
            set_family_t* newF = new_cover(100);
            set_family_t* newD = new_cover(100);
            for (int bit = 0; bit < 2; bit++) {
                set_family_t* half = bit ? PLA->on_set : PLA->off_set;
                set_family_t* S = cof_output(half, output_part(g->members));
                find_inputs(S, PLA, g->members->next, base, bit, &newF, &newD);
                sf_free(S);
            }
            sf_free(PLA->on_set);
            PLA->on_set = newF;
            sf_free(newD);
        } else {
            for (int i = 0; i < PLA->on_set->count; i++)
                set_insert(sf_set(PLA->on_set, i), base);
        }
        base += 1 << g->member_count;
    }

    /* the member outputs go */
    set_t keep = set_fill(new_cube(), cube.num_parts);
    for (const symbolic_group_t* g = PLA->symbolic_outputs; g; g = g->next)
        for (const symbolic_member_t* m = g->members; m; m = m->next)
            set_remove(keep, output_part(m));
    int removed = cube.num_parts - set_ord(keep);
    int* source = ALLOC(int, cube.var_size[cube.output_var] - removed);
    for (int k = 0, i = 0; i < cube.var_size[cube.output_var]; i++) {
        /* the old output each kept part stands for, -1 for the new parts */
        if (is_in_set(keep, cube.var_first_part[cube.output_var] + i))
            source[k++] = i < total ? -1 : i - total;
    }
    resize_output_var(-removed);
    PLA->on_set = sf_compress(PLA->on_set, keep);
    PLA->dc_set = sf_compress(PLA->dc_set, keep);
    if (PLA->on_set->sf_size != cube.num_parts)
        fatal("error");

    /* containment and merges on each variable */
    PLA->on_set = sf_contain(PLA->on_set);
    PLA->dc_set = sf_contain(PLA->dc_set);
    for (int v = 0; v < cube.num_vars; v++) {
        PLA->on_set = d1merge(PLA->on_set, v);
        PLA->dc_set = d1merge(PLA->dc_set, v);
    }
    PLA->on_set = sf_contain(PLA->on_set);
    PLA->dc_set = sf_contain(PLA->dc_set);

    /* no OFF-set until the caller derives it; labels and phase follow */
    sf_free(PLA->off_set);
    PLA->off_set = new_cover(0);
    symbolic_hack_labels(PLA, PLA->symbolic_outputs, keep, cube.num_parts, old_width, total);
    if (PLA->phase) {
        set_t phase = carry_phase(PLA->phase, old_first_output, source);
        FREE(PLA->phase);
        PLA->phase = phase;
    }
    FREE(source);
    free_cube(keep);
}
