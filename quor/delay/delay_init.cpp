// Start-up and end of the delay package: its commands, then the node
// daemons that keep the nodes' delay records.
#include "delay/delay_internal.h"

namespace {

// The deferral scopes alive now: while any is, the alloc daemon makes no record.
int deferring_scopes = 0;

} // namespace

delay_records_deferred_t::delay_records_deferred_t() { deferring_scopes++; }

delay_records_deferred_t::~delay_records_deferred_t() { deferring_scopes--; }

void init_delay() {
    /* commands */
    delay_register_commands();

    /* node daemons: alloc, free, dup, invalid */
    node_register_daemon(DAEMON_ALLOC, [](node_t* node, node_t*) {
        if (deferring_scopes == 0)
            delay_alloc(node);
    });
    node_register_daemon(DAEMON_FREE, [](node_t* node, node_t*) { delay_free(node); });
    node_register_daemon(DAEMON_DUP, [](node_t* node, node_t* copy) { delay_dup(node, copy); });
    node_register_daemon(DAEMON_INVALID, [](node_t* node, node_t*) { delay_invalid(node); });
}

void end_delay() {}
