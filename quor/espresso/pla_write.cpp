// Writing a PLA: the choice of the output form, and the cube-line form with
// its header lines.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

namespace {

// Writes a PLA in the form its output type selects. fprint_pla prints any constraint listings,
// strips their bits and hands what remains to one writer; the default writes header, cube count,
// cubes and an end line. A null cover counts as zero cubes, so it prints nothing.
int cover_count(const set_family_t* F) { return F ? F->count : 0; }

void print_cover(FILE* fp, const set_family_t* F, const char* out_map) {
    for (int i = 0; i < cover_count(F); i++)
        print_cube(fp, sf_set(F, i), out_map);
}

// The label of each part of variable v, each after a blank.
void print_part_labels(FILE* fp, const PLA_t* PLA, int v) {
    for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
        fprintf(fp, " %s", label_text(PLA, i));
}

// The cube-line form: header, count, cubes, end line.
void print_cube_lines(FILE* fp, const PLA_t* PLA, int output_type) {
    fpr_header(fp, PLA, output_type);
    // The count precedes the cubes, so these tests must match the printing tests below: for type
    // fd, 5 ON-set and 2 don't-care cubes give ".p 7".
    int count = 0;
    if (output_type & F_TYPE)
        count += cover_count(PLA->on_set);
    if (output_type & D_TYPE)
        count += cover_count(PLA->dc_set);
    if (output_type & R_TYPE)
        count += cover_count(PLA->off_set);
    fprintf(fp, ".p %d\n", count);

    // With the ON-set alone, a plain "0" is harmless, because the reader acts on it only for types
    // that include the OFF-set.
    if (output_type == F_TYPE) {
        print_cover(fp, PLA->on_set, "01");
        fprintf(fp, ".e\n");
        return;
    }
    // With several covers, "~" fills the places a cube says nothing about. The reader skips it,
    // whereas "0" would add to the OFF-set when the type includes r.
    if (output_type & F_TYPE)
        print_cover(fp, PLA->on_set, "~1");
    if (output_type & D_TYPE)
        print_cover(fp, PLA->dc_set, "~2");
    if (output_type & R_TYPE)
        print_cover(fp, PLA->off_set, "~0");
    fprintf(fp, ".end\n");
}

} // namespace

// Constraint bits can be combined with a form, so they are handled and cleared first; otherwise
// the equality tests further down would fail. "-fc" prints the constraints and then the ON-set,
// while "-cons" stops after the listing. The pleasure form gets no stream and goes to standard
// output whatever fp is.
void fprint_pla(FILE* fp, PLA_t* PLA, int output_type) {
    /* the constraint listings come first */
    if (output_type & CONSTRAINTS_TYPE) {
        output_symbolic_constraints(fp, PLA, 0);
        output_type &= ~CONSTRAINTS_TYPE;
        if (output_type == 0)
            return;
    }
    if (output_type & SYMBOLIC_CONSTRAINTS_TYPE) {
        output_symbolic_constraints(fp, PLA, 1);
        output_type &= ~SYMBOLIC_CONSTRAINTS_TYPE;
        if (output_type == 0)
            return;
    }

    /* then one form */
    if (output_type == PLEASURE_TYPE)
        pls_output(PLA);
    else if (output_type == EQNTOTT_TYPE)
        eqn_output(PLA);
    else if (output_type == KISS_TYPE)
        kiss_output(fp, PLA);
    else
        print_cube_lines(fp, PLA, output_type);
}

void fpr_header(FILE* fp, const PLA_t* PLA, int output_type) {
    /* the covers that follow */
    if (output_type != F_TYPE) {
        // Letters come out in the order f, d, r; the line is left out for a plain ON-set.
        fprintf(fp, ".type ");
        if (output_type & F_TYPE)
            putc('f', fp);
        if (output_type & D_TYPE)
            putc('d', fp);
        if (output_type & R_TYPE)
            putc('r', fp);
        putc('\n', fp);
    }

    /* sizes */
    if (cube.num_multi_vars <= 1) {
        fprintf(fp, ".i %d\n", cube.num_binary_vars);
        if (cube.output_var != -1)
            fprintf(fp, ".o %d\n", cube.var_size[cube.output_var]);
    } else {
        // The first number counts all variables, binary ones included, and sizes follow for the
        // rest: 6 variables, 4 of them binary, with sizes 5 and 3, give ".mv 6 4 5 3".
        fprintf(fp, ".mv %d %d", cube.num_vars, cube.num_binary_vars);
        for (int v = cube.num_binary_vars; v < cube.num_vars; v++)
            fprintf(fp, " %d", cube.var_size[v]);
        putc('\n', fp);
    }

    /* names of inputs and outputs */
    if (PLA->labels) {
        // Binary variable v owns parts 2v and 2v+1, and the odd one stands for the value 1, so it
        // carries the input's name. Part 1 is variable 0's; its label alone decides whether the
        // line is written.
        if (cube.num_binary_vars > 0 && PLA->labels[1]) {
            fprintf(fp, ".ilb");
            for (int v = 0; v < cube.num_binary_vars; v++)
                fprintf(fp, " %s", label_text(PLA, 2 * v + 1));
            putc('\n', fp);
        }
        int out = cube.output_var;
        if (out != -1 && cube.var_size[out] > 0 && PLA->labels[cube.var_first_part[out]]) {
            fprintf(fp, ".ob");
            print_part_labels(fp, PLA, out);
            putc('\n', fp);
        }

        /* names of the values of the other multiple-valued variables */
        for (int v = cube.num_binary_vars; v < cube.num_vars - 1; v++) {
            // The empty range is tested first, since the first part of a variable without parts is
            // not its own label.
            if (cube.var_last_part[v] < cube.var_first_part[v] ||
                !PLA->labels[cube.var_first_part[v]])
                continue;
            fprintf(fp, ".label var=%d", v);
            print_part_labels(fp, PLA, v);
            putc('\n', fp);
        }
    }

    /* the phase, as a comment */
    if (PLA->phase) {
        // Outputs in the phase print as "1", complemented ones as "0". After a read with pos set,
        // no output is in the phase, so three outputs give "000".
        fprintf(fp, "#.phase ");
        if (cube.output_var != -1)
            for (int i = cube.var_first_part[cube.output_var];
                 i <= cube.var_last_part[cube.output_var]; i++)
                putc(is_in_set(PLA->phase, i) ? '1' : '0', fp);
        putc('\n', fp);
    }
}
