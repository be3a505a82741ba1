// Start-up and end of the io package: the read, write and print commands,
// and the plot command when the graphics protocol is on.
#include "command/command.h"
#include "io/io_internal.h"

// Fills the command table by binding each command name to its handler, with several names sharing
// one handler where only the file format differs; nothing is read or written until a command runs.
void init_io() {
    com_add_command("bdsyn", com_bdsyn, 0);
    // The five read names share com_read, which receives only the network, argc and argv, so the
    // format must be told from those.
    com_add_command("read_blif", com_read, 1);
    com_add_command("read_pla", com_read, 1);
    com_add_command("read_eqn", com_read, 1);
    com_add_command("read_kiss", com_read, 1);
    com_add_command("read_slif", com_read, 1);
    com_add_command("write_blif", com_write, 0);
    com_add_command("write_eqn", com_write, 0);
    com_add_command("write_pla", com_write, 0);
    com_add_command("write_pds", com_pds, 0);
    com_add_command("write_xnf", com_map, 0);
    com_add_command("write_kiss", com_write, 0);
    com_add_command("write_bdnet", com_write, 0);
    com_add_command("write_slif", com_write, 0);
    com_add_command("print", com_print, 0);
    com_add_command("print_io", com_print_io, 0);
    com_add_command("print_stats", com_print_stats, 0);
    com_add_command("chng_name", com_chname, 0);
    com_add_command("reset_name", com_reset_name, 0);
    com_add_command("print_altname", com_print_altname, 0);
    com_add_command("invert_io", com_invert_io, 1);
    com_add_command("force_init_0", com_force_init_state_to_zero, 1);
    // Asked once, during this call: graphics enabled later does not add plot_blif by itself.
    if (com_graphics_enabled())
        com_add_command("plot_blif", com_plot_blif, 0);
}

// Passes null in place of a file name; the commands added by init_io are not removed here.
void end_io() { read_register_filename(nullptr); }
