// Public interface of the io package: the netlist readers, the services that
// every reader shares (messages with the file and line, nodes found by name,
// completion of a network's inputs and outputs), and the written names of
// nodes.
#pragma once

#include <cstdio>

#include "array/array.h"
#include "list/list.h"

struct graph_t;
struct latch_t;
struct network_t;
struct node_t;
struct st_table_t;
typedef graph_t stg_t; // state transition graph (stg/stg.h)

void init_io();
void end_io();

// Inverts each node's polarity: a primary input is read through a new
// inverter by all its readers, a primary output reads a new inverter of its
// driver. 1 at a node that is neither (the nodes before it stay inverted),
// else 0.
int invert_polarity(network_t* network, array_t* nodes);

/* ------------------------------------------------------------------------ */
/* Reader services                                                           */
/* ------------------------------------------------------------------------ */

// The file being read (a copy, or null) and the number of its current line,
// used by read_error.
extern char* read_filename;
extern int read_lineno;

// Appends the formatted message and a newline to the error buffer, after
// the prefix "\"file\", line N: " while a file name is registered. Text taken
// from a file must only ever be an argument of "%s".
void read_error(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Replaces the registered file name by a copy of name (null clears it) and
// sets the line number to 1.
void read_register_filename(const char* name);

// The node of that long name, created and added when absent; for a primary
// output its driver.
node_t* read_find_or_create_node(network_t* network, const char* name);
// A made-up long name "[N]" becomes " N", which the completed read replaces
// by a fresh made-up name.
void read_change_madeup_name(network_t* network, node_t* node);
// Names the network after the text following the last "/" of the file name.
void read_filename_to_netname(network_t* network, const char* file);
// Writes the value of the variable "prompt2" on standard output when the
// file is standard input and the variable is set.
void io_do_prompt2(FILE* file);

// The completion of a model's inputs and outputs. `outputs` lists the nodes
// the model declared as outputs, in order. read_check_io_list makes nodes
// used but never defined inputs (a model without inputs) or constant 0
// (with a warning when `warn` is set) and, for a model that declared no
// outputs, lists the nodes that nothing reads; 0 when it fails.
// read_hack_outputs gives every listed node a primary output.
int read_check_io_list(network_t* network, lsList_t* outputs, int warn);
void read_hack_outputs(network_t* network, lsList_t* outputs);

/* ------------------------------------------------------------------------ */
/* BLIF                                                                      */
/* ------------------------------------------------------------------------ */

// Reads a BLIF file: 1 when the read completed (the network may still be
// null after errors of completion, reported in the error buffer), 0 after an
// error, -1 when the file opened no model. Buffers in front of outputs are
// removed from the result.
int read_blif(FILE* file, network_t** network);
// The same for the first model of the file only, without the buffer step.
int read_blif_first(FILE* file, network_t** network);

/* ------------------------------------------------------------------------ */
/* KISS2 state tables                                                        */
/* ------------------------------------------------------------------------ */

// Reads a KISS2 state table from the current position to the end of the
// file or a line beginning ".e": 1 and the new graph in *stg, or 0 and null
// after an error, whose message is in the error buffer.
int read_kiss(FILE* file, stg_t** stg);
// Writes the graph as a KISS2 table: 1, or 0 with a message on quorerr when
// there is no graph.
int write_kiss(FILE* file, stg_t* stg);

/* ------------------------------------------------------------------------ */
/* bdnet                                                                     */
/* ------------------------------------------------------------------------ */

// Writes a mapped network as a bdnet net list: 1, or 0 with the message in
// the error buffer and nothing written when the network is not mapped (or a
// latch gate drives no latch).
int write_bdnet(FILE* file, network_t* network);

/* ------------------------------------------------------------------------ */
/* SLIF                                                                      */
/* ------------------------------------------------------------------------ */

// Reads a SLIF file with the files it includes: the network of its first
// model, with every called model expanded into it and the buffers in front
// of outputs removed; null after an error reported in the error buffer.
network_t* read_slif(FILE* file);

/* ------------------------------------------------------------------------ */
/* Equations                                                                 */
/* ------------------------------------------------------------------------ */

// Reads equations from a file (named after the registered file name) or
// from a text (unnamed, and with the registered file name cleared): the new
// network, or null after an error, whose message is in the error buffer.
// Nodes used but never defined become inputs when no input is declared,
// otherwise constant 0 with a warning; without OUTORDER every node that
// nothing reads is an output.
network_t* read_eqn(FILE* file);
network_t* read_eqn_string(const char* text);
// A PLA file as a network, single-output (single 1) or multiple-output, with
// its don't-care network; null after a failure.
network_t* quor_read_pla(FILE* file, int single);
// Opens a BLIF file by name as read_blif does and reads it; null (after
// read_blif's messages) when it cannot be opened or read.
network_t* io_read_blif_file(const char* name);

/* ------------------------------------------------------------------------ */
/* Written names                                                             */
/* ------------------------------------------------------------------------ */

// The name under which a node is written (its short name when `short_names`
// is set): a real output or input its own, a latch input or control output
// that of its driver, any other node the name of the one real output it
// drives, else its own. The node's own string, not a copy.
char* io_name(node_t* node, int short_names);
char* io_node_name(node_t* node);
// While a writer runs over a network whose outputs do not change, io_name
// finds the one real output a node drives in an index built here from the
// output list; dropping the index (or indexing another network) returns it
// to walking fanout lists.
void io_index_real_outputs(network_t* network);
void io_drop_real_output_index();
// Asks early for the memory of the node's entry in that index (a hint only).
void io_prefetch_real_output(const node_t* node);
// The number of real primary outputs among the node's fanouts; the first of
// them goes to *first (when given and the count is not 0).
int io_rpo_fanout_count(node_t* node, node_t** first);

/* ------------------------------------------------------------------------ */
/* Writers                                                                   */
/* ------------------------------------------------------------------------ */

// The number of primary outputs (any, or latch inputs only) among the
// node's fanouts; the first of them goes to *first as above.
int io_po_fanout_count(node_t* node, node_t** first);
int io_lpo_fanout_count(node_t* node, node_t** first);
// The latch of the node's first latch-input fanout when a library gate
// implements it (the net-list forms write the node with that latch), else
// null.
latch_t* io_gate_latch_of(node_t* node);
// The `print` command: the functions of the named nodes (every node when
// none is named) on quorout. Other packages call it to show a network as
// `print` shows it, without going through the interpreter.
int com_print(network_t** network, int argc, char** argv);

// 1 when the node needs a line of its own in a written netlist: internal
// nodes, and real outputs that are not written under their driver's name.
int io_node_should_be_printed(node_t* node);

// The line-breaking layer. A piece that would end past the break column is
// preceded by the break string (none: no breaking); a newline written
// through the layer starts the column again. The parameters stay until the
// next io_fput_params, which also starts the column at 0; the break string
// is kept, not copied.
void io_fput_params(const char* break_string, int break_column);
// Keeps the break column, and breaks (if at all) with a plain newline.
void io_fput_plain_breaks();
int io_fputs_break(FILE* file, const char* piece);
// One character without a break test; the new column.
int io_fputc_break(FILE* file, int ch);
// Text of the given length without a break test, counted in the column.
void io_fputs_unbroken(FILE* file, const char* text, size_t length);
// The formatted text, of any length, as one piece.
void io_fprintf_break(FILE* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The node's written name as one piece; a "#" or a backslash in it is
// written after a backslash, as BLIF files escape them.
int io_write_name(FILE* file, node_t* node, int short_names);

// A node in the BLIF `.names` form (inputs write nothing, outputs only when
// they need a line); the gate form writes nodes bound to library gates as
// `.gate` or `.mlatch` lines, which the caller ends.
void io_write_func(FILE* file, node_t* node, int short_names, int gate_form);
void io_write_node(FILE* file, node_t* node, int short_names);
void io_write_gate(FILE* file, node_t* node, int short_names);

// The network's timing constraints: defaults (BLIF: with the wire-load
// table) and the settings of real primary inputs and outputs, as BLIF
// directives (slif 0, with synchronising edges) or as SLIF attributes
// (slif 1), nodes under their written names. A synchronising clock without a
// node in the network stops the process.
void write_blif_slif_delay(FILE* file, network_t* network, int slif, int short_names);

// Writes the network as one BLIF model, under short names when
// `short_names` is set and with gate lines when `netlist` is set. The
// network is the same afterwards.
void write_blif(FILE* file, network_t* network, int short_names, int netlist);
// The same with long names, no gate lines and no line breaking.
void write_blif_for_bdsyn(FILE* file, network_t* network);

// Writes the network as one SLIF model: inputs and outputs, the timing
// attributes when `delay` is set, a flip-flop statement per latch and an
// equation per node (with `netlist`, a cell call per node bound to a gate),
// under short names when `short_names` is set. Lines break at the column
// the last writer set, with a plain newline. With long names an inverter
// that a quoted name denotes gets no line: an inverter named like its fanin
// without the quote takes the fanin's name, and the fanin its name, for
// good. Returns 0.
int write_slif(FILE* file, network_t* network, int short_names, int netlist, int delay);
// Writes the network as equations: the input and output orders, then a line
// for every node that needs one, under short names when `short_names` is
// set. Lines break before column 78.
void write_eqn(FILE* file, network_t* network, int short_names);
// The collapsed network as a PLA of type f, or fd with a don't-care network;
// nothing for a network without inputs or outputs.
void write_pla(FILE* file, network_t* network);
// Writes one node's equation line when it needs one; 1 when it wrote it.
// sop_form 0 writes literals as "a*!b", sop_form 1 as "a b'".
int write_sop(FILE* file, node_t* node, int short_names, int sop_form);

/* ------------------------------------------------------------------------ */
/* FPGA net lists and the plot stream                                        */
/* ------------------------------------------------------------------------ */

// The written name of a node mapped for the FPGA vendor tools
// (util_map_pathname), held until the next mapping.
char* node_decide_name(node_t* node, int short_names);
// The net a node drives in an XNF net list: "GND" and "VDD" for the nodes of
// the two sets of constant nodes; a node whose only reader is one latch
// input, and a latch input, stand for the latch's output; otherwise the
// mapped long written name, held until the next mapping.
const char* node_pld_name(node_t* node, st_table_t* vdd_nodes, st_table_t* gnd_nodes);

// Writes the body of a plot block: the model, its real inputs and outputs,
// every node with fanins with its fanins (and, unless `internal_names`, a
// label where the name of the current name mode is not the long name), and
// the latches, all under long names.
void io_plot_network(FILE* stream, network_t* network, int internal_names);
