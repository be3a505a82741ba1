// Start-up and end of the node package (its commands, the cube space, the
// name mode), and the minimiser flags that node operations expect.
#include "node/node_internal.h"

void set_espresso_flags() {
    summary = 0;
    trace = 0;
    remove_essential = 1;
    force_irredundant = 1;
    unwrap_onset = 1;
    single_expand = 0;
    pos = 0;
    recompute_onset = 0;
    use_super_gasp = 0;
    use_random_order = 0;
}

void init_node() {
    node_register_commands();
    define_cube_size(20);
    set_espresso_flags();
    name_mode = LONG_NAME_MODE;
}

void end_node() {
    node_discard_all_daemons();
    undefine_cube_size();
}
