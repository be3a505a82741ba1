// The test commands _gcd and _prime_factor.
#include "command/command.h"
#include "gcd/gcd_internal.h"
#include "quor.h"

namespace {

int gcd_usage() {
    fprintf(quorerr, "_gcd n1 n2 ...\n");
    fprintf(quorerr, "   where none of n1, n2,..., nn are primary inputs\n");
    return 1;
}

// Keeps status at -1 while nothing is decided; 0 or 1 is a final result that skips the remaining
// steps but still reaches the release of the array.
int com_print_gcd(network_t** network, int argc, char** argv) {
    if (argc < 2)
        return gcd_usage();
    array_t* nodes = com_get_nodes(*network, argc, argv);
    int status = array_length(nodes) == 0 ? gcd_usage() : -1;

    /* inputs are refused; a constant 1 is the gcd at once */
    for (int i = 0; status < 0 && i < array_length(nodes); i++) {
        // The first deciding node wins: a constant 1 listed before a primary input prints -1- and
        // succeeds, while the reverse order gives the usage text and 1.
        node_t* node = array_item(node_t*, nodes, i);
        if (node->type == NODE_PI) {
            status = gcd_usage();
        } else if (gcd_is_one(node)) {
            fprintf(quorout, "-1-\n");
            status = 0;
        }
    }

    /* otherwise the gcd of them all */
    if (status < 0) {
        // Constant-0 nodes get this far and are left out there; if all are 0, the result is 0. The
        // gcd is a new node, so it is freed here, unlike the listed nodes.
        node_t* gcd = gcd_nodevec(nodes);
        node_print_rhs(quorout, gcd);
        fputc('\n', quorout);
        node_free(gcd);
        status = 0;
    }
    array_free(nodes);
    return status;
}

int com_print_factor(network_t** network, int argc, char** argv) {
    array_t* nodes = argc < 2 ? nullptr : com_get_nodes(*network, argc, argv);
    if (!nodes || array_length(nodes) == 0) {
        if (nodes)
            array_free(nodes);
        fprintf(quorerr, "_prime_factor n1 n2 ...\n");
        return 1;
    }
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        fprintf(quorout, "Prime factorization for node %s\n", node_name(node));
        // The common cube comes first, even when it is 1: ab + ac gives a, then b + c. Both the
        // factors and their array are owned here.
        array_t* factors = gcd_prime_factorize(node);
        for (int k = 0; k < array_length(factors); k++) {
            node_t* factor = array_item(node_t*, factors, k);
            node_print_rhs(quorout, factor);
            fputc('\n', quorout);
            node_free(factor);
        }
        array_free(factors);
    }
    array_free(nodes);
    return 0;
}

} // namespace

void gcd_register_commands() {
    com_add_command("_gcd", com_print_gcd, 0);
    com_add_command("_prime_factor", com_print_factor, 0);
}
