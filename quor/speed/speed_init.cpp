// Start-up and end of the speed package.
#include "speed/speed.h"
#include "speed/speed_internal.h"

void init_speed() {
    current_speedup_alg = nullptr;

    /* node daemons of the buffer records */
    node_register_daemon(DAEMON_ALLOC, [](node_t* node, node_t*) { buffer_alloc(node); });
    node_register_daemon(DAEMON_FREE, [](node_t* node, node_t*) { buffer_free(node); });
}

void end_speed() { sp_free_local_trans(&current_speedup_alg); }
