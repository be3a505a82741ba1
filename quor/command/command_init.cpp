// Start-up and end of the command package.
#include "command/command.h"

#include <csignal>

void init_command(int graphics) {
    // The interpreter leaves the interrupt signal ignored outside commands.
    signal(SIGINT, SIG_IGN);
}

void end_command() {}

int com_add_command(const char* name, command_fp_t command_fp, int changes_network) { return 0; }

int com_execute(network_t** network, const char* line) { return 0; }

void com_graphics_help() {}
