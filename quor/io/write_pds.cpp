// The PDS writer: a chip header, the pin list and one sum-of-products
// equation per node, with the latches as register equations on one clock.
#include <cstdio>
#include <string>

#include "io/io_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

constexpr int pins_per_line = 10;

int pds_usage(const char* command) {
    fprintf(quorout, "usage: %s [-csd] [filename]\n", command);
    fprintf(quorout, "-c\t\ttreat the network as a combinational one - do not print latch eqns\n");
    fprintf(quorout, "-s\t\tuse network short-name\n");
    return 1;
}

// The pin list: the real inputs and outputs, or with `combinational` every
// input and output, ten names to a line.
void write_pins(FILE* file, network_t* network, int combinational, int short_names) {
    int on_line = 0;
    auto pin = [&](node_t* node) {
        fprintf(file, "%s ", node_decide_name(node, short_names));
        if (++on_line == pins_per_line) {
            fprintf(file, "\n");
            on_line = 0;
        }
    };
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) {
        if (combinational || network_is_real_pi(network, node))
            pin(node);
    }
    foreach_primary_output(network, gen, node) {
        if (combinational || network_is_real_po(network, node))
            pin(node);
    }
    fprintf(file, "\n");
}

// "name = " and the node's function: GND, VCC, an output's driver, or the
// cubes from the last to the first with "/" before complemented literals.
void write_equation(FILE* file, node_t* node, int short_names) {
    fprintf(file, "%s = ", node_decide_name(node, short_names));
    switch (node_function(node)) {
    case FUNC_ZERO:
        fprintf(file, "GND\n");
        return;
    case FUNC_ONE:
        fprintf(file, "VCC\n");
        return;
    case FUNC_PO:
        fprintf(file, "%s\n", node_decide_name(node->fanin[0], short_names));
        return;
    default:
        break;
    }
    io_write_cubes_reversed(file, node, "/", [&](int i, std::string& text) {
        text = node_decide_name(node->fanin[i], short_names);
        return true;
    });
    fprintf(file, "\n");
}

// The register equations of the latches, clocked by the pin "clock".
void write_latches(FILE* file, network_t* network, int short_names) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        std::string output = node_decide_name(latch->latch_output, short_names);
        fprintf(file, "%s := %s\n", output.c_str(),
                node_decide_name(latch->latch_input, short_names));
        fprintf(file, "%s.CLKF = clock\n", output.c_str());
    }
}

} // namespace

int com_pds(network_t** network, int argc, char** argv) {
    /* options, then at most one file name */
    pld_reset_options();
    int combinational = 0;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "cds")) != -1;) {
        if (option == 'c')
            combinational = 1;
        else if (!pld_take_option(option))
            return pds_usage(argv[0]);
    }
    if (argc - util_optind > 1)
        return pds_usage(argv[0]);
    const char* name = util_optind < argc ? argv[util_optind] : "-";
    int short_names = name_mode != LONG_NAME_MODE;

    io_output_file_t output;
    FILE* file = io_output_open(name, &output);
    if (!file) {
        FREE(output.path);
        return 1;
    }

    /* header and pins */
    network_t* net = *network;
    fprintf(file, "CHIP dummy LCA\n\n;PINLIST\n");
    write_pins(file, net, combinational, short_names);
    if (!combinational && lsLength(net->latch) > 0)
        fprintf(file, "clock\n");

    /* the equations of the nodes that need a line, then the latches */
    fprintf(file, "EQUATIONS\n");
    for (lsHandle_t* item = net->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (io_node_should_be_printed(node))
            write_equation(file, node, short_names);
    }
    if (!combinational)
        write_latches(file, net, short_names);
    return io_output_close(&output);
}
