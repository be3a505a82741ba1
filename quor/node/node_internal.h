// Helpers shared by the files of the node package.
#pragma once

#include "node/node.h"

// Runs the daemons of one kind, most recently registered first; `copy` is
// the copy for DAEMON_DUP and null otherwise.
void node_run_daemons(node_daemon_kind_t kind, node_t* node, node_t* copy);
