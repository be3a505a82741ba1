// The BLIF body of one form: its inputs, its output and one table per NOR or
// NAND node, children before parents.
#include <cstring>

#include "genlib/genlib_internal.h"
#include "util/util.h"

void gl_write_blif_tables(FILE* file, const gl_node_t* node, int use_nor) {
    if (node->nsons == 0)
        return;
    for (int i = 0; i < node->nsons; i++)
        gl_write_blif_tables(file, node->sons[i], use_nor);

    /* the table's signals */
    fputs(".names", file);
    for (int i = 0; i < node->nsons; i++)
        fprintf(file, " %s", node->sons[i]->name);
    fprintf(file, " %s\n", node->name);

    /* NOR: all inputs 0; NAND: any input 0 */
    if (use_nor) {
        for (int i = 0; i < node->nsons; i++)
            fputs("0", file);
        fputs(" 1\n", file);
    } else {
        for (int row = 0; row < node->nsons; row++) {
            for (int i = 0; i < node->nsons; i++)
                fputs(i == row ? "0" : "-", file);
            fputs(" 1\n", file);
        }
    }
}

void gl_write_blif(FILE* file, gl_node_t* form, int use_nor, const gl_seq_t* seq) {
    /* constants */
    if (gl_kind(form) == GL_ZERO) {
        fprintf(file, ".outputs %s\n.names %s\n", form->name, form->name);
        return;
    }
    if (gl_kind(form) == GL_ONE) {
        fprintf(file, ".outputs %s\n.names %s\n 1\n", form->name, form->name);
        return;
    }

    /* inputs in name order, without a latch's output */
    char** names;
    int count = gl_sorted_leaf_names(form, &names);
    fputs(".inputs", file);
    for (int i = 0; i < count; i++)
        if (!seq || strcmp(names[i], seq->output) != 0)
            fprintf(file, " %s", names[i]);
    fputs("\n", file);
    FREE(names);

    /* a gate's output, then the tables */
    if (!seq)
        fprintf(file, ".outputs %s\n", form->name);
    gl_write_blif_tables(file, form, use_nor);
}
