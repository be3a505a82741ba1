// Start-up and end of the io package: the read, write and print commands.
#include "command/command.h"
#include "io/io_internal.h"

void init_io() {
    com_add_command("read_blif", com_read, 1);
    com_add_command("read_eqn", com_read, 1);
    com_add_command("write_blif", com_write, 0);
    com_add_command("write_eqn", com_write, 0);
    com_add_command("print", com_print, 0);
    com_add_command("print_io", com_print_io, 0);
    com_add_command("chng_name", com_chname, 0);
    com_add_command("reset_name", com_reset_name, 0);
    com_add_command("print_altname", com_print_altname, 0);
}

void end_io() { read_register_filename(nullptr); }
