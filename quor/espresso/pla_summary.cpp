// A description of a PLA record: its sizes, the cost of its covers, its
// phase, pairs and symbolic groups.
#include <cstdio>

#include "espresso/espresso.h"

// Prints a PLA to standard output as "#" lines: sizes from the global cube first, then cover
// costs, then phase, pairs and symbolic groups where the record has them. The sizes are not stored
// in the record, so the cube must be the one set up for this PLA.
void PLA_summary(const PLA_t* PLA) {
    /* sizes */
    printf("# PLA is %s", PLA->file_name ? PLA->file_name : "(no file name)");
    // A single non-binary variable is reported as the outputs: 5 variables with 4 binary and a
    // last size of 3 print "4 inputs and 3 outputs".
    if (cube.num_vars == cube.num_binary_vars + 1) {
        printf(" with %d inputs and %d outputs\n", cube.num_binary_vars,
               cube.var_size[cube.num_vars - 1]);
    } else {
        printf(" with %d variables (%d binary, mv sizes", cube.num_vars, cube.num_binary_vars);
        for (int v = cube.num_binary_vars; v < cube.num_vars; v++)
            printf(" %d", cube.var_size[v]);
        printf(")\n");
    }

    /* covers */
    printf("# ON-set cost is  %s\n", print_cost(PLA->on_set));
    printf("# OFF-set cost is %s\n", print_cost(PLA->off_set));
    printf("# DC-set cost is  %s\n", print_cost(PLA->dc_set));

    /* phase, pairs and symbolic groups */
    if (PLA->phase)
        printf("# phase is %s\n", pc1(PLA->phase));
    if (PLA->pairing) {
        printf("# two-bit decoders:");
        for (int k = 0; k < PLA->pairing->pair_count; k++)
            printf(" (%d %d)", PLA->pairing->first_vars[k], PLA->pairing->second_vars[k]);
        printf("\n");
    }
    // Input groups list variable numbers, while the output groups below list positions.
    for (const symbolic_group_t* group = PLA->symbolic_inputs; group; group = group->next) {
        printf("# symbolic: ");
        for (const symbolic_member_t* m = group->members; m; m = m->next)
            printf(" %d", m->variable);
        printf("\n");
    }
    for (const symbolic_group_t* group = PLA->symbolic_outputs; group; group = group->next) {
        printf("# output symbolic: ");
        for (const symbolic_member_t* m = group->members; m; m = m->next)
            printf(" %d", m->position);
        printf("\n");
    }
    // Stdout may be buffered, so flushing keeps these lines ahead of later writes to other
    // streams.
    fflush(stdout);
}
