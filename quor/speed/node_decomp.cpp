// A node rebuilt from 2-input gates in a subnetwork of its own: the best of
// several timing-driven decompositions, handed back as new nodes.
#include "error/error.h"
#include "network/network.h"
#include "phase/phase.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

constexpr const char* DECOMP_FILE = "speed/speed_no";

// The first internal node of the network's node list.
node_t* first_internal_node(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL) {
            lsFinish(gen);
            return node;
        }
    }
    return nullptr;
}

// The later of the rise and fall arrival of the network's first output.
double output_arrival(network_t* network, speed_options_t* options) {
    delay_time_t arrival;
    speed_delay_arrival_time(network_get_po(network, 0), options, &arrival);
    return arrival.rise > arrival.fall ? arrival.rise : arrival.fall;
}

} // namespace

array_t* speed_decomp(node_t* node, speed_options_t* options, int use_speed_arrivals) {
    network_t* sub = speed_network_create_from_node(node, options, use_speed_arrivals);
    if (!speed_delay_trace(sub, options))
        fail(DECOMP_FILE, 54, error_string());
    node_t* root = first_internal_node(sub);

    /* the attempts, timed with the cached library gates; the earliest
       output wins and ties keep the earlier attempt */
    speed_set_library_accl(options, 1);
    int tries = options->num_tries > 0 ? options->num_tries : 1;
    network_t* best = nullptr;
    double best_delay = 0.0;
    int best_attempt = 0;
    for (int i = 0; i < tries; i++) {
        network_collapse(sub);
        if (!speed_decomp_network(sub, root, options, i)) {
            error_append("Failed trying to speed_decomp network");
            fail(DECOMP_FILE, 79, error_string());
        }
        double delay = output_arrival(sub, options);
        if (tries > 1 && options->debug)
            fprintf(quorout, "%d => %.2f\t", i, delay);
        if (!best || delay < best_delay) {
            if (best)
                network_free(best);
            best = network_dup(sub);
            best_delay = delay;
            best_attempt = i;
        }
    }
    if (tries > 1 && options->debug)
        fprintf(quorout, " BEST is %d\n", best_attempt);
    network_free(sub);
    speed_set_library_accl(options, 0);

    if (options->add_inv) {
        add_inv_network(best);
        speed_delay_trace(best, options);
    }
    if (options->debug) {
        fprintf(quorout, "After decomposition ----- \n");
        speed_print_network(best);
    }
    array_t* array = network_and_node_to_array(best, node, nullptr);
    network_free(best);
    return array;
}

array_t* speed_decomp_interface(node_t* node, double coeff, delay_model_t model) {
    speed_options_t options{};
    speed_set_default_options(&options);
    options.coeff = coeff;
    options.model = model;
    speed_set_delay_data(&options, 0);
    return speed_decomp(node, &options, 0);
}
