// The PLA writer: the collapsed network as a two-level function.
#include "espresso/espresso.h"
#include "io/io_internal.h"
#include "network/network.h"

void write_pla(FILE* file, network_t* network) {
    PLA_t* pla = network_to_pla(network);
    if (!pla)
        return;
    fprint_pla(file, pla, pla->dc_set ? FD_TYPE : F_TYPE);
    discard_pla(pla);
}
