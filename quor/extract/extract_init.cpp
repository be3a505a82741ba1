// Start-up and end of the extract package.
#include "extract/extract_internal.h"

void init_extract() {
    /* gkx and gcx, the network-wide kernel and cube extraction */
    extract_register_network_commands();

    /* print_kernel, _gdiv and _qdiv */
    extract_register_kernel_commands();

    /* fx, the fast extraction, comes last */
    extract_register_fx_command();
}

void end_extract() { sm_cleanup(); }
