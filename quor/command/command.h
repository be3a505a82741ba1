// Public interface of the command package: the command table, the
// command-line interpreter, its variables and aliases, the file opener shared
// by commands and the graphics line protocol.
#pragma once

#include <cstdio>

struct array_t;
struct graph_t;
struct network_t;

// A command: the address of the current network pointer, the word count and
// the words (the first being the command name); returns 0 on success, 1 on
// error, -1 and -2 to leave the interpreter.
typedef int (*command_fp_t)(network_t** network, int argc, char** argv);

void init_command(int graphics);
void end_command();

// Registers `name`; a command of that name already registered is replaced
// after a warning on quorerr. A non-zero `changes_network` has the
// interpreter save a copy of the network for undo before the command runs.
int com_add_command(const char* name, command_fp_t command_fp, int changes_network);
// The `changes_network` value of a command that replaces the network's
// state transition graph as a whole: the copy saved for undo leaves the
// graph out, and the command gives the copy the graph it replaced through
// com_undo_copy_takes_stg instead of releasing it, which spares copying a
// large graph. When the command keeps the graph (it fails, say), the copy
// gets a copy of it after the command.
constexpr int COM_REPLACES_STG = 2;
// For a command of COM_REPLACES_STG: the graph it replaced, left out of the
// copy saved for undo, goes to that copy. Any other graph (and every graph
// when no copy waits for one) is released.
void com_undo_copy_takes_stg(graph_t* stg);
// Runs one command line and returns its status.
int com_execute(network_t** network, const char* line);

// Node-list arguments: the words after argv[0] as a new array of nodes (the
// caller frees it), in the order named; none at all, or "*", is every node,
// "i()" and "o()" the inputs and outputs, "i(n)" and "o(n)" the fanins and
// fanouts of n, any other word the node of that name (in the table of the
// current name mode). A name not found is reported on quorerr and skipped.
// com_get_nodes takes the driver for a named output and for each output of
// "o()"; com_get_true_nodes takes outputs as they are; com_get_true_io_nodes
// also leaves latch ends and control outputs out of "i()" and "o()".
array_t* com_get_nodes(network_t* network, int argc, char** argv);
array_t* com_get_true_nodes(network_t* network, int argc, char** argv);
array_t* com_get_true_io_nodes(network_t* network, int argc, char** argv);

// The text of an interpreter variable (owned by the table), or null when it
// is not set.
char* com_get_flag(const char* name);
// Releases the argc words of an argument vector and the vector itself.
void com_free_argv(int argc, char** argv);

// Opens `name` with `mode`; "-" is standard output for mode "w" and standard
// input otherwise, and files read with mode "r" are searched along the
// variable "open_path" and the library directory. The path used is handed
// out through path_out when given (the caller releases it). A failure is
// reported with perror unless `silent`; the result is then null.
FILE* com_open_file(const char* name, const char* mode, char** path_out, int silent);
// Writes the prompt (when given) on standard output, then reads one line like
// fgets.
char* fgets_filec(char* buf, int size, FILE* stream, const char* prompt);

// The graphics line protocol, on when init_command was given a non-zero
// graphics value.
int com_graphics_enabled();
// Writes the start line and the header line (a, c, b) of a block.
FILE* com_graphics_open(const char* a, const char* b, const char* c);
// Writes the end line of a block and flushes.
void com_graphics_close(FILE* stream);
// One whole block with one text line, when the protocol is on.
void com_graphics_exec(const char* a, const char* b, const char* c, const char* text);
// Writes the list of registered commands as one graphics block when the
// graphics protocol is on; does nothing otherwise.
void com_graphics_help();
