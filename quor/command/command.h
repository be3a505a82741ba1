// Public interface of the command package: the command table and the
// command-line interpreter.
#pragma once

struct network_t;

// A command: the address of the current network pointer, the word count and
// the words (the first being the command name); returns 0 on success, 1 on
// error, -1 and -2 to leave the interpreter.
typedef int (*command_fp_t)(network_t** network, int argc, char** argv);

void init_command(int graphics);
void end_command();

// Registers `name`; a command of that name already registered is replaced
// after a warning on quorerr.
int com_add_command(const char* name, command_fp_t command_fp, int changes_network);
// Runs one command line and returns its status.
int com_execute(network_t** network, const char* line);

// Writes the list of registered commands as one graphics block when the
// graphics protocol is on; does nothing otherwise.
void com_graphics_help();
