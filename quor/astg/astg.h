// Public interface of the astg package: asynchronous signal transition
// graphs (places, transitions, guarded arcs, signals), their daemons,
// selection and iterators, the graph a network carries, and the package's
// start-up.
#pragma once

#include <cstdio>

#include "array/array.h"
#include "list/list.h"
#include "st/st.h"

struct network_t;
struct node_t;
struct astg_graph_t;
struct astg_vertex_t;
struct astg_edge_t;
struct astg_signal_t;
struct astg_name_index_t;

// A state code: one bit per signal that owns a state bit.
typedef unsigned int astg_scode;

// Vertex kinds.
enum astg_vertex_kind { ASTG_PLACE = 1, ASTG_TRANS = 2 };

// Transition types.
enum astg_trans_type {
    ASTG_POS_X = 1,    // rising, "+"
    ASTG_NEG_X = 2,    // falling, "-"
    ASTG_TOGGLE_X = 3, // toggle, "~"
    ASTG_ALL_X = 4,    // don't care, "*" (only while a file is read)
    ASTG_DUMMY_X = 5,  // dummy, no suffix
};

// Signal types.
enum astg_signal_type {
    ASTG_INPUT_SIG = 1,
    ASTG_OUTPUT_SIG = 2,
    ASTG_INTERNAL_SIG = 3,
    ASTG_DUMMY_SIG = 4,
};

// Daemon kinds: what happened to the graph a daemon is told about.
enum astg_daemon_kind {
    ASTG_DAEMON_NEW = 0,     // (graph, none)
    ASTG_DAEMON_DUP = 1,     // (copy, source)
    ASTG_DAEMON_INVALID = 2, // (graph, none): the graph was changed by a command
    ASTG_DAEMON_DELETE = 3,  // (graph, none)
};

// Bits of a vertex's walk_flags, the marks of the graph algorithms.
enum {
    ASTG_ON_PATH = 0x01,   // on the current depth-first path
    ASTG_UNVISITED = 0x02, // not yet visited / may still start a cycle
    ASTG_SUBSET = 0x04,    // member of the working subset (set at creation)
    ASTG_ON_CYCLE = 0x08,  // on the cycle being reported
    ASTG_SCRATCH = 0x80,   // scratch mark (place-simple test, allocations)
};

// Bits of a vertex's mark_flags.
enum {
    ASTG_DELETED = 0x01,   // deleted in a reduction
    ASTG_AVAILABLE = 0x01, // may still take a token while a marking is built
    ASTG_COVERED = 0x02,   // covered by some component
    ASTG_USEFUL = 0x08,
    ASTG_SELECTED = 0x10,
    ASTG_HILITE = 0x20,
};

typedef void (*astg_daemon)(astg_graph_t* graph, astg_graph_t* other);
// Callback of the simple-cycle enumeration; its results are summed.
typedef int (*astg_cycle_fn)(astg_graph_t* graph, void* data);
// Callback of the component searches: (component, component number, argument).
typedef int (*astg_comp_fn)(array_t* component, int number, void* data);

struct astg_graph_t {
    astg_vertex_t* first_vertex; // places and transitions in creation order
    astg_vertex_t* last_vertex;
    int change_count; // starts at 1, rises with every structural change
    astg_cycle_fn cycle_fn;
    void* cycle_data;
    char* name;
    astg_graph_t* source_graph; // the graph this one was duplicated from
    int n_vertex;
    int n_arc;
    astg_vertex_t* path_start; // start of the cycle being reported
    int place_counter;         // numbers "pin%d" and "p_%d"
    int dummy_counter;         // numbers "is%d"
    int guard_counter;
    network_t* guards;  // one input per signal, one node per compiled guard
    lsList_t* comments; // ".note" texts, owned strings
    char* file_name;
    int saved_change_count; // change_count when the graph was read
    int n_signal;
    int n_noninput;
    astg_signal_t* first_signal; // creation order
    astg_signal_t* last_signal;
    astg_signal_t* detached_signals; // off the list, still named by transitions
    char* sel_message;               // owned; null: no selection
    int has_marking;
    array_t* sm_components; // array of arrays of vertices, or null
    int sm_change_count;
    array_t* mg_components;
    int mg_change_count;
    int state_change_count; // change_count at the last state-graph reset
    int flow_status;
    st_table_t* states; // raw code -> astg_state_t*, or null
    astg_scode initial_code;
    astg_scode phase_mask; // signals whose initial level is 1
    int n_state_bits;
    int n_noninput_bits;
    int too_many_state_bits;  // more signals own state bits than a code holds
    void* slots[2];           // package slots, one word each, null at creation
    astg_name_index_t* names; // name indexes of places, transitions and signals
};

struct astg_vertex_t {
    /* first the words every walk over the graph reads */
    astg_vertex_t* next;
    astg_edge_t* out_arcs;
    astg_edge_t* in_arcs;
    unsigned char walk_flags;
    unsigned char mark_flags;
    int kind;   // ASTG_PLACE or ASTG_TRANS
    int number; // component, finishing or scratch number
    astg_vertex_t* prev;
    astg_graph_t* graph;
    char* name;             // null for an unnamed place
    astg_vertex_t* copy_of; // in a duplicate: the source vertex
    float x, y;
    astg_edge_t* path_arc;   // the arc leaving the vertex on the current path
    astg_vertex_t* dup_copy; // the vertex's copy while the graph is duplicated
    astg_vertex_t* next_same_name; // the next vertex under the same index key
    int work;                // scratch word of the analyses
    float work_time;         // scratch time of the delay analyses
    int user_value;
    /* places */
    int index;                 // counter index in markings, -1 until the state graph is reset
    unsigned char is_explicit; // named in the file
    int tokens;                // the graph's own (initial) marking
    /* transitions */
    char* alpha_name;
    astg_signal_t* signal;
    int trans_type;
    int copy;                      // instance number, 0 for none
    astg_vertex_t* next_of_signal; // the signal's transitions, newest first
    astg_vertex_t* prev_of_signal;
    astg_vertex_t* opposite;
    float delay;
};

struct astg_edge_t {
    astg_vertex_t* tail;
    astg_edge_t* next_out;
    astg_vertex_t* head;
    astg_edge_t* next_in;
    astg_edge_t* prev_out;
    astg_edge_t* prev_in;
    char* guard_text; // as written, or null
    int guard_number;
    node_t* guard_node; // in the graph's guards network, or null
    array_t* spline;    // floats, x and y pairs, or null
    int arc_flags;      // bit 0 selected
};

struct astg_signal_t {
    char* name;
    astg_signal_t* next;
    astg_signal_t* prev;
    astg_signal_t* copy; // during duplication: the copy in the new graph
    int lock_index;      // row and column in the interlock matrix
    int type;
    astg_scode state_bit; // 0 for a dummy signal
    astg_vertex_t* first_trans;
    /* words of the persistency analysis */
    int trans_count;
    int seen_count;
    int all_seen;
    astg_vertex_t* last_seen;
    int user_flag;
    array_t* lock_list; // neighbouring signals in the lock graph
    /* lock-graph search */
    int lock_distance;
    int lock_unvisited;
    astg_signal_t* lock_next;
    lsHandle_t* lock_queue_item;
};

// The caller's iteration record: set `first` to 1 before the first call.
struct astg_generator {
    int first;
    astg_edge_t* next_arc;
    astg_vertex_t* next_vertex;
    st_generator_t* state_gen;
    int marking_index;
    int spline_index;
    astg_signal_t* next_signal;
};

// Token counters of one marking: counts[0..n], one per place index. A
// stored copy may be compact: then only the nonzero counters are kept,
// n_counts of them, with their ascending indices in `sparse`.
struct astg_ba_t {
    int n; // the highest valid index
    int n_counts;
    int* counts;
    int* sparse; // null for the full block of n+1 counters
};

// A marking: token counters with the raw code of the signal levels.
struct astg_marking_t {
    astg_scode code;    // raw code: every firing flips its signal's bit
    astg_scode enabled; // state bits of the signals with an enabled transition
    astg_ba_t* counts;  // owned
    int dummy_enabled;  // a dummy transition is enabled
};

// A state: the reachable markings that share one code.
struct astg_marking_index_t;
struct astg_state_t {
    array_t* markings; // astg_marking_t*, in the order added; owned
    astg_graph_t* graph;
    astg_marking_index_t* index; // the markings by a hash of their counters
};

// The context of an exploration of reachable markings.
struct astg_flow_t {
    int stop;           // nonzero stops further exploration
    int capacity_check; // a transition that would mark a marked place is passed over
    astg_graph_t* graph;
    astg_marking_t* marking; // the working marking, fired in place
};

// The level of a named signal under a marking (guard evaluation).
typedef int (*astg_level_fn)(const char* name, astg_graph_t* graph, astg_marking_t* marking);

void init_astg();
void end_astg();

// Process-wide debug level of the package.
extern int astg_debug_flag;

/* ---- graphs ---- */
// A new empty graph (change count 1, a guards network named "guards"); the
// kind-0 daemons run on it.
astg_graph_t* astg_new(const char* name);
// A deep copy named `name` (or the source's name); null for null. The copy's
// places are implicit, its delays 0 and its arc lists reversed.
astg_graph_t* astg_duplicate(astg_graph_t* graph, const char* name);
// Runs the kind-3 daemons, then releases the graph; null is ignored.
void astg_delete(astg_graph_t* graph);
char* astg_name(astg_graph_t* graph);
int astg_num_vertex(astg_graph_t* graph);
int astg_change_count(astg_graph_t* graph);
void* astg_get_slot(astg_graph_t* graph, int slot);
void astg_set_slot(astg_graph_t* graph, int slot, void* value);
void astg_register_daemon(int kind, astg_daemon daemon);
// Calls the daemons of a kind, newest first, with (graph, other).
void astg_do_daemons(astg_graph_t* graph, astg_graph_t* other, int kind);
void astg_discard_daemons();
// Releases each component array and the family; null is ignored.
void astg_free_components(array_t* components);
// A new copy of a comment string.
lsGeneric astg_copy_comments(lsGeneric comment);

/* ---- vertices ---- */
astg_vertex_t* astg_new_place(astg_graph_t* graph, const char* name, int value);
// The first place of that name (none for a null name); created when absent
// and `create` is set.
astg_vertex_t* astg_find_place(astg_graph_t* graph, const char* name, int create);
// Names an unnamed place "pin%d" with the next free number.
void astg_make_place_name(astg_graph_t* graph, astg_vertex_t* place);
// A transition of that name with no signal, type or copy number; such a
// transition is never found by astg_find_trans.
astg_vertex_t* astg_new_trans(astg_graph_t* graph, const char* name, int value);
// The first transition of the signal with that type and copy number; with
// `create`, a new one when the signal exists and fits the type. The signal,
// type and copy number of a transition are only ever set here.
astg_vertex_t* astg_find_trans(astg_graph_t* graph, const char* sig_name, int type, int copy,
                               int create);
void astg_delete_place(astg_vertex_t* place);
void astg_delete_trans(astg_vertex_t* trans);
void astg_delete_vertex(astg_vertex_t* vertex);
int astg_v_type(astg_vertex_t* vertex);
// The vertex's name, or "*unnamed*".
char* astg_v_name(astg_vertex_t* vertex);
char* astg_trans_name(astg_vertex_t* trans);
// A place's display name: "<t,u>" for an implicit place between two
// transitions. Valid until the next call.
char* astg_place_name(astg_vertex_t* place);
int astg_trans_type(astg_vertex_t* trans);
astg_signal_t* astg_trans_sig(astg_vertex_t* trans);
char* astg_trans_alpha_name(astg_vertex_t* trans);
int astg_out_degree(astg_vertex_t* vertex);
int astg_in_degree(astg_vertex_t* vertex);
int astg_degree(astg_vertex_t* vertex);
// 1 for an implicit place with one incoming and one outgoing arc.
int astg_boring_place(astg_vertex_t* vertex);
void astg_set_v_locn(astg_vertex_t* vertex, float x, float y);
void astg_get_v_locn(astg_vertex_t* vertex, float* x, float* y);
void astg_set_useful(astg_vertex_t* vertex, int value);
int astg_get_useful(astg_vertex_t* vertex);
void astg_set_hilite(astg_vertex_t* vertex, int value);
int astg_get_hilite(astg_vertex_t* vertex);
void astg_sel_vertex(astg_vertex_t* vertex, int value);
int astg_get_selected(astg_vertex_t* vertex);

/* ---- arcs and guards ---- */
// A new arc, first on both lists; fatal for vertices of one kind or of two
// graphs.
astg_edge_t* astg_new_edge(astg_vertex_t* tail, astg_vertex_t* head);
astg_edge_t* astg_find_edge(astg_vertex_t* tail, astg_vertex_t* head, int create);
void astg_delete_edge(astg_edge_t* edge);
astg_vertex_t* astg_head(astg_edge_t* edge);
astg_vertex_t* astg_tail(astg_edge_t* edge);
// "(tail,head)"; valid until the next call.
char* astg_edge_name(astg_edge_t* edge);
struct io_t;
// Compiles the stream's current token as the arc's guard (none clears it);
// 1 on success, 0 on failure.
int astg_set_guard(astg_edge_t* edge, const char* guard, io_t* stream);
// The node "guard_<place>_<transition>" of the guards network, or null.
node_t* astg_guard_node(astg_graph_t* graph, astg_edge_t* edge);
void astg_sel_edge(astg_edge_t* edge, int value);

/* ---- signals ---- */
// The signal of that name when its type matches (type 0: any); created when
// absent and `create` is set; null when the name has another type.
astg_signal_t* astg_find_signal(astg_graph_t* graph, const char* name, int type, int create);
astg_signal_t* astg_find_named_signal(astg_graph_t* graph, const char* name);
void astg_delete_sig(astg_graph_t* graph, astg_signal_t* signal);
// A signal of the type with a fresh name "is%d".
astg_signal_t* astg_new_sig(astg_graph_t* graph, int type);
char* astg_signal_name(astg_signal_t* signal);
int astg_signal_type(astg_signal_t* signal);
astg_scode astg_signal_bit(astg_signal_t* signal);
astg_scode astg_state_bit(astg_signal_t* signal);
int astg_is_input(astg_signal_t* signal);
int astg_is_noninput(astg_signal_t* signal);
int astg_is_dummy(astg_signal_t* signal);
astg_scode astg_set_level(astg_signal_t* signal, astg_scode* code, int level);
int astg_get_level(astg_signal_t* signal, astg_scode code);

/* ---- relations between transitions ---- */
// 1 when t2 follows t1 through one place; 0 when either is null.
int astg_is_rel(astg_vertex_t* t1, astg_vertex_t* t2);
int astg_has_constraint(astg_vertex_t* t1, astg_vertex_t* t2);
// 1 when a rising or falling transition of s1 is followed through one place
// by a transition of s2.
int astg_is_trigger(astg_signal_t* s1, astg_signal_t* s2);
// The first non-input transition met walking back over input transitions
// from `trans` (itself when it is no input); null when the walk returns to
// the start or meets a vertex without incoming arcs.
astg_vertex_t* astg_noninput_trigger(astg_vertex_t* trans);
// Orders t1 before t2 through a place "p_%d" (nothing with `check` when t2
// already follows t1); clears the graph's marking. The place, or null.
astg_vertex_t* astg_add_constraint(astg_vertex_t* t1, astg_vertex_t* t2, int check);

/* ---- selection ---- */
void astg_sel_new(astg_graph_t* graph, const char* message, int value);
void astg_sel_clear(astg_graph_t* graph);
// Prints the selection on standard output; 0 without a message or without
// anything selected, else 1.
int astg_sel_show(astg_graph_t* graph);

/* ---- iterators: 1 with the next item, 0 at the end ---- */
// kind 0 all vertices, 1 transitions only (places skipped), 2 places only.
int astg_vertex_iter(astg_graph_t* graph, astg_generator* gen, int skip_kind,
                     astg_vertex_t** vertex);
int astg_out_edge_iter(astg_vertex_t* vertex, astg_generator* gen, astg_edge_t** edge);
int astg_in_edge_iter(astg_vertex_t* vertex, astg_generator* gen, astg_edge_t** edge);
int astg_out_vertex_iter(astg_vertex_t* vertex, astg_generator* gen, astg_vertex_t** head);
int astg_in_vertex_iter(astg_vertex_t* vertex, astg_generator* gen, astg_vertex_t** tail);
int astg_edge_iter(astg_graph_t* graph, astg_generator* gen, astg_edge_t** edge);
int astg_sig_iter(astg_graph_t* graph, astg_generator* gen, astg_signal_t** signal);
// The signal's transitions of the type (0 any), newest first.
int astg_sig_x_iter(astg_signal_t* signal, int type, astg_generator* gen, astg_vertex_t** trans);
int astg_spline_iter(astg_edge_t* edge, astg_generator* gen, float* x, float* y);
// The vertices of the cycle being reported, from path_start.
int astg_path_iter(astg_graph_t* graph, astg_generator* gen, astg_vertex_t** vertex);
// The states of the state table; the markings of a state in their order.
int astg_state_iter(astg_graph_t* graph, astg_generator* gen, astg_state_t** state);
int astg_marking_iter(astg_state_t* state, astg_generator* gen, astg_marking_t** marking);

#define astg_foreach_vertex(g, gen, v)                                                             \
    for ((gen).first = 1; astg_vertex_iter((g), &(gen), 0, &(v));)
#define astg_foreach_place(g, gen, v)                                                              \
    for ((gen).first = 1; astg_vertex_iter((g), &(gen), ASTG_TRANS, &(v));)
#define astg_foreach_trans(g, gen, v)                                                              \
    for ((gen).first = 1; astg_vertex_iter((g), &(gen), ASTG_PLACE, &(v));)
#define astg_foreach_out_edge(v, gen, e)                                                           \
    for ((gen).first = 1; astg_out_edge_iter((v), &(gen), &(e));)
#define astg_foreach_in_edge(v, gen, e) for ((gen).first = 1; astg_in_edge_iter((v), &(gen), &(e));)
#define astg_foreach_output_vertex(v, gen, w)                                                      \
    for ((gen).first = 1; astg_out_vertex_iter((v), &(gen), &(w));)
#define astg_foreach_input_vertex(v, gen, w)                                                       \
    for ((gen).first = 1; astg_in_vertex_iter((v), &(gen), &(w));)
#define astg_foreach_edge(g, gen, e) for ((gen).first = 1; astg_edge_iter((g), &(gen), &(e));)
#define astg_foreach_signal(g, gen, s) for ((gen).first = 1; astg_sig_iter((g), &(gen), &(s));)
#define astg_foreach_sig_trans(s, type, gen, t)                                                    \
    for ((gen).first = 1; astg_sig_x_iter((s), (type), &(gen), &(t));)
#define astg_foreach_path_vertex(g, gen, v)                                                        \
    for ((gen).first = 1; astg_path_iter((g), &(gen), &(v));)
#define astg_foreach_state(g, gen, s) for ((gen).first = 1; astg_state_iter((g), &(gen), &(s));)
#define astg_foreach_marking(s, gen, m) for ((gen).first = 1; astg_marking_iter((s), &(gen), &(m));)

/* ---- the .g text ---- */
// The reader stream: lines of a file (or standard input) or one string,
// split into tokens. The first error reported ends the input for good.
struct io_t {
    int from_file;  // 1 reading lines of a file, 0 one string
    int error;      // 0, or -1 once an error was reported
    char* line_buf; // the current line piece (file mode), owned
    int line_size;  // 180: longer lines arrive in pieces
    int line_no;    // lines (pieces) read so far; 0 in string mode
    char* token;    // the current token, owned
    int token_size; // 180: longer tokens are cut
    FILE* file;
    const char* line_start; // the current line (the string itself in string mode)
    const char* pos;        // the next character to read
    int pending;            // a character given back; 0 none; -1 the input has ended
};

// Reads one graph; null after an error (reported on standard output).
astg_graph_t* astg_read(FILE* file, const char* name);
// Writes the graph; compact leaves out implied places between two
// transitions.
void astg_write(astg_graph_t* graph, int compact, FILE* file);
// Writes "{...}\n" for the graph's own marking when it has one.
void astg_write_marking(astg_graph_t* graph, FILE* file);
// Reads a marking text into the places' tokens.
void astg_read_marking(io_t* stream, astg_graph_t* graph);
// String mode over `text` when given, else file mode over `file` (standard
// input when null).
void io_open(io_t* stream, FILE* file, const char* text);
// Releases the buffers; the stream's error state.
int io_close(io_t* stream);
// The next token into stream->token; its first character, -1 at the end.
int io_token(io_t* stream);
// The next character that is no blank (comments are blanks); the error
// "unexpected end-of-file" and -1 at the end.
int io_getc(io_t* stream);
// The next raw character, or -1.
int io_get2(io_t* stream);
// The next character with a comment read as one blank, or -1.
int io_get(io_t* stream);
// Reports the first error only; -1.
int io_error(io_t* stream, const char* message);
void io_warn(io_t* stream, const char* message);
// Prints the report with the current line and a caret line.
void io_msg(io_t* stream, int warning, const char* message);
// The transition named by the current token (created when asked), or null
// after an error.
astg_vertex_t* find_trans_by_name(io_t* stream, astg_graph_t* graph, int create);

/* ---- token counters ("bad index" is fatal outside 0..n) ---- */
astg_ba_t* astg_ba_new(int n);
void astg_ba_init(astg_ba_t* counts, int n);
astg_ba_t* astg_ba_dup(astg_ba_t* counts);
void astg_ba_dispose(astg_ba_t* counts);
void astg_ba_inc(astg_ba_t* counts, int index, int amount);
void astg_ba_dec(astg_ba_t* counts, int index, int amount);
void astg_ba_clr(astg_ba_t* counts, int index);
int astg_ba_get(astg_ba_t* counts, int index);
int astg_ba_nget(astg_ba_t* counts, int index);
// a.n - b.n when they differ, else the comparison of the counters.
int astg_ba_cmp(astg_ba_t* a, astg_ba_t* b);
// A compact copy (only the nonzero counters) when that is smaller, else a
// full copy; every operation reads both forms alike.
astg_ba_t* astg_ba_compact(astg_ba_t* counts);
void astg_ba_init_param();

/* ---- markings ("bad index" is fatal for a place without an index) ---- */
// A marking of the places' tokens, code 0; the state graph must be reset.
astg_marking_t* astg_initial_marking(astg_graph_t* graph);
astg_marking_t* astg_dup_marking(astg_marking_t* marking);
void astg_delete_marking(astg_marking_t* marking);
// 0 when the codes and the counters are equal, else 1.
int astg_cmp_marking(astg_marking_t* a, astg_marking_t* b);
// Makes the marking the graph's own (tokens, has_marking, initial_code);
// the change count rises when it differs.
void astg_set_marking(astg_graph_t* graph, astg_marking_t* marking);
// 1 for a place without an index or with tokens.
int astg_get_marked(astg_marking_t* marking, astg_vertex_t* place);
int astg_get_nmarked(astg_marking_t* marking, astg_vertex_t* place);
void astg_clr_marking(astg_marking_t* marking, astg_vertex_t* place);
void astg_inc_marking(astg_marking_t* marking, astg_vertex_t* place, int amount);
// Adds one token; 1 on a capacity overflow (then selected), else 0.
int astg_mark(astg_vertex_t* place, astg_marking_t* marking);
void astg_unmark(astg_vertex_t* place, astg_marking_t* marking);
astg_scode astg_get_enabled(astg_marking_t* marking);
astg_scode astg_marking_enabled(astg_marking_t* marking);
int astg_is_dummy_marking(astg_marking_t* marking);
void astg_print_marking(int number, astg_graph_t* graph, astg_marking_t* marking);
// " name=level" of every signal in the code, then a newline.
void astg_print_state(astg_graph_t* graph, astg_scode code);

/* ---- the token game ---- */
// The input arcs that keep the transition from firing; 0 when enabled.
int astg_disabled_count(astg_vertex_t* trans, astg_marking_t* marking);
// Fires (with the phase check) or reverse-fires in place; the new raw code.
astg_scode astg_fire(astg_marking_t* marking, astg_vertex_t* trans);
astg_scode astg_unfire(astg_marking_t* marking, astg_vertex_t* trans);
int astg_signal_level(const char* name, astg_graph_t* graph, astg_marking_t* marking);
// The value of a guards-network node under a marking.
int astg_sim_node(node_t* node, astg_level_fn level, astg_graph_t* graph, astg_marking_t* marking);

/* ---- states and the state graph ---- */
// Rebuilds state bits, place indices and an empty state table when the
// graph changed since the last reset; 1 then, else 0.
int astg_reset_state_graph(astg_graph_t* graph);
astg_scode astg_adjusted_code(astg_graph_t* graph, astg_scode code);
astg_state_t* astg_find_state(astg_graph_t* graph, astg_scode code, int create);
astg_state_t* astg_new_state(astg_graph_t* graph);
// Fills the marking's enabled sets and appends it; the state owns it.
void astg_add_marking(astg_state_t* state, astg_marking_t* marking);
void astg_delete_state(astg_state_t* state);
// Table-walk callback: deletes the state and its entry.
int free_marking_info(char* key, char* state, char* arg);
int astg_state_count(astg_graph_t* graph);
astg_scode astg_state_code(astg_state_t* state);
astg_scode astg_state_enabled(astg_state_t* state);
int astg_state_n_marking(astg_state_t* state);
// One exploration step: the transitions to fire next, or null when the
// marking was met before.
array_t* astg_check_new_state(astg_flow_t* flow, astg_scode code);
int astg_get_flow_status(astg_graph_t* graph);
void astg_set_flow_status(astg_graph_t* graph, int status);

/* ---- graph algorithms: their marks stay in the vertices (walk_flags,
   number), so two of them never run interleaved on one graph ---- */
// Weakly connected components (with `subset`: of the vertices the caller
// marked ASTG_UNVISITED); the count. The callback sees each component.
int astg_connected_comp(astg_graph_t* graph, astg_comp_fn callback, void* data, int subset);
// Strongly connected components (with `subset`: of the ASTG_SUBSET
// vertices); the count.
int astg_strong_comp(astg_graph_t* graph, astg_comp_fn callback, void* data, int subset);
// The vertices (of the subset) at their depth-first finishing numbers; the
// caller releases the array.
array_t* astg_top_sort(astg_graph_t* graph, int subset);
// Reports every simple cycle (through `start` when given) to the callback;
// the sum of its results.
int astg_simple_cycles(astg_graph_t* graph, astg_vertex_t* start, astg_cycle_fn callback,
                       void* data, int subset);
void astg_print_path(astg_graph_t* graph, FILE* file);
int astg_has_cycles(astg_graph_t* graph);
// Marks the vertices reachable from `vertex` visited (ASTG_UNVISITED
// cleared), all others unvisited; 0.
int astg_choose_path(astg_graph_t* graph, astg_vertex_t* vertex, int value);
int astg_is_marked_graph(astg_graph_t* graph);
int astg_is_state_machine(astg_graph_t* graph);
// Selects the offenders under "not free choice".
int astg_is_free_choice_net(astg_graph_t* graph);
int astg_is_place_simple(astg_graph_t* graph);
// Reports every self-loop on standard output.
int astg_is_pure(astg_graph_t* graph);
void astg_print(astg_graph_t* graph, FILE* file);

/* ---- state-machine and marked-graph components ---- */
// The cached components, recomputed when the graph changed, then checked:
// 0, or 10 when a vertex is uncovered or a component not strongly
// connected (the uncovered vertices are selected).
int get_sm_comp(astg_graph_t* graph, int warn);
int get_mg_comp(astg_graph_t* graph, int warn);
// Component callback: adds a sorted copy to the family (an array of
// components) unless an equal one is there; 0.
int add_component(array_t* component, int number, void* family);
// Larger vertex number (work) first.
int cmp_vertex(const void* a, const void* b);
// kind 2 SM, else MG.
int check_reductions(astg_graph_t* graph, int kind, int warn);
void astg_print_component(int number, array_t* component, FILE* file);
void free_components(array_t* components);

/* ---- the token flow and initial markings ---- */
// Explores the reachable markings when the graph changed and returns the
// verdict: 0 fine, 2 unfired transitions, 4 state-assignment problem, 6
// inconsistent state assignment, 9 more state signals than a code holds.
int astg_token_flow(astg_graph_t* graph, int verbose);
// The exploration from the flow's working marking with the raw code.
void flow_state(astg_flow_t* flow, astg_scode code);
// 1 when the graph has (or now has) one token per state-machine component.
int astg_one_sm_token(astg_graph_t* graph);
int valid_marking(astg_graph_t* graph);
// List callback: LS_DELETE for a component holding a marked place.
int remove_marked_smc(lsGeneric component, lsGeneric place);
// 0 with the initial state code, else a verdict (7: no initial marking).
int astg_initial_state(astg_graph_t* graph, astg_scode* code);
// 0 with a code owned by exactly one marking, else a verdict.
int astg_unique_state(astg_graph_t* graph, astg_scode* code);
// The first reachable state agreeing with `code` on `mask` becomes the
// initial marking: 0; 7 without one; a flow verdict when the flow fails.
int astg_set_marking_by_code(astg_graph_t* graph, astg_scode code, astg_scode mask);
// The same from a table of signal name -> value; 8 for a name that is no
// signal.
int astg_set_marking_by_name(astg_graph_t* graph, st_table_t* values);

/* ---- the state graph as a BLIF circuit ---- */
void astg_to_blif(FILE* file, astg_graph_t* graph, const char* latch_type);

/* ---- the state graph as a PLA ---- */
// Writes every reachable state as a row: the levels of the signals as the
// input part, the next levels of the output and internal signals as the
// output part; 0, or 1 without writing when the token flow fails.
int astg_write_pla(astg_graph_t* graph, FILE* file);
// base + suffix, numbered 1, 2, ... while a signal bears the name; new.
char* astg_make_fake_name(astg_graph_t* graph, const char* base, const char* suffix);
// A terminal of a synthesised network: kind 0 a real input, 1 a real
// output, 2 the latch output behind an output's buffers, 3 that latch's
// input; null when the name is no such node.
node_t* astg_find_pi_or_po(network_t* network, const char* name, int kind);

/* ---- persistency, lock graphs, contraction, redundant places ---- */
// Links every transition (of the subset) to the next of its signal along a
// cycle; -1 when one has none (reported), else 0.
int astg_set_opp(astg_graph_t* graph, int subset);
// Cycle callback of astg_set_opp; 0.
int find_opp(astg_graph_t* graph, void* data);
// Selects the non-persistent transitions per marked-graph component and,
// with `add`, orders them by constraints; the constraints of the last
// component, or -1.
int make_persistent(astg_graph_t* graph, int add);
// Cycle callback: 1 when both transitions of the probe are on the cycle.
int find_per(astg_graph_t* graph, void* data);
// Builds the lock graph (and with `lock` joins its classes by constraints)
// and lists it; 0 only when locking failed.
int astg_state_coding(astg_graph_t* graph, int lock);
int find_interlocks(astg_graph_t* graph, void* data);
int astg_lock_graph_components(astg_graph_t* graph, astg_comp_fn callback, void* data);
void astg_lg_comp(astg_signal_t* signal, array_t* component);
int save_lock_classes(array_t* component, int number, void* classes);
int cmp_lc(const void* a, const void* b);
// Lock-graph distances and links towards `source`; unreached signals stay
// unvisited.
void astg_lock_graph_shortest_path(astg_graph_t* graph, astg_signal_t* source);
int can_lock_trans(astg_vertex_t* t1, astg_vertex_t* t2);
// The copy "net_<signal>" of a marked graph contracted onto the signal.
astg_graph_t* astg_contract(astg_graph_t* graph, astg_signal_t* target, int free_choice);
void elim_trans(astg_graph_t* graph, astg_vertex_t* trans);
int check_68b(astg_graph_t* graph, astg_vertex_t* trans);
int mark_flag1(astg_graph_t* graph, void* data);
int check_flag1(astg_graph_t* graph, void* data);
void print_place_info(astg_vertex_t* place);
// Counts (and with `delete_places` deletes) the redundant places.
int astg_irred(astg_graph_t* graph, int delete_places);
int check_redundant(astg_graph_t* graph, void* data);
// Selects all simple cycles (through `trans`), the index-th, or the longest,
// and shows the selection.
int astg_select_cycle(astg_graph_t* graph, astg_vertex_t* trans, int index, int longest,
                      int append);
int check_cycles(astg_graph_t* graph, void* data);
float astg_longest_cycle(astg_graph_t* graph);
// Cycle callback counting every cycle: 1.
int astg_count_cycles(astg_graph_t* graph, void* data);

/* ---- state transition graphs made from signal transition graphs ---- */
struct graph_t;
struct vertex_t;
typedef graph_t stg_t;
// The strongly connected components of a state transition graph, in the
// order they close, each with its states in pop order; the caller releases
// the arrays.
array_t* graph_scc(stg_t* stg);
// The signal name of a present-state ("x_") or next-state ("x_next") name;
// the present-state and next-state names of a signal. Each text stays
// valid until the next call of the same function.
char* bwd_po_name(const char* name);
char* bwd_fake_pi_name(const char* name);
char* bwd_fake_po_name(const char* name);
// Writes the state-graph text of a graph whose inputs are the signals.
void bwd_write_sg(FILE* file, stg_t* stg, astg_graph_t* astg);

// The conversion into a state transition graph: one state per reachable
// marking (dummy moves folded away), grouped into classes (with
// `pre_minimize`, states entered only by moves that enable no new signal
// join their source's class) and reduced to one deterministic state per
// class. `all_inputs`: every non-dummy signal is an input, else only the
// input signals. The caller owns the result.
stg_t* bwd_astg_to_stg(astg_graph_t* astg, astg_scode initial_code, int all_inputs,
                       int pre_minimize);
// One deterministic state per class that is not merged (named from
// `class_names`, else "s%d"); classes are merged, and `state_class`
// changed, where that keeps the result deterministic and connected.
// `class_members`: class name -> array of member names, or null.
stg_t* bwd_reduced_stg(stg_t* stg, st_table_t* state_class, st_table_t* class_members,
                       array_t* class_names, int n_classes);
// The state of that name (cached per graph), or null.
vertex_t* bwd_get_state_by_name(stg_t* stg, const char* name);
// Forgets a state that is about to be deleted.
void bwd_forget_state(stg_t* stg, vertex_t* state);
struct edge_t;
// The state bits of the signals that become enabled by the move (cached).
astg_scode bwd_new_enabled_signals(edge_t* transition, st_table_t* edge_trans,
                                   st_table_t* state_marking);
// 1 when a transition from `from` to `to` with these labels must not be
// made (it is there, or its cube leads elsewhere; a self-loop's outputs
// may absorb the new ones), else 0.
int duplicate(stg_t* stg, vertex_t* from, vertex_t* to, const char* input, const char* output);
// The graph with the single cube restriction: a state per (state, input
// cube, output string) of the transitions entering it, named
// "state_input_output". Null after a message on quorerr for an output "-"
// or for different overlapping cubes leaving one state.
stg_t* bwd_stg_scr(stg_t* stg);
// The signal transition graph of a restricted graph: signals named after the
// network's inputs and outputs (or "I%d", "O%d"), "S%d" per code bit and
// "dummy"; every move a burst of changes between dummy transitions, numbered
// on across calls. Null after a message on quorerr without a start state or
// outside the restricted form.
astg_graph_t* bwd_stg_to_astg(stg_t* stg, network_t* network);
// Adds to every state entered from another state a self-loop per cube of
// the complement of its leaving cubes, with the output of its first entering
// transition from another state.
void bwd_dc_to_self_loop(stg_t* stg);
// Markings as table keys: counters only, the code is not compared.
int bwd_marking_hash(const char* marking, int modulus);
int bwd_marking_cmp(const char* a, const char* b);
int bwd_marking_ptr_cmp(const void* a, const void* b);
// "_%x" per token counter; valid until the next call.
char* bwd_marking_string(astg_marking_t* marking);
astg_scode bwd_astg_state_bit(astg_signal_t* signal);
// Debug prints of a transition and of a state's transitions on quorout.
void bwd_pedge(edge_t* transition);
void bwd_pstate(vertex_t* state);

// What the last conversion leaves for the later commands: the unreduced
// graph, class name -> names of its members, and the tables from each
// transition to the signal transitions fired along it, from each state to
// its markings and from a marking to its state.
extern stg_t* global_orig_stg;
extern st_table_t* global_orig_stg_names;
extern st_table_t* global_edge_trans;
extern st_table_t* global_state_marking;
extern st_table_t* global_marking_state;

// One potential static hazard of a synthesised signal: signal2 changing in
// sense2, then signal1 changing in sense1, may glitch the output. The cubes
// (owned copies, or null) are the cover cube left, the opposite cube
// entered, the opposite cube left and the cover cube entered.
struct bwd_hazard_t {
    char* signal1;
    char* signal2;
    char sense1;
    char sense2;
    char value; // the next value along the trajectory (older algorithm only)
    unsigned int* on_cube1;
    unsigned int* off_cube1;
    unsigned int* on_cube2;
    unsigned int* off_cube2;
};
// Copies the names, senses, value and every cube the source holds.
void bwd_dup_hazard(bwd_hazard_t* copy, const bwd_hazard_t* source);
// Releases the names and cubes and clears those fields.
void bwd_free_hazard(bwd_hazard_t* hazard);

// What the hazard-removal commands keep per graph, in package slot 0.
struct bwd_record_t {
    st_table_t* hazards;    // signal base name -> array_t of bwd_hazard_t
    st_table_t* delays;     // signal base name -> double* added delay
    int change_count;       // the graph's change count at the last astg_to_f, else 0
    array_t* signal_names;  // base names of the inputs the last astg_to_f made
};
bwd_record_t* bwd_record(astg_graph_t* astg);
void bwd_alloc_daemon(astg_graph_t* graph, astg_graph_t* unused);
void bwd_dup_daemon(astg_graph_t* copy, astg_graph_t* source);
void bwd_invalid_daemon(astg_graph_t* graph, astg_graph_t* unused);
void bwd_free_daemon(astg_graph_t* graph, astg_graph_t* unused);

// Latches (of the type; ASYNCH for the commands) from the next-state copy
// of every real output to its present-state input "x_"; a present-state
// input without fanout is deleted instead unless `keep_fanout_free`.
void bwd_astg_latch(network_t* network, int latch_type, int keep_fanout_free);

// The signals enabled in the marking or after any sequence of dummy
// transitions from it.
astg_scode astg_marking_enabled_dummy(astg_graph_t* graph, astg_marking_t* marking);
// Adds the next-state output of the signal (and with `set_reset` its set,
// hold and reset outputs) over the n inputs, one per non-dummy signal, and
// records its hazards in `hazards` when given; 1 after a cover the
// set-reset form cannot take (reported), else 0.
int bwd_astg_to_f(network_t* network, astg_graph_t* graph, astg_signal_t* signal,
                  node_t** inputs, int n, astg_scode initial_code, st_table_t* hazards,
                  int index, int old, int set_reset, int disjoint, int force, int unate);
struct set_family_t;
// The intersections of the cube with the cover's cubes, the maximal ones.
set_family_t* cb_intersect(const unsigned int* cube, set_family_t* cover);
// The potential static hazards of the signal's covers, stored in `hazards`
// under the signal's base name (an earlier entry is replaced).
void bwd_find_hazards(astg_graph_t* graph, astg_signal_t* signal, node_t** inputs, int n,
                      set_family_t* on_cover, set_family_t* off_cover, st_table_t* hazards,
                      const char* next_name, int old);
/* ---- minimum delays and hazard removal by slowing signals down ---- */
struct delay_time_t;
// Earliest arrival (and required and slack) times of every node under a
// delay model (0 unit, 1 library, 2 unit-fanout, 3 mapped): 1, or 0 after a
// delay error with the message in the error buffer (the records keep what
// was written before it).
int bwd_min_delay_trace(network_t* network, int model);
// The node's pin records from mapping the node alone (mapping mode as for
// map_network): the new mapped network (the caller's), or null with the
// reason in the error buffer.
network_t* min_delay_generate_decomposition(node_t* node, double mode);
// The earliest arrival at `target` after `source` changes at time 0, every
// other input held, times the factor. Leaves the inputs' arrival settings
// and the target's load changed.
delay_time_t delay_simulate(network_t* network, node_t* source, node_t* target, double factor);
// Minimum delays between two environment signals: source rising to
// destination rising, rising to falling, falling to rising, falling to
// falling.
enum { BWD_RISE_RISE, BWD_RISE_FALL, BWD_FALL_RISE, BWD_FALL_FALL };
struct bwd_min_delay_t {
    double delay[4];
};
// The external delay table: source name -> (destination name ->
// bwd_min_delay_t*), keys owned copies.
st_table_t* bwd_delay_table_new();
void bwd_delay_table_free(st_table_t* table);
bwd_min_delay_t* bwd_delay_table_find(st_table_t* table, const char* source,
                                      const char* destination);
// A new record under the pair (which must not be there yet).
bwd_min_delay_t* bwd_delay_table_add(st_table_t* table, const char* source,
                                     const char* destination);
// Reads a delay file into the table: comments skipped, bad lines and
// duplicates reported on quorerr; 0 when the file cannot be opened.
int bwd_read_delay_file(st_table_t* table, const char* file_name);
// Writes the table as a delay file: 0 when the file cannot be opened.
int bwd_write_delay_file(st_table_t* table, const char* file_name);
// Lowers the table's records to the minimum delays the circuit shows from
// every input to every output; unless quiet, warns when a record changed.
void bwd_external_delay_update(network_t* network, st_table_t* table, double factor, int quiet);
// Removes the recorded hazards of every output by inserting pairs of the
// default inverter after the signal changing first, until it is late
// enough (one pair per round with `iterate`); then updates the external
// table (may be null).
void bwd_slow_down(network_t* network, st_table_t* hazards, st_table_t* delays,
                   st_table_t* external, double tolerance, double default_delay, double factor,
                   int shortest_path, int iterate, int remove);

/* ---- hazard removal by linear programming ---- */
// What the linear-programming hazard removal hangs in each node's
// astg_slot for the duration of its run; the time comes first.
struct bwd_lp_node_t {
    double time; // -1.0 while no switching path has reached the node
};
// Five-valued simulation of one transition of signal `switching` towards
// `e` (0 or 1) in the state `cube`, values in each node's sim_slot: 0 and 1
// stable, 2 falling, 3 rising, 4 (any value with bit 2) undetermined.
// `nodes` lists the network in depth-first order from the inputs; `index`
// maps signal names to cube variables.
void sim_network(lsList_t* inputs, array_t* nodes, st_table_t* index, unsigned int* cube, int switching,
                 int e);
// Adds to `subnet` (node -> value 2 or 3) every switching node behind `node`.
void find_subnet(node_t* node, st_table_t* subnet);
// Times through the subnet (mode 0 earliest, delays times `factor` except
// at nodes of `unscaled`; mode 1 latest): the time at the output's first
// fanin, -1.0 when no switching path reaches it.
double subnet_delay(array_t* nodes, node_t* output, st_table_t* subnet, st_table_t* unscaled,
                    int mode, double factor);
// One linear constraint: sum coefs[i] * x_vars[i] (type 0 "=", 1 ">=",
// 2 "<=") rhs. Constraints of one group of alternatives share a level >= 0
// and stand next to each other; level -1 keeps its own type.
struct lp_constraint_t {
    int* vars;
    int* coefs;
    double rhs;
    int n_terms;
    int type;
    int level;
};
// A new constraint over copies of the terms.
lp_constraint_t* lp_new_constr(int n_terms, const int* vars, const int* coefs, double rhs,
                               int type, int level);
void lp_free_constr(lp_constraint_t* constraint);
// Appends the constraint (the array owns it) unless an equal one, terms in
// the same order, is present: then the constraint is freed.
void add_constr(array_t* constraints, lp_constraint_t* constraint);
// The constraint in the solver's program syntax, for example
// "1 x7 -1 x3 -1 x0 >=2.500000".
void print_constr(FILE* file, const lp_constraint_t* constraint);
// The minimum of the sum of the objective's variables (an array of variable
// numbers; `names` names every variable) under the constraints: by the
// built-in simplex, values per objective position in `values`, or by the
// outside solver when `lindo` is set (values untouched). -2.0 without a
// solution, not-a-number when a temporary file cannot be written. Counts
// the evaluation.
double solve_lp(array_t* constraints, array_t* objective, array_t* names, double* values,
                int* evaluations, int lindo);
// The outside solver's minimum of the program; -2.0 without one.
double solve_by_lindo(array_t* constraints, array_t* objective, array_t* names);
// Every choice of one equality per group from `start` on, solved, the
// cheapest kept in `best_cost` and `best_values`; with `bounding` a group's
// choices are skipped when the program with the whole group at ">=" has no
// solution or costs more than the best so far.
void write_lp_recur(array_t* constraints, array_t* objective, array_t* names, double* values,
                    double* best_values, int start, int bounding, int lindo, int* boundings,
                    int* evaluations, double* best_cost);
// Reports on quorout how much to slow each signal so that no recorded
// hazard can show: per hazard the circuit's settling time from a switching
// simulation, against the environment's minimum delays along the graph's
// marked-graph components; the cheapest solution of the linear program.
// `index` maps signal names to cube variables. The network is not changed.
void bwd_lp_slow(astg_graph_t* graph, network_t* network, st_table_t* hazards,
                 st_table_t* external, st_table_t* index, double tolerance, double d, double m,
                 int bounding, int lindo);

/* ---- partitioning signals of a flow-table minimisation ---- */
struct set_family_t;
// Classes of compatible states over the unreduced graph: `states` (a
// state's index is its position), `index` (state -> index) and one set per
// class over the state indices; a state may lie in several classes.
struct bwd_classes_t {
    array_t* states;
    st_table_t* index;
    set_family_t* classes;
};
// The class of every state (indexed as the record) under which a move
// between two classes enables a new signal, all of them in `signals`, and
// the moves of one input cube out of one class lead into one class; null
// when some group of merged states has no common class. `candidates` (a
// set of classes per state) is left narrowed; `visited` is scratch.
int* check_partitions(stg_t* stg, bwd_classes_t* record, astg_scode signals, unsigned int* visited,
                      array_t* candidates, array_t* exclusions, st_table_t* edge_trans,
                      st_table_t* state_marking, st_table_t* groups);
// Whether `state` may keep `klass` together with every state it reaches by
// moves that are silent for `signals`; with `remove` the class is stripped
// from all of them.
int check_this_partition_recur(vertex_t* state, int klass, bwd_classes_t* record,
                               astg_scode signals, unsigned int* visited, array_t* candidates,
                               int remove, st_table_t* edge_trans, st_table_t* state_marking);
// The sets of ASTG transitions (pointer tables) that choice places of the
// kept states' markings exclude from being taken together, every
// combination united; one empty set when there are none.
array_t* bwd_exclusion_sets(astg_graph_t* astg, stg_t* stg, st_table_t* edge_trans,
                            st_table_t* state_marking, st_table_t* groups);
void bwd_free_exclusion_sets(array_t* exclusions);
void find_maximal_concurrent(astg_graph_t* astg, stg_t* stg, vertex_t* state,
                             astg_marking_t* marking, int choices, st_table_t* edge_trans,
                             st_table_t* state_marking, st_table_t* current, array_t* result);
void create_combinations_recur(array_t* result, array_t* lists, st_table_t* current, int list);
// The state-to-class table of a low-cost set of partitioning signals, or
// null. Modes: cover 0/1/2, greedy 0/1/2, removal 1 or addition 0, the
// covering solver's option, BDD mode 0/1/2.
st_table_t* partition_states(astg_graph_t* astg, stg_t* stg, bwd_classes_t* record, int cover_mode,
                             int greedy_mode, int removal, int cover_option, int bdd_mode,
                             st_table_t* edge_trans, st_table_t* state_marking,
                             st_table_t* groups);
// Signal name -> cost, installed by the minimisation for one call; null
// for the default costs.
extern st_table_t* g_sig_cost;
// The set's members with their kinds (and its 0/1 string and cost at the
// debug levels), on quorout.
void print_subset(astg_scode signals, astg_graph_t* astg);
// The least k with 2^k >= n (0 for n up to 1).
int bwd_log2(int n);

/* ---- flow-table minimisation and state-signal insertion ---- */
// The markings on both sides of the moves from one class into another:
// from the `from_markings` (of class "s<from>") one firing reaches the
// `to_markings` (of class "s<to>"). The markings belong to the conversion.
struct bwd_marking_pair_t {
    char* from_name;
    array_t* from_markings;
    char* to_name;
    array_t* to_markings;
};
// The pairs of the last partition (bwd_marking_pair_t*), or null.
extern array_t* marking_pairs;
// After a partition is chosen (`assignment` per state of the record): the
// liveness warnings on quorerr (each pair of transitions once per graph)
// and the marking pairs of every two classes, per exclusion set.
void bwd_partition_followup(astg_graph_t* astg, stg_t* stg, bwd_classes_t* record,
                            int* assignment, array_t* exclusions, st_table_t* edge_trans,
                            st_table_t* state_marking, st_table_t* groups);
void bwd_free_marking_pairs();
// The classes of the minimiser's answer over the unreduced graph of the last
// conversion (a new record, released by the caller), or null after a report.
bwd_classes_t* bwd_read_equiv_states(FILE* file, stg_t* stg);
// The reduced graph of the partition chosen for the record (whose parts,
// with the conversion's unreduced graph and names, are then released), or
// null. `costs`: signal name -> cost for this call, or null.
stg_t* bwd_state_minimize(astg_graph_t* astg, bwd_classes_t* record, int cover_mode,
                          int greedy_mode, int removal, int cover_option, int bdd_mode,
                          st_table_t* costs);
// Inserts new state signals "is%d" into the graph so that the codes of the
// encoded graph `stg` become distinguishable along every marking pair.
void bwd_add_state(stg_t* stg, astg_graph_t* astg, int preserve);
// "name " on quorout, wrapped before column 79 with a 3-blank indent.
void bwd_print_wrapped(int* column, const char* name);
int com_bwd_astg_state_minimize(network_t** network, int argc, char** argv);
int com_bwd_astg_add_state(network_t** network, int argc, char** argv);

// The start checks of the commands that explore the graph: 0 with the
// initial state code, else 1 after the report on quorerr.
int bwd_check_initial_marking(astg_graph_t* astg, astg_scode* initial_code);
// Deletes every node (latches first) of the network.
void bwd_clear_network(network_t* network);
// The input names (every non-dummy signal, or only the inputs) and the
// output names of the state graph of a signal transition graph: new arrays
// of owned strings.
array_t* bwd_input_names(astg_graph_t* astg, int all_inputs);
array_t* bwd_output_names(astg_graph_t* astg);
// Registers the commands between signal and state transition graphs.
void bwd_cmds();

/* ---- commands ---- */
// Nonzero: registers the basic commands; 0: releases the graph daemons.
void astg_basic_cmds(int flag);

/* ---- the graph a network carries ---- */
// The network's graph; null for a null network or none.
astg_graph_t* astg_current(network_t* network);
// Makes `graph` current on *network: replace (the network released, the
// graph in a new empty network after the kind-2 daemons) or attach (the old
// graph deleted or, for a null graph, detached). The network holding it.
network_t* astg_set_current(network_t** network, astg_graph_t* graph, int replace);
// A copy of an asynchronous STG (null for null); its release.
astg_graph_t* astg_dup(astg_graph_t* astg);
void astg_free(astg_graph_t* astg);
// Prints each line of a null-terminated usage list with the command name,
// each followed by a newline, on standard output.
void astg_usage(const char* const* usage, const char* command);
