// Start-up and end of the clock package.
#include "clock/clock_internal.h"
#include "command/command.h"

void init_clock() {
    com_add_command("print_clock", com_print_clock, 0);
    com_add_command("chng_clock", com_chng_clock, 0);
}

void end_clock() {}
