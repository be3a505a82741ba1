// Start-up and end of the simplify package.
#include "node/node.h"
#include "simplify/simplify.h"

// Clears the two trace flags, hooks the four simplification-record daemons into the node package
// and registers the commands; ending has nothing to undo.
void simp_register_commands();

void init_simplify() {
    simp_trace = 0;
    simp_debug = 0;
    node_register_daemon(DAEMON_FREE, simp_free);
    node_register_daemon(DAEMON_ALLOC, simp_alloc);
    node_register_daemon(DAEMON_DUP, simp_dup);
    node_register_daemon(DAEMON_INVALID, simp_invalid);
    simp_register_commands();
}

void end_simplify() {}
