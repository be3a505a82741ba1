// The pleasure form of a PLA: every part named, the variables grouped, and
// each cube written with one character per part.
#include <cstdio>
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"

namespace {

// Lines of the label and group listings end before this column.
constexpr int pleasure_line_end = 75;

// One label of a listing: a line break when it would pass the end of the
// line, else a blank unless `no_blank`; the column follows what is written.
void list_label(FILE* fp, const char* label, int no_blank, int* column) {
    int length = (int)strlen(label);
    if (*column + length > pleasure_line_end) {
        fprintf(fp, " \\\n");
        *column = 0;
    } else if (!no_blank) {
        putc(' ', fp);
        *column += 1;
    }
    fputs(label, fp);
    *column += length;
}

} // namespace

void print_expanded_cube(FILE* fp, const unsigned int* c, const unsigned int* phase) {
    /* binary parts: present "1", absent "~" */
    for (int i = 0; i < 2 * cube.num_binary_vars; i++)
        putc("~1"[is_in_set(c, i)], fp);

    /* multiple-valued parts: present "~", absent "1" */
    for (int v = cube.num_binary_vars; v < cube.num_vars - 1; v++)
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            putc("1~"[is_in_set(c, i)], fp);

    /* outputs, "0" for present parts of complemented outputs */
    if (cube.output_var != -1) {
        putc(' ', fp);
        for (int i = cube.var_first_part[cube.output_var]; i <= cube.var_last_part[cube.output_var];
             i++) {
            const char* map = phase && !is_in_set(phase, i) ? "~0" : "~1";
            putc(map[is_in_set(c, i)], fp);
        }
    }
    putc('\n', fp);
}

void pls_label(PLA_t* PLA, FILE* fp) {
    fprintf(fp, ".label");
    int column = 6;
    for (int i = 0; i < cube.num_parts; i++)
        list_label(fp, label_text(PLA, i), 0, &column);
}

void pls_group(PLA_t* PLA, FILE* fp) {
    fprintf(fp, "\n.group");
    int column = 6;
    for (int v = 0; v < cube.num_vars - 1; v++) {
        fprintf(fp, " (");
        column += 2;
        for (int i = cube.var_first_part[v]; i <= cube.var_last_part[v]; i++)
            list_label(fp, label_text(PLA, i), i == 0, &column);
        putc(')', fp);
    }
    putc('\n', fp);
}

void pls_output(PLA_t* PLA) {
    printf(".option unmerged\n");
    makeup_labels(PLA);
    pls_label(PLA, stdout);
    pls_group(PLA, stdout);
    printf(".p %d\n", PLA->on_set->count);
    for (int i = 0; i < PLA->on_set->count; i++)
        print_expanded_cube(stdout, sf_set(PLA->on_set, i), PLA->phase);
    printf(".end\n");
}
