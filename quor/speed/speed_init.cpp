// Start-up and end of the speed package.
#include "command/command.h"
#include "speed/speed.h"
#include "speed/speed_internal.h"

void init_speed() {
    current_speedup_alg = nullptr;

    /* the commands */
    com_add_command("speed_up", com_speed_up, 1);
    com_add_command("speedup_alg", com_speedup_alg, 0);
    com_add_command("buffer_opt", com_buffer_opt, 1);
    com_add_command("print_level", com_print_level, 0);
    com_add_command("_print_fanout", com__print_fanout, 0);
    com_add_command("_report_delay_data", com__report_delay_data, 0);
    com_add_command("_part_collapse", com__part_collapse, 1);
    com_add_command("_print_cutset", com__print_cutset, 0);
    com_add_command("_print_weight", com__print_weight, 0);
    com_add_command("_speed_delay", com__speed_delay, 0);
    com_add_command("_is_2ip_and", com__is_2ip_and, 0);
    if (com_graphics_enabled())
        com_add_command("_speed_plot", com__speed_plot, 0);

    /* node daemons of the buffer records, which buffer_of makes on first use */
    node_register_daemon(DAEMON_FREE, [](node_t* node, node_t*) { buffer_free(node); });
}

void end_speed() {
    sp_free_local_trans(&current_speedup_alg);
    sp_release_simplified_roots();
    /* the buffer list of the mapper's last buffering runs */
    buf_free_buffers(buf_map_options());
}
