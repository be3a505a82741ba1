// The library modules of SLIF files: a completed `.library` model becomes a
// gate of the current gate library.
#include "io/io_internal.h"
#include "network/network.h"

int slif_add_to_library(network_t* network) {
    /* the gate-library reader that takes the module's gate text is not part
       of the environment yet */
    read_error("library module `%s' cannot be added: gate libraries cannot be read",
               network_name(network));
    return 0;
}
