// The area of a network: gate areas when it is mapped, factored literals
// otherwise; and the delay and mapped area of a network's copy.
#include "factor/factor.h"
#include "map/map.h"
#include "network/network.h"
#include "phase/phase.h"
#include "speed/speed_internal.h"

double sp_get_netw_area(network_t* network) {
    if (!network)
        return 0.0;
    int mapped = lib_network_is_mapped(network);
    double area = 0.0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type != NODE_INTERNAL)
            continue;
        area += mapped ? lib_gate_area(lib_gate_of(node)) : (double)factor_num_literal(node);
    }
    return area;
}

void speed_get_stats(network_t* network, library_t* library, delay_model_t model, double* delay,
                     double* area) {
    /* the latest output under the model */
    delay_trace(network, model);
    delay_latest_output(network, delay);

    /* the area of a delay-mapped copy with explicit inverters */
    network_t* copy = network_dup(network);
    add_inv_network(copy);
    network_t* mapped = map_network(copy, library, 1.0, 1, 3);
    *area = 0.0;
    if (mapped) {
        lsGen_t* gen;
        node_t* node;
        foreach_node(mapped, gen, node)* area += lib_get_gate_area(node);
        network_free(mapped);
    }
    network_free(copy);
}
