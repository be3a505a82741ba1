// Internals of the io package: the formatting that messages and writers
// share, the BLIF parser and its tokenizer, the model table that the parsers
// fill and the driver that completes it, the equation reader's state, and the
// command handlers.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "array/array.h"
#include "delay/delay.h"
#include "io/io.h"
#include "list/list.h"
#include "st/st.h"

struct network_t;
struct node_t;

// The text of the format with the arguments, of any length; false (and the
// text empty) when it cannot be formatted.
bool io_vformat(std::string& text, const char* format, va_list args);

/* ------------------------------------------------------------------------ */
/* Model table                                                               */
/* ------------------------------------------------------------------------ */

// One model of a read, keyed by its name in the model table.
struct read_model_t {
    network_t* network;    // null while the model is only referenced
    lsList_t* outputs;     // nodes named on `.outputs`, in order
    lsList_t* latch_order; // nodes named on `.latch_order`; null until used
    lsList_t* instances;   // read_patch_t records of the calls of this model
    int pending;           // calls made by this model not yet expanded
    int library;           // a SLIF library module (`.library`)
};

// One call of a model: the connections as the calling line writes them.
struct read_patch_t {
    array_t* actuals;   // node_t* of the calling network
    array_t* formals;   // char* formal names, owned; null without names
    int input_count;    // -1 when the connections are named
    const char* caller; // name of the calling network, not owned
};

// One resolution run over the model table.
struct read_patch_context_t {
    st_table_t* models;
    network_t* top;
    int status; // 0 nothing resolved in the pass, 1 an error, 2 progress
};

// Parses one file into the model table; the first model's network goes to
// *top while that is still null. 1 success, 0 error, -1 nothing read.
typedef int (*read_parser_t)(FILE* file, st_table_t* models, st_table_t* search_files,
                             network_t** top);

// The entry of a model name, created empty under a copy of the name.
read_model_t* read_find_or_create_model(const char* name, st_table_t* models);
// The model entry of a `.model` line given a new network of that name, which
// becomes *top while that is still null; null, with "model ... already
// defined" reported through read_error, when the model has a network.
read_model_t* read_open_model(const char* name, st_table_t* models, network_t** top);
// Releases an entry's lists and call records; its network is the caller's.
void read_model_free(read_model_t* model);
// Releases an entry taken out of the table with its name (a copy) and its
// network, unless that is the top network.
void read_model_discard(char* name, read_model_t* model, network_t* top);
void patch_free(read_patch_t* patch);

// Runs the parser over the file, completes every model and checks the
// result: the parser's result (0 also when the final checks fail); *network
// receives the top network, or null.
int read_blif_slif(FILE* file, network_t** network, read_parser_t parser);
// One step of a resolution pass: completes and expands a model whose calls
// are all expanded (an st_foreach callback). WALK_DELETE when the model
// was expanded and released (with its name), WALK_STOP after an error,
// WALK_ON for a model still waiting.
constexpr int WALK_ON = 0;
constexpr int WALK_STOP = 1;
constexpr int WALK_DELETE = 2;
int read_patch_network(char* name, char* entry, char* context);
// Expands a completed model into every network that calls it; 0 after an
// error (status 1 in the context).
int read_expand_model(const char* name, read_model_t* model, read_patch_context_t* context);
// Completion steps of one model.
void read_check_control_signals(network_t* network);
void read_delay_cleanup(network_t* network);
// Checks the don't-care network against the care network; on failure
// *result becomes 0 and the care network is freed.
void dc_network_check(network_t* network, int* result);
// Reconnects the primary outputs driven by plain buffers to the buffers'
// inputs.
void read_cleanup_buffers(network_t* network);

// In a copy of the network's don't-care network, the outputs that stand for
// latch inputs and control outputs take the names of the drivers the care
// network writes them under (with the net-list form, the drivers that gates
// leave). An output whose driver is written under a name of its own (an
// input, or a node driving real outputs), or has none, goes with its driver
// when nothing else reads that; so does one whose driver's name the copy
// already has, but then its driver stays unless `clash_drops_driver` is set.
void io_dc_latch_names(network_t* network, network_t* copy, int netlist, int clash_drops_driver);

// The step after io_prefetch_real_output, once its memory has come: asks
// for the slot of the index where the lookup of a node that may drive a
// real output starts (a hint only).
void io_prefetch_real_output_slot(const node_t* node);
// io_name of a node of the network, which is not read from the node: a
// writer that names the fanins of the network's nodes knows it already.
char* io_name_in(network_t* network, node_t* node, int short_names);
// io_write_node for a node of the network, naming it and its fanins
// through io_name_in.
void io_write_node_in(FILE* file, network_t* network, node_t* node, int short_names);
// Writes a name as io_write_name writes the name io_name_in gives.
void io_write_name_text(FILE* file, const char* name);
// The `.names` table of a node of the network that is neither an input nor
// an output, as io_write_node_in writes it, given the written names of its
// fanins (up to its first null fanin) and its own.
void io_write_names_named(FILE* file, node_t* node, char* const* fanin_names, const char* name);

/* ------------------------------------------------------------------------ */
/* BLIF parser                                                               */
/* ------------------------------------------------------------------------ */

// Set while only the first model of a file is read.
extern int just_the_first;
// The model name of the `.model` line at which a first-model read stopped
// (empty for a line without a name), or null when it stopped elsewhere.
extern char* exdc_ret;

int read_blif_loop(FILE* file, st_table_t* models, st_table_t* search_files, network_t** top);
// One logical line into a buffer that grows by 1024 bytes: 0, -1 at the
// end of the file, or READ_LINE_NUL for a line holding a NUL character
// (read to its end, so that read_lineno is its number).
constexpr int READ_LINE_NUL = -2;
int read_line(FILE* file, char** buffer, int* size);
// The message of a line that read_line refused for its NUL character.
constexpr char read_line_nul_message[] = "NUL character in line";
// The next token of a line (a line given starts it, null goes on), its blank
// overwritten by the terminator; `rest` receives the text after that blank,
// null at the end of the line.
char* gettoken(char* line, char** rest);
// The remaining tokens of the current line as a new array; their count.
int read_wordlist(char*** words);
// The node a line's name stands for, given `found`, what looking the name up
// in the network found: a new node of that name added to the network when
// nothing was found, the node an output reads for an output.
node_t* read_node_for_name(network_t* network, const char* name, node_t* found);
// The names of an input declaration, taken one by one from `next_name`, made
// primary inputs of the network. A name already defined stops the line: the
// error "<before><name><after>" is reported through read_error and 0 returned.
int read_declare_inputs(network_t* network, char* (*next_name)(), const char* before,
                        const char* after);

// The `.names` and `.cover` tables, `.latch` and `.latch_order`, each after
// its directive word was taken from the line (`rest` the text after it): 1,
// or 0 after an error reported through read_error. The table reader reads
// its rows from the file and leaves the line that ended the table in the
// buffer (*pending set) for the directive loop.
int read_blif_names(FILE* file, network_t* network, int cover, char* rest, char** buffer, int* size,
                    int* pending);
int read_blif_latch(network_t* network);
// `.gate` (mlatch 0) and `.mlatch` (1): a node or latch bound to a gate of
// the current library; 1, or 0 after an error reported through read_error.
int read_blif_gate(network_t* network, int mlatch);
void read_blif_latch_order(network_t* network, read_model_t* model);
// `.cycle` (`rest` the text after the word), `.clock` or `.clocks`, and
// `.clock_event`: 1, or 0 after an error reported through read_error.
int read_blif_cycle(network_t* network, const char* rest);
int read_blif_clocks(network_t* network);
int read_blif_clock_event(network_t* network);
// `.subckt`: a call of the named model from the current one, recorded in the
// called model's instances (`path` names the file in the line's notes).
int read_blif_subckt(network_t* network, read_model_t* model, st_table_t* models, const char* path);
// `.search`: reads the named file (null: none was given) with the parser
// into the same tables, once per read, counting its lines from first_line
// (the line number before its first line is read); the parser's result, or
// 0 after an error of its own.
int read_search_file(const char* name, st_table_t* models, st_table_t* search_files,
                     read_parser_t parser, int first_line);
// `.start_kiss` (the state table that follows becomes the model's graph) and
// `.code`: 1, or 0 after an error reported through read_error.
int read_blif_start_kiss(FILE* file, network_t* network);
int read_blif_code(network_t* network);
// The timing directives of a model (mode 0 BLIF, 10 a SLIF `.attribute`,
// 11 a SLIF `.global_attribute`, where node directives set every input or
// the defaults): 1 taken, 0 after an error, -1 when the word is none of
// them. `outputs` lists the nodes named on `.outputs`; `rest` is the text
// after the word, and the token cursor stands there.
int read_delay(network_t* network, lsList_t* outputs, const char* word, char* rest, int mode);
// The numbers of a terminal directive (`count` 4: two numbers, optionally
// with the side and edge of a synchronising clock; 2; or 1) stored under
// code1 and code2 on the node, or as network defaults without one: 1, or 0
// after an error.
int read_delay_common(node_t* node, network_t* network, const char* word, char* rest, int count,
                      delay_param_t code1, delay_param_t code2);
// The node of the `.outputs` list named by the next token, `rest` moved past
// it; null after an error.
node_t* read_output_node(char** rest, lsList_t* outputs, const char* word);

/* ------------------------------------------------------------------------ */
/* KISS2 reader                                                              */
/* ------------------------------------------------------------------------ */

// The next line that is neither blank nor a comment (its first character
// after white space "#"), of any length, without trailing white space: 0,
// or -1 at the end of the file. Every newline read counts a line.
int rk_read_line(std::string& line, FILE* file);

/* ------------------------------------------------------------------------ */
/* SLIF parser                                                               */
/* ------------------------------------------------------------------------ */

// The size of a statement buffer; a statement holds at most
// SLIF_STATEMENT_LIMIT characters.
constexpr int SLIF_STATEMENT_SIZE = 1024;
constexpr int SLIF_STATEMENT_LIMIT = 1020;

// Results of read_statement besides a statement read (0).
constexpr int SLIF_END_OF_FILE = -1;
constexpr int SLIF_INCOMPLETE = -2; // reported as "incomplete last line"

// Reads the next statement of a SLIF file into the buffer (of
// SLIF_STATEMENT_SIZE bytes): comments dropped, white space as single
// blanks, "(", ")" and "," as words of their own; a directive without its
// ";", any other statement with it. Counts newlines in read_lineno.
int read_statement(FILE* file, char* buffer);
int read_slif_loop(FILE* file, st_table_t* models, st_table_t* search_files, network_t** top);
// The node a SLIF name stands for, found or created: a name ending in a
// quote stands for the complement of the name before it (for an output use
// the named node is defined, and the other made its complement when it has
// no function yet), "0" and "1" for the constants, a primary output for its
// driver.
node_t* read_slif_find_or_create_node(network_t* network, const char* name, int output);
// The blank-separated words of a statement.
std::vector<std::string> slif_words(const char* text);
// Appends the nodes of the names in the text (separated by blanks and
// commas, up to a word ";" or ")" or the end) to `nodes`; their count.
int read_slif_nodelist(network_t* network, const char* text, array_t* nodes, int output);
// The statements of SLIF models, each after its directive was taken from
// the statement: 1, or 0 after an error reported through read_error.
// `.call`, whose inouts and outputs parts are the file's next statements
// (`rest` the text after the directive word).
int read_slif_call(FILE* file, network_t* network, read_model_t* model, st_table_t* models,
                   char* rest);
// `.net` (`rest` the names): 0 after an error, which leaves the statement's
// later names out.
int read_slif_net(network_t* network, char* rest);
// A flip-flop statement and an equation statement, whole.
int read_slif_latch(network_t* network, const char* statement);
int read_slif_equation(network_t* network, const char* statement);
// Adds a completed `.library` model to the current gate library: 1, or 0
// after an error reported through read_error.
int slif_add_to_library(network_t* network);
// The first name that write_slif would write and read_slif would read back
// as something else (a constant, a complement, several words, a directive),
// or null when every name reads back as itself. With long names the
// inverters a quoted reference stands for are named as write_slif names them.
const char* slif_unwritable_name(network_t* network, int short_names);
// The first word of the first statement of SLIF text that is longer than
// the reader takes, or an empty text when every statement fits.
std::string slif_overlong_statement(const char* text);

/* ------------------------------------------------------------------------ */
/* Equation reader                                                           */
/* ------------------------------------------------------------------------ */

// The state of the one equation read in progress.
struct eqn_reader_t {
    network_t* network; // under construction
    lsList_t* outputs;  // the nodes listed by OUTORDER, in listing order
    FILE* file;         // the file read, or null when a text is read
    const char* cursor; // the text: its next character and its end
    const char* end;
};
extern eqn_reader_t eqn_reader;

// The scanner's source of characters: at most max_size of them into buffer,
// their number (0 at the end of the input). A file hands one character at a
// time, a text one line at a time; every newline handed over counts a line.
int eqn_input(char* buffer, int max_size);
// Records the message through read_error and ends the read: the parse is
// left by an exception that the reader catches.
[[noreturn]] void EQN_yyerror(const char* message);
int EQN_yyparse();
int EQN_yylex();
// A fresh scanner buffer for the next read; its release afterwards, with the
// scanner reset.
void eqn_scanner_begin();
void eqn_scanner_end();

// Values of a parse that nothing owns yet (expression nodes, name strings,
// lists of them, relocated parse stacks) are held here while they wait on
// the parser's stack, so that a read ended by an error releases them.
enum eqn_value_kind_t {
    EQN_NODE,      // node_t*
    EQN_NAME,      // char*
    EQN_NAME_LIST, // lsList_t* of char*
    EQN_NODE_LIST, // lsList_t* of node_t*
    EQN_STACK,     // a block of the parse stack
};
// Holds a value; the value.
void* eqn_hold(void* value, eqn_value_kind_t kind);
// Takes a held value back into the caller's ownership; the value.
void* eqn_take(void* value);
// The parser's stack blocks, held while they live.
void* eqn_stack_alloc(std::size_t size);
void eqn_stack_free(void* block);

// 1 when the name reads back from an equation as one name token: only name
// characters, and no keyword or constant.
int io_is_plain_eqn_name(const char* name);

/* ------------------------------------------------------------------------ */
/* Sum-of-products text                                                      */
/* ------------------------------------------------------------------------ */

// The text of fanin i in a product (false, after any message, stops the
// writing there).
typedef std::function<bool(int fanin, std::string& text)> io_fanin_text_t;

// Writes the node's cubes from the last to the first, joined by " + ", the
// literals of a cube by " * ", a complemented one after `complement`: false
// when `fanin_text` stopped it.
bool io_write_cubes_reversed(FILE* file, node_t* node, const char* complement,
                             const io_fanin_text_t& fanin_text);

/* ------------------------------------------------------------------------ */
/* Commands                                                                  */
/* ------------------------------------------------------------------------ */

int com_read(network_t** network, int argc, char** argv);
int com_print_io(network_t** network, int argc, char** argv);
int com_print_stats(network_t** network, int argc, char** argv);
int com_write(network_t** network, int argc, char** argv);
int com_chname(network_t** network, int argc, char** argv);
int com_reset_name(network_t** network, int argc, char** argv);
int com_print_altname(network_t** network, int argc, char** argv);
int com_pds(network_t** network, int argc, char** argv);
int com_map(network_t** network, int argc, char** argv);
int com_plot_blif(network_t** network, int argc, char** argv);

// The options the FPGA writers share: each starts from debug 0 and long
// names (pld_reset_options); "-d" sets the minimiser's debug mask to 1 and
// "-s" short names (pld_take_option, 0 for any other letter). Both settings
// stay as the options leave them.
void pld_reset_options();
int pld_take_option(int option);

/* ------------------------------------------------------------------------ */
/* XNF net lists                                                             */
/* ------------------------------------------------------------------------ */

struct latch_t;

// The latch whose register holds a node's value in an XNF net list: that of
// the node's one latch-input fanout when nothing else reads the node (no
// internal node, no real output, no second latch); null otherwise.
latch_t* xnf_register_of(node_t* node);
// The latches whose inputs the node drives, in fanout order (new array of
// latch_t*).
array_t* xnf_latches_fed(node_t* node);

// The node pairs that share one CLB, in both directions (node -> node).
struct xnf_pairs_t {
    st_table_t* first_to_second;
    st_table_t* second_to_first;
};

// Reads the pairs of a merge file (none: no pairs) into new tables. A name
// that is no long name of the network is reported ("cannot find paired CLB
// %s\n" on quorerr) and gives 0 with no tables; otherwise 1.
int xnf_read_pairs(FILE* merge, network_t* network, xnf_pairs_t* pairs);
void xnf_free_pairs(xnf_pairs_t* pairs);
int com_bdsyn(network_t** network, int argc, char** argv);
int com_invert_io(network_t** network, int argc, char** argv);
int com_force_init_state_to_zero(network_t** network, int argc, char** argv);

// The output file of a write command. A name that is absent or a regular
// file is written under a fresh name beside it, which takes the name when
// the stream is closed without a failure; "-" is standard output, and any
// other name is written directly.
struct io_output_file_t {
    FILE* stream;
    char* path;      // the name given, for messages; owned
    char* temporary; // the fresh name written, or null; owned
    unsigned mode;   // of the file once it is in place
    int created;     // written directly to a file this write created
};

// Opens the output for `name`; null after the system's message for it (the
// caller then releases output->path).
FILE* io_output_open(const char* name, io_output_file_t* output);
// Closes the output and puts the text in place: 0, or 1 after the system's
// message for the path when writing failed (nothing partial is left under
// the name then).
int io_output_close(io_output_file_t* output);
// Closes the output of a write that failed on its own: the text written
// goes, and a file the name had before keeps its content. Standard output
// keeps what it received.
void io_output_discard(io_output_file_t* output);
