// Reading a PLA and completing it: kiss-form merging of the next state into
// the outputs, the cover derived from the other two, the output phase, the
// input pairs and the symbolic variables.
#include <cstdio>
#include <cstdlib>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// Kiss form: the next-state variable and the outputs become one output
// variable. 0 when the two state variables differ in size.
int merge_next_state(PLA_t* PLA) {
    int present = cube.num_vars - 3, next = cube.num_vars - 2, outputs = cube.num_vars - 1;
    if (!kiss_layout() || cube.var_size[present] != cube.var_size[next]) {
        fprintf(stderr, " with .kiss option, third to last and second\n");
        fprintf(stderr, "to last variables must be the same size.\n");
        return 0;
    }

    /* the next-state parts take the present state's names */
    for (int k = 0; k < cube.var_size[next]; k++) {
        const char* name = PLA->labels[cube.var_first_part[present] + k];
        char*& label = PLA->labels[cube.var_first_part[next] + k];
        FREE(label);
        if (name)
            label = util_strsav(name);
    }

    /* the parts are adjacent, so the covers keep their bits */
    setdown_cube();
    cube.var_size[next] += cube.var_size[outputs];
    cube.num_vars--;
    cube_setup();
    return 1;
}

// The last variable, on which the don't-care derivation merges cubes.
int merge_variable() { return cube.output_var != -1 ? cube.output_var : cube.num_vars - 1; }

// Derives the one cover the type and the requests call for.
void derive_cover(PLA_t* PLA, int derive_dc_set, int derive_off_set) {
    int type = PLA->pla_type;
    if (derive_off_set && (type == F_TYPE || type == FD_TYPE)) {
        sf_free(PLA->off_set);
        PLA->off_set = complement(cube2list(PLA->on_set, PLA->dc_set));
    } else if (derive_dc_set && type == FR_TYPE) {
        set_family_t* specified = sf_join(PLA->on_set, PLA->off_set);
        if (cube.num_vars > 0)
            specified = d1merge(specified, merge_variable());
        sf_free(PLA->dc_set);
        PLA->dc_set = complement(cube1list(specified));
        sf_free(specified);
    } else if (type == R_TYPE || type == DR_TYPE) {
        sf_free(PLA->on_set);
        PLA->on_set = complement(cube2list(PLA->dc_set, PLA->off_set));
    }
}

} // namespace

int read_pla(FILE* fp, int derive_dc_set, int derive_off_set, int pla_type, PLA_t** pla_out) {
    cost_t cost;

    /* the text */
    PLA_t* PLA = *pla_out = new_PLA();
    PLA->pla_type = pla_type;
    int time = util_cpu_time();
    parse_pla(fp, PLA);
    if (!cube_space_ready())
        FREE(cube.var_size); // sizes left half declared
    if (PLA->on_set == nullptr)
        return -1;

    /* sizes without the symbolic marks; kiss form merged */
    for (int v = 0; v < cube.num_vars; v++)
        cube.var_size[v] = abs(cube.var_size[v]);
    if (kiss && !merge_next_state(PLA))
        return -1;
    if (trace)
        totals(time, READ_TIME, PLA->on_set, &cost);

    /* the derived cover */
    time = util_cpu_time();
    if (pos || PLA->phase || PLA->symbolic_outputs)
        derive_off_set = 1;
    derive_cover(PLA, derive_dc_set, derive_off_set);
    if (trace)
        totals(time, COMPL_TIME, PLA->off_set, &cost);

    /* the output phase: every output complemented, or as the text gives it */
    if (pos) {
        set_family_t* on_set = PLA->on_set;
        PLA->on_set = PLA->off_set;
        PLA->off_set = off_set_outside_dc(on_set, PLA->dc_set);
        FREE(PLA->phase);
        set_t phase = PLA->phase = new_cube();
        set_diff(phase, cube.full_cube,
                 cube.output_var != -1 ? cube.var_parts[cube.output_var] : cube.empty_cube);
    } else if (PLA->phase) {
        set_phase(PLA);
    }

    /* input pairs and symbolic variables */
    if (PLA->pairing)
        set_pair(PLA);
    if (PLA->symbolic_inputs) {
        time = util_cpu_time();
        map_symbolic(PLA);
        if (trace)
            print_trace(PLA->on_set, "MAP-INPUT  ", util_cpu_time() - time);
    }
    if (PLA->symbolic_outputs) {
        time = util_cpu_time();
        map_output_symbolic(PLA);
        if (trace)
            print_trace(PLA->on_set, "MAP-OUTPUT ", util_cpu_time() - time);

        /* the OFF-set of the new outputs */
        time = util_cpu_time();
        sf_free(PLA->off_set);
        PLA->off_set = complement(cube2list(PLA->on_set, PLA->dc_set));
        totals(time, COMPL_TIME, PLA->off_set, &cost);
    }
    return 1;
}
