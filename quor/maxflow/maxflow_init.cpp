// Start-up and end of the maxflow package.
#include "command/command.h"
#include "maxflow/maxflow_internal.h"

// Registers the package's three commands and resets the debug flag that _maxflow toggles, so each
// start begins with it off.
void init_maxflow() {
    maxflow_internal::maxflow_debug = 0;
    com_add_command("_maxflow", maxflow_internal::com_maxflow, 0);
    com_add_command("_test_mf", maxflow_internal::com_test_mf, 0);
    com_add_command("_run_maxflow", maxflow_internal::com__run_maxflow, 0);
}

void end_maxflow() {}
