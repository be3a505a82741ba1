// Public interface of the genlib package: the gate-library text reader, the
// expression trees of gate functions, their decomposition into two-input
// NOR or NAND forms, and the BLIF library models written for every gate.
#pragma once

#include <cstdio>

void init_genlib();
void end_genlib();

/* ------------------------------------------------------------------------ */
/* Expression trees                                                          */
/* ------------------------------------------------------------------------ */

// Node kinds, bits 0-2 of the flags.
enum {
    GL_OR = 0,
    GL_AND = 1,
    GL_NOR = 2,
    GL_NAND = 3,
    GL_ZERO = 4,
    GL_ONE = 5,
    GL_LEAF = 6,
};

// One node of an expression tree. flags: bits 0-2 the kind, bit 3 the phase
// (1 positive, 0 complemented), bits 4-11, 12-19 and 20-27 the three level
// counts stored when a form is filed. A tree owns its children and names.
struct gl_node_t {
    int nsons;        // 0 for a leaf
    unsigned flags;   // kind, phase and level counts
    gl_node_t** sons; // null for a leaf
    char* name;       // leaf: the variable; internal node: null until named
};

inline int gl_kind(const gl_node_t* node) { return (int)(node->flags & 7u); }
inline void gl_set_kind(gl_node_t* node, int kind) {
    node->flags = (node->flags & ~7u) | ((unsigned)kind & 7u);
}
inline int gl_phase(const gl_node_t* node) { return (int)((node->flags >> 3) & 1u); }
inline void gl_set_phase(gl_node_t* node, int phase) {
    node->flags = phase ? (node->flags | 8u) : (node->flags & ~8u);
}

// New nodes have kind GL_OR (until their creator sets another), positive
// phase and no name: a childless one with a copy of the name (none for
// null), or one with room for n children.
gl_node_t* gl_alloc_leaf(const char* name);
gl_node_t* gl_alloc_node(int n);
// Releases one node with its child array and name, not the children.
void gl_free_node(gl_node_t* node);
void gl_free_tree(gl_node_t* tree);
// Deep copy of shape, kinds and names; every node of the copy is positive.
gl_node_t* gl_dup_tree(const gl_node_t* tree);
// Complements the tree, by De Morgan below a positive internal root.
void gl_invert_tree(gl_node_t* tree);
// 1 for kind GL_OR, otherwise 0.
int gl_reverse_type(int kind);
void gl_dualize_node(gl_node_t* node);
void gl_dualize_tree(gl_node_t* tree);
// Complements moved to the leaves, nested nodes of one kind merged, and each
// leaf given the kind opposite to its parent's.
void gl_make_well_formed(gl_node_t* tree);

// The level counts of a tree (see the flags above).
void gl_compute_level(const gl_node_t* tree, int* a, int* b, int* depth);
// Shape order: child counts first, then the children in order; leaves are
// all equal.
int gl_compare_tree(const gl_node_t* x, const gl_node_t* y);
int gl_qsort_compare_tree(const void* px, const void* py);
// Children canonicalised, then sorted in shape order (stably).
void gl_canonical_tree(gl_node_t* tree);

// One leaf per distinct leaf name (a childless root counts as a leaf): a new
// array (released with FREE) and its count.
int gl_get_unique_leaf_pointers(gl_node_t* tree, gl_node_t*** array_out);
// Names every unnamed internal node "_%d", children before parents, with a
// counter from 0; the root's name.
char* gl_assign_node_names(gl_node_t* tree);
// Names every unnamed leaf "a", "b", "c" ... in order.
void gl_assign_leaf_names(gl_node_t* tree);

void gl_print_tree(FILE* file, gl_node_t* tree);
void gl_print_tree_algebraic(FILE* file, gl_node_t* tree);
void gl_print_tree_recur(FILE* file, const gl_node_t* node, int depth);
void gl_print_tree_recur_algebraic(FILE* file, const gl_node_t* node, int depth);
void gl_tree_dump(const gl_node_t* tree);

/* ------------------------------------------------------------------------ */
/* Forms and the form table                                                  */
/* ------------------------------------------------------------------------ */

struct avl_tree_t;

avl_tree_t* gl_hash_init();
// Files the canonicalised tree with its level counts: 1 when inserted, 0 when
// a tree of its shape is present (the caller then releases it).
int gl_hash_find_or_add(avl_tree_t* table, gl_node_t* tree);
// Moves the trees, in shape order, into a new array; releases the table and
// returns the count.
int gl_hash_end(avl_tree_t* table, gl_node_t*** array_out);

// All NOR forms (use_nor) or NAND forms of a well-formed tree: their number,
// and a new array of new trees through forms_out.
int gl_nand_gate_forms(gl_node_t* tree, gl_node_t*** forms_out, int use_nor);

/* ------------------------------------------------------------------------ */
/* Permutations, combinations and partitions                                 */
/* ------------------------------------------------------------------------ */

typedef void (*gl_permute_fn)(void** array, int n, void* data);
// Calls callback once for every order of the n entries (once for n < 2);
// the array is in its first order again at the end.
void gl_permute(void** array, int n, gl_permute_fn callback, void* data);

// Mixed-radix counting over n digits, digit i below counts[i], digit 0
// fastest: each step yields the next digit vector and 1, after the last 0.
struct gl_gen_combination_t {
    int* radices;
    int* digits;
    int n;
};
gl_gen_combination_t* gl_init_gen_combination(const int* counts, int n);
int gl_next_combination(gl_gen_combination_t* gen, int* digits_out);
// The same, skipping vectors whose digits are not non-decreasing
// (respectively non-increasing) from digit 0 on.
int gl_next_nondecreasing_combination(gl_gen_combination_t* gen, int* digits_out);
int gl_next_nonincreasing_combination(gl_gen_combination_t* gen, int* digits_out);
void gl_free_gen_combination(gl_gen_combination_t* gen);

// Integer partitions into two or more parts as non-increasing vectors of n
// entries padded with zeros, fewest parts first, larger leading parts first.
struct gl_gen_partition_t {
    int* parts;
    int count; // parts in use
    int sum;   // the total of the current partition
    int n;     // the target
};
gl_gen_partition_t* gl_init_gen_partition(int n);
// The partitions of n.
int gl_next_partition(gl_gen_partition_t* gen, int* parts_out, int* count_out);
// The partitions of every total from 2 to n, smaller totals first.
int gl_next_partition_less_than(gl_gen_partition_t* gen, int* parts_out, int* count_out);
void gl_free_gen_partition(gl_gen_partition_t* gen);

/* ------------------------------------------------------------------------ */
/* Parse records and conversion to BLIF                                      */
/* ------------------------------------------------------------------------ */

// A function: the output name and the expression tree.
struct gl_function_t {
    char* name;
    gl_node_t* tree;
};

// A PIN statement (or a CONTROL statement, whose phase is "UNKNOWN"); "*"
// names every input.
struct gl_pin_t {
    char* name;
    char* phase;
    double input_load;
    double max_load;
    double rise_block_delay;
    double rise_fanout_delay;
    double fall_block_delay;
    double fall_fanout_delay;
    gl_pin_t* next;
};

// A SEQ statement: the latch input and output names and the kind text ("re",
// "fe", "ah", "al" or "as").
struct gl_seq_t {
    char* input;
    char* output;
    char* kind;
};

// A CONSTRAINT statement; "*" names every input.
struct gl_constraint_t {
    char* name;
    double setup;
    double hold;
    gl_constraint_t* next;
};

// Release of the records with everything they own (whole lists).
void gl_free_function(gl_function_t* function);
void gl_free_pins(gl_pin_t* pins);
void gl_free_seq(gl_seq_t* seq);
void gl_free_constraints(gl_constraint_t* constraints);

// The stream the converters write to.
extern FILE* gl_out_file;

// Write the models of one gate or latch on gl_out_file and release every
// record handed to them (the name too), whatever the outcome: 1, or 0 after
// a message through read_error.
int gl_convert_gate_to_blif(char* name, double area, gl_function_t* function, gl_pin_t* pins,
                            int use_nor);
int gl_convert_latch_to_blif(char* name, double area, gl_function_t* function, gl_pin_t* pins,
                             int use_nor, gl_seq_t* seq, gl_pin_t* control,
                             gl_constraint_t* constraints);

// The BLIF body of one named form: inputs, outputs (gates only) and tables.
void gl_write_blif(FILE* file, gl_node_t* form, int use_nor, const gl_seq_t* seq);
void gl_write_blif_tables(FILE* file, const gl_node_t* node, int use_nor);

/* ------------------------------------------------------------------------ */
/* Reading gate-library text                                                 */
/* ------------------------------------------------------------------------ */

// Reads a whole library from the stream (not closed), messages naming
// file_name, and converts each gate and latch onto out as soon as it is
// read: 1, or 0 with the message in the error buffer.
int genlib_parse_library(FILE* file, const char* file_name, FILE* out, int use_nor);
// The same for the file of that path, onto standard output; 0 after perror
// when it cannot be opened.
int gl_convert_genlib_to_blif(const char* path, int use_nor);
// Parses one equation such as "f=!a;": 1 with the new tree and a new copy of
// the output name, else 0 with the message (no position) in the error buffer.
int gl_convert_expression_to_tree(const char* text, gl_node_t** tree_out, char** name_out);
