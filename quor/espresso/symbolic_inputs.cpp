// Symbolic inputs: the binary inputs of each .symbolic group become one
// multiple-valued variable whose values are their combinations.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

void form_bitvector(set_t c, int base, int value, const symbolic_member_t* members) {
    for (const symbolic_member_t* m = members; m; m = m->next) {
        value *= 2;
        int zero = is_in_set(c, 2 * m->variable), one = is_in_set(c, 2 * m->variable + 1);
        if (zero && one) {
            /* either value: the even half now, the odd one below */
            form_bitvector(c, base, value, m->next);
            value += 1;
        } else if (one) {
            value += 1;
        } else if (!zero) {
            fatal("bad cube in form_bitvector");
        }
    }
    set_insert(c, base + value);
}

set_family_t* map_symbolic_cover(set_family_t* T, const symbolic_member_t* members, int base) {
    for (int i = 0; i < T->count; i++)
        form_bitvector(sf_set(T, i), base, 0, members);
    return T;
}

void map_symbolic(PLA_t* PLA) {
    /* every member a binary input, and an output variable to place them before */
    for (const symbolic_group_t* g = PLA->symbolic_inputs; g; g = g->next)
        for (const symbolic_member_t* m = g->members; m; m = m->next)
            if (m->variable < 0 || m->variable >= cube.num_binary_vars)
                fatal(".symbolic requires binary variables");
    if (cube.output_var == -1)
        fatal(".symbolic requires an output variable");

    /* the parts added, and the inputs that go */
    int groups = 0;
    long long added = symbolic_parts(PLA->symbolic_inputs, &groups);
    if (cube.num_parts + added > SET_MAX_ELEMENTS)
        fatal("cube size is silly, error in .i/.o or .mv");
    int size_added = (int)added, old_width = cube.num_parts, new_width = old_width + size_added;
    set_t keep = set_fill(set_new(new_width), new_width);
    for (const symbolic_group_t* g = PLA->symbolic_inputs; g; g = g->next)
        for (const symbolic_member_t* m = g->members; m; m = m->next) {
            set_remove(keep, 2 * m->variable);
            set_remove(keep, 2 * m->variable + 1);
        }
    int deleted = (new_width - set_ord(keep)) / 2;

    /* the sizes: inputs left, the other multiple-valued variables, the
       groups, the outputs */
    int num_vars = cube.num_vars - deleted + groups;
    int* var_size = ALLOC(int, num_vars);
    for (int v = 0; v < cube.num_binary_vars - deleted; v++)
        var_size[v] = 2;
    for (int v = cube.num_binary_vars; v < cube.num_vars - 1; v++)
        var_size[v - deleted] = cube.var_size[v];
    int next = cube.num_vars - 1 - deleted;
    for (const symbolic_group_t* g = PLA->symbolic_inputs; g; g = g->next)
        var_size[next++] = 1 << g->member_count;
    var_size[num_vars - 1] = cube.var_size[cube.output_var];

    /* room before the outputs, filled group by group */
    int base = cube.var_first_part[cube.output_var];
    int old_first_output = base;
    PLA->on_set = sf_addcol(PLA->on_set, base, size_added);
    PLA->dc_set = sf_addcol(PLA->dc_set, base, size_added);
    PLA->off_set = sf_addcol(PLA->off_set, base, size_added);
    for (const symbolic_group_t* g = PLA->symbolic_inputs; g; g = g->next) {
        map_symbolic_cover(PLA->on_set, g->members, base);
        map_symbolic_cover(PLA->dc_set, g->members, base);
        map_symbolic_cover(PLA->off_set, g->members, base);
        base += 1 << g->member_count;
    }

    /* the member inputs go */
    PLA->on_set = sf_compress(PLA->on_set, keep);
    PLA->dc_set = sf_compress(PLA->dc_set, keep);
    PLA->off_set = sf_compress(PLA->off_set, keep);
    symbolic_hack_labels(PLA, PLA->symbolic_inputs, keep, new_width - 2 * deleted, old_width,
                         size_added);
    set_free(keep);

    /* the new space, with the phase of the same outputs */
    set_up_space(num_vars, cube.num_binary_vars - deleted, var_size);
    if (PLA->phase)
        carry_phase_unchanged_outputs(PLA, old_first_output);
}
