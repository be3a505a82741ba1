// Substitution of a new divisor into the nodes of the extraction network.
#include <cstdio>

#include "extract/extract.h"
#include "quor.h"

namespace {

// The cubes of a target's saved function that the row lists by cube number,
// as a node over the fanins they use.
node_t* saved_cubes(node_t* saved, sm_row_t* cube_numbers) {
    set_family_t* cover = sf_new(10, 2 * saved->nin);
    for (sm_element_t* element = cube_numbers->first_col; element; element = element->next_col)
        cover = sf_addset(cover, node_get_cube(saved, element->col_num));
    node_t* cubes = node_create(cover, nodevec_dup(saved->fanin, saved->nin), saved->nin);
    node_minimum_base(cubes);
    return cubes;
}

// Adds the covered cubes of f's saved function back to f, so that a cube
// may be shared by several divisors.
void add_covered_cubes(node_t* f, int index, sm_row_t* cube_numbers, int debug) {
    if (debug > 1) {
        fputs("covers cubes ", quorout);
        sm_row_print(quorout, cube_numbers);
        fputc('\n', quorout);
    }
    node_t* cubes = saved_cubes(array_item(node_t*, global_old_fct, index), cube_numbers);
    if (debug > 1) {
        fputs("duplicating these cubes ...\n", quorout);
        node_print(quorout, cubes);
    }
    node_replace(f, node_or(f, cubes));
    node_free(cubes);
    if (debug > 2) {
        fputs("after adding redundant cubes\n", quorout);
        node_print(quorout, f);
    }
}

} // namespace

int ex_divide_function_into_network(sm_matrix_t* D, array_t* targets, array_t* rows, int debug) {
    /* the divisor */
    node_t* divisor = ex_sm_to_node(D);
    if (debug > 1) {
        fputs("\nnew factor is", quorout);
        node_print(quorout, divisor);
    }

    /* each target, re-expressed with it */
    int successes = 0;
    for (int i = 0; i < array_length(targets); i++) {
        int index = array_item(int, targets, i);
        node_t* f = nodeindex_nodeof(global_node_index, index);
        if (debug > 1) {
            fprintf(quorout, "fanout #%d is %s\n", i, node_name(f));
            fprintf(quorout, "literals = %d\n", node_num_literal(f));
        }
        if (debug > 2)
            node_print(quorout, f);

        if (rows) {
            sm_row_t* cube_numbers = array_item(sm_row_t*, rows, i);
            if (cube_numbers->length > 0)
                add_covered_cubes(f, index, cube_numbers, debug);
        }

        int divided = node_substitute(f, divisor, use_complement) == 1;
        if (divided)
            successes++;
        if (debug > 1 && !divided)
            fputs("***** DID NOT DIVIDE *****\n", quorout);
        if (debug > 2) {
            fputs("After weak division\n", quorout);
            node_print(quorout, f);
            fprintf(quorout, "literals = %d\n", node_num_literal(f));
        }
    }

    if (debug && successes < array_length(targets))
        fprintf(quorout, "warning: divided only %d of %d\n", successes, array_length(targets));

    /* a divisor that divides nothing is dropped */
    if (successes == 0) {
        node_free(divisor);
        return -1;
    }
    network_add_node(global_network, divisor);
    return nodeindex_insert(global_node_index, divisor);
}
