// Start-up and end of the factor package.
#include "factor/factor_internal.h"
#include "node/node.h"

void init_factor() {
    set_line_width();

    /* the factored-form slot's daemons */
    node_register_daemon(DAEMON_ALLOC, factor_alloc);
    node_register_daemon(DAEMON_FREE, factor_free);
    node_register_daemon(DAEMON_DUP, factor_dup);
    node_register_daemon(DAEMON_INVALID, factor_invalid);

    factor_register_commands();
}

void end_factor() {}
