// `_best`: keeps a copy of the network with the fewest factored-form
// literals seen so far and puts it back when the current network has more.
#include "command/command_internal.h"
#include "factor/factor.h"
#include "network/network.h"

namespace {

int bst_count = -1;               // the best count, -1 before the first use
network_t* bst_network = nullptr; // the network that had it, owned

} // namespace

int com_best(network_t** network, int, char**) {
    network_t* current = network ? *network : nullptr;
    int count = network_factored_literals(current);

    /* more literals than the best: the best comes back */
    if (bst_count >= 0 && count > bst_count) {
        network_free(current);
        if (network)
            *network = network_dup(bst_network);
        return 0;
    }

    /* the first use, or no worse: this one becomes the best */
    network_free(bst_network);
    bst_network = network_dup(current);
    bst_count = count;
    return 0;
}

void com_best_free() {
    network_free(bst_network);
    bst_network = nullptr;
    bst_count = -1;
}
