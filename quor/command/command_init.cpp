// Start-up and end of the command package.
#include "command/command.h"

#include <csignal>

void init_command(int graphics) {
    // The interpreter leaves the interrupt signal ignored outside commands.
    signal(SIGINT, SIG_IGN);
}

void end_command() {}

void com_graphics_help() {}
