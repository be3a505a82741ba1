// Whole-network collapse for area: a network of few inputs collapsed to two
// levels and decomposed again, kept when it needs fewer nodes.
#include "pld/xln_internal.h"
#include "quor.h"

network_t* xln_check_network_for_collapsing_area(network_t* network, xln_options_t* options, int roth_karp) {
    int n = options->support;
    if (n == 2 || network_num_pi(network) > options->collapse_input_limit)
        return nullptr;

    /* the network collapsed to two levels */
    network_t* first = network_dup(network);
    network_collapse(first);
    network_t* second = roth_karp ? network_dup(first) : nullptr;

    /* minimised and cofactor-decomposed for area */
    pld_simplify_network_without_dc(first);
    xln_cofactor_decomp_network(first, n, 0.0);
    if (!second)
        return first;

    /* Roth-Karp decomposed; the first wins only with fewer nodes */
    karp_decomp_network(second, n, 0, nullptr);
    if (!xln_is_network_feasible(second, n) ||
        network_num_internal(first) < network_num_internal(second)) {
        network_free(second);
        return first;
    }
    network_free(first);
    return second;
}

int xln_collapse_check_area(network_t** network, xln_options_t* options, int roth_karp) {
    network_t* result = xln_check_network_for_collapsing_area(*network, options, roth_karp);
    if (!result)
        return 0;
    if (network_num_internal(result) < network_num_internal(*network)) {
        network_free(*network);
        *network = result;
    } else {
        network_free(result);
    }
    return 0;
}
