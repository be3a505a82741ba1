// State shared by the files of the command package: the three name tables,
// the history, the saved network, the shell character, the built-in
// commands and the best networks they keep.
#pragma once

#include <csignal>

#include "avl/avl.h"
#include "command/command.h"
#include "delay/delay.h"
#include "list/list.h"

// One registered command; `name` is also its key in the command table.
struct command_descr_t {
    char* name;
    command_fp_t command_fp;
    int changes_network; // non-zero: the interpreter saves a copy first
};

// One alias: the words that replace its name, split again at every use.
struct alias_descr_t {
    char* name;  // also the key in the alias table
    int argc;    // at least 1
    char** argv; // argc words
};

extern avl_tree_t* command_table; // name -> command_descr_t*
extern avl_tree_t* flag_table;    // variable name -> value text
extern avl_tree_t* alias_table;   // alias name -> alias_descr_t*
extern lsList_t* command_hist;    // lines recorded by `source -i`, oldest first
extern network_t* backup_network; // copy taken before the last changing command
extern char quor_shell_char;      // the shell escape; '\0' disables it
extern int autoexec;              // 1 while the "autoexec" line runs
extern int g_TimeLast;            // milliseconds of commands since the last `time`
extern int g_TimeTotal;           // milliseconds summed by `time`

// Set by the interrupt handler when SIGINT arrives while a command runs.
extern volatile sig_atomic_t com_interrupted;
// Descriptor of quorout, on which the interrupt handler writes its warning.
extern volatile sig_atomic_t com_interrupt_fd;

/* the interpreter */
const char* split_line(const char* command, int* argc_p, char*** argv_p);
int apply_alias(network_t** network, int* argc_p, char*** argv_p, int* loop_p);
int com_dispatch(network_t** network, int argc, char** argv);
void sigterm(int signal_number);

/* table entries */
void com_command_free(command_descr_t* command);
void com_alias_free(alias_descr_t* alias);

/* scripts run by `source` */
struct source_options_t {
    bool interactive = false;               // -i: record the lines, warn at end of input
    bool prompt = false;                    // -p
    bool silent = false;                    // -s: a missing file is no error
    bool echo = false;                      // -x
    bool by_literals = false;               // -l: again while the literal count decreases
    bool by_arrival = false;                // -t: again while the latest arrival decreases
    delay_model_t model = DELAY_MODEL_UNIT; // -m: the model of -t
};
enum class source_loop_step { run_again, done, failed };
// Measures the network after a run of a looping `source`: keeps a copy when
// it is the best so far (run_again), or puts the best copy back and clears
// the best state (done); failed when the timing analysis fails, the best
// state kept.
source_loop_step source_measure_run(network_t** network, const source_options_t& options);
// Releases the best network of the looping `source`.
void source_loop_free();

/* the best networks of `_best` */
// Releases the network kept by `_best`.
void com_best_free();

/* the graphics stream: null, stdout or stderr */
void com_graphics_init(int graphics);

/* built-in commands */
int com_alias(network_t** network, int argc, char** argv);
int com_unalias(network_t** network, int argc, char** argv);
int com_set_variable(network_t** network, int argc, char** argv);
int com_unset_variable(network_t** network, int argc, char** argv);
int com_echo(network_t** network, int argc, char** argv);
int com_help(network_t** network, int argc, char** argv);
int com_quit(network_t** network, int argc, char** argv);
int com_source(network_t** network, int argc, char** argv);
int com_infinite_loop(network_t** network, int argc, char** argv);
int com_undo(network_t** network, int argc, char** argv);
int com_time(network_t** network, int argc, char** argv);
int com_usage(network_t** network, int argc, char** argv);
int com_history(network_t** network, int argc, char** argv);
int com_which(network_t** network, int argc, char** argv);
int com_best(network_t** network, int argc, char** argv);
