// Public interface of the command package: the command table and the
// command-line interpreter.
#pragma once

void init_command(int graphics);
void end_command();

// Writes the list of registered commands as one graphics block when the
// graphics protocol is on; does nothing otherwise.
void com_graphics_help();
