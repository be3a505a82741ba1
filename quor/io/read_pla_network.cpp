// A PLA file read as a network: the ON-set becomes the network, the
// don't-care set its don't-care network.
#include <cstring>

#include "espresso/espresso.h"
#include "io/io_internal.h"
#include "network/network.h"

namespace {

// The registered file name after its last "/".
void name_after_file(network_t* network) {
    const char* name = read_filename ? read_filename : "";
    const char* slash = strrchr(name, '/');
    network_set_name(network, slash ? slash + 1 : name);
}

} // namespace

network_t* quor_read_pla(FILE* file, int single) {
    /* step 1: the PLA */
    PLA_t* pla = espresso_read_pla(file);
    if (!pla)
        return nullptr;

    /* step 2: the network of the ON-set */
    network_t* network = single ? pla_to_network_single(pla) : pla_to_network(pla);
    if (!network) {
        discard_pla(pla);
        return nullptr;
    }

    /* steps 3 and 4: named after the file, with the don't-care network */
    name_after_file(network);
    network_t* dc = pla_to_dcnetwork_single(pla);
    if (dc) {
        name_after_file(dc);
        if (single) {
            network_sweep(dc);
            network_collapse(dc);
        }
    }

    /* step 5 */
    network->dc_network = dc;
    discard_pla(pla);
    return network;
}
