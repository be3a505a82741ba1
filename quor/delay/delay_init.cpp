// Start-up and end of the delay package: its commands, then the node
// daemons that keep every node's delay record.
#include "delay/delay_internal.h"

void init_delay() {
    /* commands */
    delay_register_commands();

    /* node daemons: alloc, free, dup, invalid */
    node_register_daemon(DAEMON_ALLOC, [](node_t* node, node_t*) { delay_alloc(node); });
    node_register_daemon(DAEMON_FREE, [](node_t* node, node_t*) { delay_free(node); });
    node_register_daemon(DAEMON_DUP, [](node_t* node, node_t* copy) { delay_dup(node, copy); });
    node_register_daemon(DAEMON_INVALID, [](node_t* node, node_t*) { delay_invalid(node); });
}

void end_delay() {}
