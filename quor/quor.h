// Start-up and shut-down of the synthesis environment and its three streams.
#pragma once

#include <cstdio>

extern FILE* quorout;  // results of commands
extern FILE* quorerr;  // usage texts and errors of commands
extern FILE* quorhist; // history file of `source -i`, or null

// Starts every package in its fixed order; graphics 0 leaves the graphics
// line protocol off, 1 sends it to standard output, other values to stderr.
int init_quor(int graphics);
// Ends every package in its fixed order and resets the streams.
int end_quor();

// "QUOR 1.2 (compiled <date>)" in a static buffer.
char* quor_version();
// A new copy of the library directory.
char* quor_library();

void init_graphics();
void end_graphics();
