// Start-up and end of the node package.
#include "node/node.h"

void init_node() {
    define_cube_size(20);
    name_mode = LONG_NAME_MODE;
}

void end_node() {
    node_discard_all_daemons();
    undefine_cube_size();
}
