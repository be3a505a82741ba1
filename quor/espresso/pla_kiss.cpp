// The kiss form of a PLA: the symbolic variables written by the names of
// their values.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

// out_map gives the character for an absent output part at index 0 and for a present one at index
// 1. In the binary table, index 1 is value 0 alone, 2 is value 1 alone and 3 is both, printed "-".
void kiss_print_cube(FILE* fp, const PLA_t* PLA, const unsigned int* c, const char* out_map) {
    /* binary variables */
    for (int v = 0; v < cube.num_binary_vars; v++)
        putc("?01-"[(is_in_set(c, 2 * v + 1) << 1) | is_in_set(c, 2 * v)], fp);

    /* symbolic variables: "-", the one value's name, or "~" */
    for (int v = cube.num_binary_vars; v < cube.num_vars - 1; v++) {
        putc(' ', fp);
        // part keeps the last part found, so it identifies the value only when present ends at 1.
        int present = 0, part = -1;
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            if (is_in_set(c, i)) {
                present++;
                part = i;
            }
        // Tested before the single-value case, so a variable with just one part prints "-" and not
        // its name.
        if (present == cube.var_last_part[v] - cube.var_first_part[v] + 1)
            putc('-', fp);
        else if (present == 1)
            fputs(label_text(PLA, part), fp);
        else if (present == 0)
            putc('~', fp);
        else
            fatal("more than 1 part in a symbolic variable\n");
    }

    /* outputs */
    if (cube.output_var != -1) {
        putc(' ', fp);
        for (int i = cube.var_first_part[cube.output_var]; i <= cube.var_last_part[cube.output_var];
             i++)
            putc(out_map[is_in_set(c, i)], fp);
    }
    putc('\n', fp);
}

// Both covers share one listing, and the output column tells them apart: "1" marks an ON-set cube,
// "2" a don't-care cube. The OFF-set is not written.
void kiss_output(FILE* fp, const PLA_t* PLA) {
    for (int i = 0; i < PLA->on_set->count; i++)
        kiss_print_cube(fp, PLA, sf_set(PLA->on_set, i), "~1");
    for (int i = 0; i < PLA->dc_set->count; i++)
        kiss_print_cube(fp, PLA, sf_set(PLA->dc_set, i), "~2");
}
