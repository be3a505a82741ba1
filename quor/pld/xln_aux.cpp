// Numeric utilities of the table-lookup mapping (ceiling logarithm, binary
// strings, fanin positions) and the net estimate.
#include <cstdio>
#include <cstdlib>

#include "pld/pld_internal.h"
#include "util/util.h"

int intlog2(int a) {
    if (a < 1) {
        fprintf(stderr, "Error: can't take the log of %d\n", a);
        fail("pld/xln_aux", 24, "");
    }
    int k = 0;
    for (long long power = 1; power < a; power *= 2)
        k++;
    return k;
}

void xl_binary1(int value, int length, char* text) {
    /* count the digits the value needs */
    int digits = 0;
    for (unsigned int rest = (unsigned int)value; rest; rest >>= 1)
        digits++;
    if (digits > length) {
        printf(" The length of string of value '%d' greater than %d\n", value, length);
        exit(1);
    }

    /* least significant digit last, zeros in front */
    unsigned int rest = (unsigned int)value;
    for (int i = length - 1; i >= 0; i--, rest >>= 1)
        text[i] = (rest & 1u) ? '1' : '0';
    text[length] = '\0';
}

int* xln_array_to_indices(array_t* nodes, node_t* node) {
    int* indices = ALLOC(int, array_length(nodes));
    for (int i = 0; i < array_length(nodes); i++)
        indices[i] = node_get_fanin_index(node, array_item(node_t*, nodes, i));
    return indices;
}

int estimate_net_no(network_t* network) {
    int nets = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        /* the function kind of an input or output is its node type */
        if (node_type(node) != NODE_PI && node_type(node) != NODE_PO)
            nets += node_num_fanin(node);
    }
    return nets;
}
