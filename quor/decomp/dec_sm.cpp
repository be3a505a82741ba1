// A node's cubes as a sparse matrix of literals and back, and the matrix's
// debugging print.
#include <cstdint>

#include "decomp/decomp_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

const char dec_sm_source[] = "decomp/dec_sm";

// The two bits of variable j in a cube: 1 complemented, 2 positive, 3 absent.
unsigned int literal_bits(const unsigned int* cube, int j) {
    return (cube[(2 * j) / 32 + 1] >> ((2 * j) % 32)) & 3u;
}

// The literal of an element: its column's node in the element's phase.
node_t* element_literal(sm_matrix_t* M, sm_element_t* element) {
    intptr_t phase = (intptr_t)element->user_word;
    if (phase != 0 && phase != 1)
        fail(dec_sm_source, __LINE__, "bad sm_element_data");
    node_t* fanin = (node_t*)M->cols[element->col_num]->user_word;
    return node_literal(fanin, (int)phase);
}

} // namespace

sm_matrix_t* dec_node_to_sm(node_t* node) {
    sm_matrix_t* M = sm_allocate();
    for (int i = 0; i < node->F->count; i++) {
        set_t cube = sf_set(node->F, i);
        for (int j = 0; j < node->nin; j++) {
            unsigned int bits = literal_bits(cube, j);
            if (bits == 3)
                continue;
            if (bits == 0)
                fail(dec_sm_source, __LINE__, "bad literal");
            sm_element_t* element = sm_insert(M, i, j);
            element->user_word = (void*)(intptr_t)(bits == 2 ? 1 : 0);
            M->cols[j]->user_word = node->fanin[j];
        }
    }
    return M;
}

node_t* dec_sm_to_node(sm_matrix_t* M) {
    node_t* sum = node_constant(0);
    for (sm_row_t* row = M->first_row; row; row = row->next_row) {
        /* the AND of the row's literals */
        node_t* product = node_constant(1);
        for (sm_element_t* element = row->first_col; element; element = element->next_col) {
            node_t* literal = element_literal(M, element);
            node_t* next = node_and(product, literal);
            node_free(product);
            node_free(literal);
            product = next;
        }

        /* ORed into the sum */
        node_t* next = node_or(sum, product);
        node_free(sum);
        node_free(product);
        sum = next;
    }
    return sum;
}

void dec_sm_print(sm_matrix_t* M) {
    for (int r = 0; r < M->nrows; r++) {
        for (int c = 0; c < M->ncols; c++) {
            sm_element_t* element = sm_find(M, r, c);
            fputs(!element ? "  ." : element->user_word ? "  1" : "  0", quorout);
        }
        fputc('\n', quorout);
    }
    for (sm_col_t* col = M->first_col; col; col = col->next_col)
        fprintf(quorout, "%3s", node_name((node_t*)col->user_word));
    fputc('\n', quorout);
}
