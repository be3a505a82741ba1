// The don't-care outputs of latch inputs and control outputs under the names
// the care network writes them with: a copy of the don't-care network made
// ready for writing or printing.
#include <cstdio>

#include "io/io_internal.h"
#include "latch/latch.h"
#include "map/map.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Deletes an output of the don't-care copy, and its driver when nothing
// else reads that.
void delete_with_driver(network_t* copy, node_t* output) {
    node_t* driver = output->nin > 0 ? output->fanin[0] : nullptr;
    network_delete_node(copy, output);
    if (driver && lsLength(driver->fanout) == 0)
        network_delete_node(copy, driver);
}

// With the net-list form, the driver d of a latch input may be a latch gate:
// a buffer gate hands its don't-care function on to its own input, a complex
// one loses it (null, with a warning).
node_t* dc_latch_gate_driver(node_t* driver, int netlist) {
    lib_gate_t* gate = netlist ? lib_gate_of(driver) : nullptr;
    if (!gate || gate->type == COMBINATIONAL || gate->type == UNKNOWN)
        return driver;
    if (node_function(driver) == FUNC_BUF)
        return driver->fanin[0];
    fprintf(quorerr, "warning: can't preserve dont-care info for complex latch %s\n", driver->name);
    return nullptr;
}

} // namespace

void io_dc_latch_names(network_t* network, network_t* copy, int netlist, int clash_drops_driver) {
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (network_is_real_po(network, output))
            continue;
        node_t* dc_output = network_find_node(copy, output->name);
        if (!dc_output || dc_output->type != NODE_PO)
            continue;

        /* a driver that is an input or drives real outputs has its own line */
        node_t* driver = output->fanin[0];
        if (driver->type == NODE_PI || io_rpo_fanout_count(driver, nullptr) > 0) {
            delete_with_driver(copy, dc_output);
            continue;
        }
        driver = dc_latch_gate_driver(driver, netlist);
        if (!driver) {
            delete_with_driver(copy, dc_output);
            continue;
        }

        /* the driver's name, unless the copy has a node of that name */
        if (!network_find_node(copy, driver->name))
            network_change_node_name(copy, dc_output, util_strsav(driver->name));
        else if (clash_drops_driver)
            delete_with_driver(copy, dc_output);
        else
            network_delete_node(copy, dc_output);
    }
}
