// Start-up and end of the ntbdd package.
#include "command/command.h"
#include "ntbdd/ntbdd_internal.h"

void init_ntbdd() {
    // The handlers are declared in ntbdd_internal.h in this same order, so a new command needs an
    // entry in both places.
    com_add_command("_bdd_stats", com_bdd_stats, 0);
    com_add_command("_bdd_test", com_bdd_test, 0);
    com_add_command("_bdd_create", com_bdd_create, 0);
    com_add_command("_bdd_print", com_bdd_print, 0);
    com_add_command("_bdd_size", com_bdd_size, 0);
    com_add_command("_bdd_implies", com_bdd_implies, 0);
    com_add_command("_bdd_cofactor", com_bdd_cofactor, 1);
    com_add_command("_bdd_compose", com_bdd_compose, 0);
    com_add_command("_bdd_verify", com_bdd_verify, 0);
    com_add_command("_bdd_smooth", com_bdd_smooth, 0);

    // Node allocation and freeing run these hooks, which tie the BDD slot to the node's lifetime.
    node_register_daemon(DAEMON_ALLOC, ntbdd_alloc_daemon);
    node_register_daemon(DAEMON_FREE, ntbdd_free_daemon);
}

void end_ntbdd() {}
