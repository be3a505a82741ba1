// Combinational equivalence of two networks, output by output, honouring
// their external don't-care networks.
#include <cstdio>
#include <string>

#include "error/error.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Puts a buffer between every output and the input that drives it directly.
void buffer_direct_outputs(network_t* network) {
    node_t* po;
    lsGen_t* gen;
    foreach_primary_output(network, gen, po) {
        node_t* driver = node_get_fanin(po, 0);
        if (driver->type != NODE_PI)
            continue;
        node_t* buffer = node_literal(driver, 1);
        network_add_node(network, buffer);
        node_patch_fanin(po, driver, buffer);
    }
}

// Appends one line per output of `from` that `to` lacks; 1 when none.
int outputs_present(network_t* from, network_t* to, const char* name) {
    int present = 1;
    node_t* po;
    lsGen_t* gen;
    foreach_primary_output(from, gen, po) {
        node_t* other = network_find_node(to, po->name);
        if (other && other->type == NODE_PO)
            continue;
        std::string line =
            std::string("output '") + po->name + "' only in network '" + name + "'\n";
        error_append(line.c_str());
        present = 0;
    }
    return present;
}

// The comparison of two copies with BDDs of their nodes; 1 when equal.
int verify_with_bdds(network_t* copy1, network_t* copy2) {
    return ntbdd_verify_network(copy1, copy2, 0, 1);
}

} // namespace

int network_verify(network_t* network1, network_t* network2, int method) {
    /* steps 1 and 2: copies whose outputs all have internal drivers */
    network_t* copy1 = network_dup(network1);
    network_t* copy2 = network_dup(network2);
    buffer_direct_outputs(copy1);
    buffer_direct_outputs(copy2);

    /* step 3: the same outputs on both sides */
    int equal = outputs_present(copy1, copy2, network_name(network1));
    equal = outputs_present(copy2, copy1, network_name(network2)) && equal;

    /* step 4: the comparison */
    if (equal) {
        if (method == 1) {
            equal = verify_with_bdds(copy1, copy2);
        } else if (method == 0) {
            equal = verify_by_collapse(copy1, copy2);
        } else {
            fprintf(quorerr, "Error: unknown verification method\n");
            equal = 0;
        }
    }

    /* step 5 */
    network_free(copy1);
    network_free(copy2);
    return equal;
}

int verify_by_collapse(network_t* network1, network_t* network2) {
    network_collapse(network1);
    network_collapse(network2);
    node_t* po;
    lsGen_t* gen;
    foreach_primary_output(network1, gen, po) {
        node_t* other = network_find_node(network2, po->name);
        if (other && node_equal_by_name(node_get_fanin(po, 0), node_get_fanin(other, 0)))
            continue;
        std::string line =
            std::string("Networks differ on (at least) primary output ") + node_name(po) + "\n";
        error_append(line.c_str());
        lsFinish(gen);
        return 0;
    }
    return 1;
}

int net_verify_with_dc(network_t* network1, network_t* network2, int method, int verbose) {
    /* step 1 */
    if (method > 1)
        return 1;

    /* step 2 */
    error_init();

    /* step 3: don't-care networks on both sides or on neither */
    int equal;
    if (network1->dc_network || network2->dc_network) {
        if (!network1->dc_network || !network2->dc_network) {
            fprintf(quorerr, "External don't care networks are not equal.\n");
            return 0;
        }
        if (!network_verify(network1->dc_network, network2->dc_network, method)) {
            fputs(error_string(), quorerr);
            fprintf(quorerr, "External don't care networks are not equal.\n");
            return 0;
        }
        network_t* or1 = or_net_dcnet(network1);
        network_t* or2 = or_net_dcnet(network2);
        equal = network_verify(or1, or2, method);
        network_free(or1);
        network_free(or2);
    } else {
        /* step 4 */
        equal = network_verify(network1, network2, method);
    }

    /* step 5 */
    if (!equal)
        fprintf(quorerr, "Networks are not equivalent.\n");
    else if (verbose)
        fprintf(quorout, "Networks compared equal.\n");
    return 0;
}
