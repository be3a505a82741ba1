// Start-up and end of the graph package.
#include "command/command.h"
#include "graph/graph_internal.h"

void init_graph() {
    // Ids start again from 0, so graphs kept from before this call could share ids with newer
    // ones.
    g_unique_id = 0;
    com_add_command("_graph_test", graph_internal::com_graph_test, 0);
    com_add_command("_graph_static_test", graph_internal::com_graph_static_test, 0);
    com_add_command("_graph_dfs_test", graph_internal::com_graph_dfs_test, 0);
}

void end_graph() {}
