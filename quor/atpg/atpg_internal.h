// Records of a test-generation run shared by the files of the atpg package:
// options, the run record and its counters, test sequences, fault patterns,
// the per-node records of the clause writer, the word-parallel simulation
// table, faults and the sequential record; and the operations on them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "array/array.h"
#include "atpg/sat_internal.h"
#include "cuPort/cuPort.h"
#include "list/list.h"
#include "network/network.h"
#include "node/node.h"
#include "seqbdd/seqbdd.h"
#include "st/st.h"

/* ------------------------------------------------------------------------ */
/* Options, run record and counters                                          */
/* ------------------------------------------------------------------------ */

struct atpg_options_t {
    int quick;              // -q: SAT check alone (red_removal)
    int reverse_fault_sim;  // cleared by -F
    int use_internal_states; // short_tests: justify from internal states
    int all_by_pmt;          // short_tests -V
    int n_sim_sequences;     // -n: tests per word-parallel fault simulation
    int deterministic_prop;  // cleared by -D
    int random_prop;         // cleared by -R
    int rtg_depth;           // -d; -1: the depth of the state traversal
    int prop_length;         // -y
    int n_random_prop;       // -z
    int fault_sim;           // cleared by -f
    int fast_sat;            // -h
    int rtg;                 // cleared by -r
    int use_product_machines; // cleared by -p and -q
    int tech_decomp;          // -t
    int timeout;              // -T seconds, 0: none
    int verbosity;            // -v
    int print_sequences;      // 1 when a pattern file is named
    char* real_filename;      // owned
    FILE* fp;                 // stream of the test patterns
    int force_comb;           // -c: red_removal works combinationally
};

struct atpg_stats_t {
    int n_faults;
    int stg_depth;
    int n_rtg_tested;
    int n_sat_redundant;
    int n_verified_redundant;
    int n_random_prop_ok;
    int n_ff_prop_not_test;
    int n_ff_prop_test;
    int n_reused_just;
    int n_reused_prop;
    int n_random_prop_runs;
    int n_deterministic_prop;
    int n_untested_main;
    int n_verifications;
    int n_vectors;
    int n_tests;
};
extern const atpg_stats_t INIT_STATS;

// Processor milliseconds per phase.
struct atpg_time_info_t {
    int setup_time;
    int traversal_time;
    int rtg_time;
    int clause_time;
    int sat_time;
    int just_time;
    int ff_prop_time;
    int random_prop_time;
    int fault_sim_time;
    int pmt_time;
    int reverse_sim_time;
    int total_time;
};
extern const atpg_time_info_t INIT_TIME_INFO;

// One test: input vectors (one word per real primary input, 0 or all ones)
// per time frame.
struct sequence_t {
    array_t* vectors; // of unsigned* vectors, owned
    int used;         // faults the test is known to detect
    int index;        // the test's number in its run
};

struct atpg_info_t {
    int seq;
    atpg_options_t* atpg_opt;
    atpg_time_info_t* time_info;
    atpg_stats_t* statistics;
    lsList_t* faults;
    lsList_t* tested_faults;
    lsList_t* redundant_faults;
    lsList_t* untested_faults;
    lsList_t* final_untested;
    st_table_t* tests;               // sequence_t* keys (see atpg_tests_*)
    st_table_t* redund_table;        // fault_pattern_t* keys, owned
    st_table_t* control_node_table;  // nodes feeding latch controls
    int n_pi, n_po;
    int n_real_pi, n_real_po;
    int n_latch;
    network_t* network;
    int tests_added; // insertion count of `tests`, which keeps the order
};

// The test set keeps its insertion order: every walk over it (the pattern
// file, reverse fault simulation, re-simulation of old tests) is
// reproducible.
void atpg_tests_add(atpg_info_t* info, sequence_t* test);
void atpg_tests_remove(atpg_info_t* info, sequence_t* test);
// The tests in insertion order, as a new array of sequence_t*.
array_t* atpg_tests_in_order(atpg_info_t* info);

// The line and value of a fault, as a table key. Keys are compared and
// hashed by the node ids they carry, which are never reused, so the
// pattern of a deleted node never matches a node made later (and its
// nodes are never read again).
struct fault_pattern_t {
    node_t* node;
    node_t* fanin; // null for a fault on the node's output
    int value;     // 1 for stuck-at 1, else 0
    int node_id;
    int fanin_id;  // -1 for a fault on the node's output
};
fault_pattern_t fault_pattern_of(node_t* node, node_t* fanin, int value);
int st_fphash(const char* key, int modulus);
int st_fpcmp(const char* a, const char* b);
// A new heap copy of the pattern of a fault's line and value.
fault_pattern_t* new_fault_pattern(node_t* node, node_t* fanin, int value);

/* ------------------------------------------------------------------------ */
/* Faults                                                                    */
/* ------------------------------------------------------------------------ */

enum { FAULT_REDUNDANT = 0, FAULT_ABORTED = 1, FAULT_TESTED = 2, FAULT_UNTESTED = 3 };

struct fault_t {
    node_t* node;
    node_t* fanin;   // null for a fault on the node's output
    int fanin_index; // -1 for an output fault
    int is_covered;
    int value;
    int status;
    int pmt_redundant;
    sequence_t* sequence;
    int detect_bit;
    unsigned* state_words; // one per latch: faulty states, one pattern per bit
};

fault_t* new_fault(node_t* node, node_t* fanin, int value, atpg_info_t* info);
void free_fault(fault_t* fault);
void atpg_gen_faults(atpg_info_t* info);
void atpg_node_faults(lsList_t* list, node_t* node, atpg_info_t* info);
void atpg_gen_node_faults(atpg_info_t* info, array_t* nodes);

/* ------------------------------------------------------------------------ */
/* Node records of the clause writer                                         */
/* ------------------------------------------------------------------------ */

struct atpg_node_info_t {
    int good_var, faulty_var, diff_var, current_var; // -1: none
    int* fanin_order;      // fanin positions by the fanins' depth-first order
    node_t** fanout_order; // fanout nodes by depth-first order
    int num_fanin, num_fanout;
    int order; // position in the depth-first order
    int visited;
    int function; // node_function_t, taken at set-up
    void* block;  // the block of the set-up, holding the record and its orders
};

inline atpg_node_info_t* atpg_node_info(node_t* node) { return (atpg_node_info_t*)node->atpg_slot; }

/* ------------------------------------------------------------------------ */
/* Word-parallel simulation and SAT record                                   */
/* ------------------------------------------------------------------------ */

struct atpg_sim_node_t;
typedef void (*atpg_eval_fn_t)(atpg_sim_node_t* entry);

struct atpg_sim_node_t {
    node_t* node;
    int num_fanout;
    int* fanout_index; // entry positions of the fanouts, ascending
    int index;
    int function; // node_function_t
    unsigned value;
    unsigned* fanin_or_mask;
    unsigned* fanin_and_mask;
    unsigned or_mask;
    unsigned and_mask;
    atpg_eval_fn_t eval;
    int num_fanin;
    unsigned** fanin_value;
    int num_cubes;
    int* cube_codes;     // cube c, fanin j at c * num_fanin + j: 0, 1 or 2
    unsigned* literals[3]; // complemented, true masked fanin values; all ones
    int mark;
};

// A problem variable: the good literal of an input node.
struct atpg_sat_var_t {
    int literal;
    node_t* node;
};

struct atpg_sim_sat_info_t {
    int n_nodes;
    int n_pi, n_po;
    int n_real_pi, n_real_po;
    int n_latch;
    network_t* network;
    sat_t* sat;
    array_t* sat_vars; // atpg_sat_var_t
    atpg_sim_node_t* sim_nodes;
    char* entry_arrays; // the block holding the arrays of every entry
    st_table_t* index_table; // latch ends, real inputs and outputs -> position
    int* pi_index;
    int* po_index;
    unsigned* reset_state;
    array_t* word_vectors; // unsigned* per time frame
    array_t* prop_vectors; // unsigned* per frame of random propagation
    unsigned* real_po_faulty;
    unsigned* real_po_good;
    unsigned* state_good;
    unsigned* state_faulty;
    unsigned* out_good;
    unsigned* out_faulty;
    int* detected_bits;
    sequence_t** pending_tests;
    fault_t** pending_faults;
    int* event_list;
    int* tfo_list;
};

// The entry position kept in a node's simulation slot.
inline int atpg_sim_index(node_t* node) { return (int)(intptr_t)node->sim_slot; }

// The options of atpg and red_removal before their command line.
void set_atpg_option_defaults(atpg_options_t* opt);
int set_atpg_options(atpg_info_t* info, int argc, char** argv);
// The options atpg and short_tests read alike (D f F h t T v) from the
// letter `c` and util_optarg; false for another letter or a value out of
// range.
bool atpg_shared_option(atpg_options_t* opt, int c);
// The operands after the options: none, or the file of the test patterns
// (opened, print_sequences set); 0 for two or more, or when it cannot be
// opened.
int atpg_open_pattern_operand(atpg_options_t* opt, int argc, char** argv);
atpg_info_t* atpg_info_init(network_t* network);
atpg_sim_sat_info_t* atpg_sim_sat_info_init(network_t* network, atpg_info_t* info);
void atpg_sim_setup(atpg_sim_sat_info_t* sim);
void atpg_comb_sim_setup(atpg_sim_sat_info_t* sim);
void atpg_exdc_sim_link(atpg_sim_sat_info_t* exdc_sim, atpg_sim_sat_info_t* sim);
void atpg_add_pi_and_po(network_t* exdc_network, atpg_info_t* info);
// Checks that every input and output of the don't-care network has a
// namesake among the network's; 0 after a note when one has none (the run
// goes on without don't cares), else 1 after the missing inputs and outputs
// were added.
int atpg_exdc_prepare(network_t* dc_network, atpg_info_t* info);
void atpg_sat_node_info_setup(network_t* network);
// Releases the node records of a network and clears their slots.
void atpg_free_node_info(network_t* network);
// A fanin and its position, as sorted by fanin_dfs_sort.
struct atpg_fanin_pair_t {
    node_t* node;
    int position;
};
// qsort order of entries whose first word is a node: by the nodes' order.
int order_cmp(const void* a, const void* b);
int* fanin_dfs_sort(node_t* node, atpg_fanin_pair_t* scratch);
node_t** sat_fanout_dfs_sort(node_t* node);
void atpg_sim_unsetup(atpg_sim_sat_info_t* sim);
void atpg_comb_sim_unsetup(atpg_sim_sat_info_t* sim);
void atpg_sim_free(atpg_sim_sat_info_t* sim);

void atpg_eval_sim_pi(atpg_sim_node_t* entry);
// A constant from its function, so that a fault injected into it is gone
// once the masks are reset (the input form would keep the stuck value).
void atpg_eval_sim_constant(atpg_sim_node_t* entry);
void atpg_eval_sim_po(atpg_sim_node_t* entry);
void atpg_eval_sim_node(atpg_sim_node_t* entry);

void atpg_free_info(atpg_info_t* info);
void atpg_sat_init(atpg_sim_sat_info_t* sim);
void atpg_sat_free(atpg_sim_sat_info_t* sim);

/* ------------------------------------------------------------------------ */
/* Sequential record                                                         */
/* ------------------------------------------------------------------------ */

struct seq_info_t {
    int product_ready;
    verif_options_t* good_options;
    verif_options_t* product_options;
    range_data_t* good_range;
    range_data_t* product_range;
    network_t* good_network;
    network_t* product_network;
    bdd_t* internal_states;
    bdd_t* product_start_states;
    bdd_t* trace_start;
    array_t* latch_var_index;
    array_t* product_latch_var_index;
    array_t* saved_product_outputs;
    array_t* saved_product_transitions;
    array_t* good_rings;
    array_t* product_rings;
    st_table_t* internal_state_table;
    st_table_t* just_table;
    st_table_t* prop_table;
    array_t* just_frames;
    array_t* trace_frames;
    array_t* prop_frames;
    array_t* good_pi_vars;
    st_table_t* good_var_table;
    array_t* good_pi_var_bdds;
    array_t* product_pi_vars;
    st_table_t* product_var_table;
    array_t* product_pi_var_bdds;
    bdd_t* justified_states;
    array_t* pair_state_hi;
    array_t* pair_state_lo;
    network_t* reachable_network;
    // Each node of the network under test (outputs aside) -> its copy in
    // the product network's ":0" half, where faults are injected.
    st_table_t* product_copy;
    // The nodes of that half (the copies above), for membership.
    st_table_t* product_half;
};

/* ------------------------------------------------------------------------ */
/* SAT clauses of a fault                                                    */
/* ------------------------------------------------------------------------ */

int atpg_network_fault_clauses(atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                               seq_info_t* seq_info, fault_t* fault);
void atpg_node_clause(node_t* node, sat_t* sat);
void atpg_sat_clause_begin();
void atpg_sat_clause_end();
// States a = (l1 or ... or lk).
void add_sum(sat_t* sat, int* literals, int k, int a);

// Test hook: the capacities of the clause buffers (cube literals, sum
// literals).
void atpg_clause_buffer_sizes(int* cube_capacity, int* sum_capacity);

/* ------------------------------------------------------------------------ */
/* Sequences, word vectors, printing and the pattern file                    */
/* ------------------------------------------------------------------------ */

// A vector of `width` words, each `value`.
unsigned* atpg_new_vector(int width, unsigned value);
// A test with room for `frames` vectors, used 0, index 0.
sequence_t* atpg_new_sequence(int frames);
// Releases the vectors, the array and the record.
void atpg_free_sequence(sequence_t* sequence);

void concat_lists(lsList_t* first, lsList_t* second);
void reset_word_vectors(atpg_sim_sat_info_t* sim);
void lengthen_word_vectors(atpg_sim_sat_info_t* sim, int count, int width);
void fillin_word_vectors(atpg_sim_sat_info_t* sim, int frames, int width);
sequence_t* derive_test_sequence(atpg_sim_sat_info_t* sim, seq_info_t* seq_info, int n_just,
                                 int n_prop, int width, int bit);
void create_just_sequence(seq_info_t* seq_info, int n_old, array_t* prefix, int width);
void atpg_derive_excitation_vector(atpg_sim_sat_info_t* sim, int n_vars, unsigned* vector);

void atpg_print_fault(FILE* fp, fault_t* fault);
void atpg_print_vectors(FILE* fp, array_t* vectors, int width);
void atpg_print_some_vectors(FILE* fp, array_t* vectors, int width, int count);
void atpg_print_results(atpg_info_t* info, seq_info_t* seq_info);
void print_and_destroy_sequences(atpg_info_t* info);
// Releases every test of the test set (the table stays).
void atpg_free_tests(atpg_info_t* info);
// Closes the pattern stream unless it is quorout or standard output, and
// forgets its name.
void atpg_close_pattern_file(atpg_options_t* opt);

/* ------------------------------------------------------------------------ */
/* Test generation and the commands                                          */
/* ------------------------------------------------------------------------ */

// The SAT verdict on the fault sets its status (0 redundant, 1 aborted, 2
// tested); a test is returned with status 2. `bit` is the pattern bit the
// test takes in the word vectors.
sequence_t* generate_test(fault_t* fault, atpg_info_t* info, atpg_sim_sat_info_t* sim,
                          seq_info_t* seq_info, atpg_sim_sat_info_t* exdc_sim, int bit);
// Test hook: when set and true for a fault, the solver's verdict on it is
// "aborted".
extern int (*atpg_abort_hook)(fault_t* fault);

// Releases a simulation record with its table, buffers and SAT part.
void atpg_release_sim(atpg_sim_sat_info_t* sim);

// The records of one command run, released together on every way out.
struct atpg_run_t {
    atpg_info_t* info = nullptr;
    atpg_sim_sat_info_t* sim = nullptr;
    atpg_sim_sat_info_t* exdc = nullptr;
    seq_info_t* seq = nullptr;
    int verbosity = 0;
    int start_time = 0; // CPU time at the command's start
    int depth = 0;      // of the reachable states; 0 when combinational
    int count = 0;      // tests made so far

    bool verbose() const { return verbosity > 0; }
    bool timed_out() const;
    // Everything before the generator: the run record with the options
    // read by `parse`, the records, the fault list, the machines, the
    // reachable states and the random tests. False when the command ends
    // there with status 1: after a usage error (usage printed, record
    // released) or a time-out.
    bool begin(network_t* network, int (*parse)(atpg_info_t*, int, char**), void (*usage)(),
               int argc, char** argv);
    // On a time-out the fault goes back to the head of `faults` and the
    // test, if any, is released; true then.
    bool put_back_if_timed_out(lsList_t* faults, fault_t* fault, sequence_t* test = nullptr);
    // Reverse fault simulation, the pattern file, the results and the
    // release; 0, or the time-out's 1.
    int finish();
    void release();
    // The end of a run whose time ran out: everything released, the
    // pattern file left as opened, the message; status 1.
    int time_out();
};
// The simulation and SAT records of the network and the fault list (the
// sequential record too for a latched network), and the don't-care
// network's records when a combinational network has a usable one.
void atpg_run_set_up_records(atpg_run_t& run, network_t* network);
// The good and product machines and the reset state; false when the BDD
// engine gave up.
bool atpg_run_set_up_machines(atpg_run_t& run, network_t* network);
// The reachable states in rings and as a network with its node records;
// the depth, or -1 when the BDD engine gave up.
int atpg_run_traverse_states(atpg_run_t& run);
// A new test: numbered, its fault among the tested faults, in the test set.
void atpg_run_record_tested(atpg_run_t& run, fault_t* fault, sequence_t* test);
// A fault left untested (or aborted by the solver) to the end of `faults`.
void atpg_run_record_untested(atpg_run_t& run, fault_t* fault, lsList_t* faults);
// A redundant fault to its list, and its pattern to the redundant table
// when reverse fault simulation follows.
void atpg_run_record_redundant(atpg_run_t& run, fault_t* fault);

int com_atpg(network_t** network, int argc, char** argv);
int com_short_tests(network_t** network, int argc, char** argv);

/* ------------------------------------------------------------------------ */
/* Fault simulation                                                          */
/* ------------------------------------------------------------------------ */

// Appends to tfo_list, from position `count`, the unmarked transitive
// fanout of an entry, each after all of its fanouts, marking them; the new
// count.
int get_tfo(atpg_sim_sat_info_t* sim, int index, int count);
// Re-evaluates the events (entry positions) and their transitive fanouts
// in topological order.
// Returns how many entries were evaluated; they are the first ones of
// tfo_list.
int atpg_reevaluate_events(atpg_sim_sat_info_t* sim, const int* events, int n_events);
void atpg_network_simulate(atpg_sim_sat_info_t* sim, const unsigned* inputs, unsigned* state,
                           unsigned* outputs);
void atpg_sf_set_sim_masks(atpg_sim_sat_info_t* sim, fault_t* fault);
void atpg_sf_reset_sim_masks(atpg_sim_sat_info_t* sim, fault_t* fault);
void atpg_set_sim_masks(atpg_sim_sat_info_t* sim);
void atpg_reset_sim_masks(atpg_sim_sat_info_t* sim);
lsList_t* atpg_seq_single_fault_simulate(atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                                         array_t* vectors, lsList_t* faults,
                                         sequence_t** pending, int n_pending);
void fault_simulate(atpg_info_t* info, atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                    int n);
int atpg_verify_test(atpg_sim_sat_info_t* sim, fault_t* fault, sequence_t* sequence);
lsList_t* seq_single_sequence_simulate(atpg_sim_sat_info_t* sim, sequence_t* sequence,
                                       lsList_t* faults);
void fault_simulate_to_get_final_state(atpg_sim_sat_info_t* sim, sequence_t* sequence,
                                       seq_info_t* seq_info);
int extract_sequences(atpg_sim_sat_info_t* sim, array_t* tests, int first, int end,
                      int min_frames, int n_words);
void atpg_simulate_old_sequences(atpg_info_t* info, atpg_sim_sat_info_t* sim,
                                 atpg_sim_sat_info_t* exdc_sim, st_table_t* patterns,
                                 lsList_t* more_faults);
// The combinational forms: the test of a satisfiable fault problem (also
// written into bit `bit` of word vector 0), single faults against the 32
// patterns of the first word vector, and the re-check of an old test set.
sequence_t* derive_comb_test(atpg_sim_sat_info_t* sim, int n_vars, int bit);
lsList_t* atpg_comb_single_fault_simulate(atpg_sim_sat_info_t* sim,
                                          atpg_sim_sat_info_t* exdc_sim, array_t* vectors,
                                          lsList_t* faults);
void atpg_comb_simulate_old_sequences(atpg_info_t* info, atpg_sim_sat_info_t* sim,
                                      atpg_sim_sat_info_t* exdc_sim, st_table_t* patterns,
                                      lsList_t* more_faults);
// A pattern-parallel simulator of faults against word vectors (without test
// lengths), returning the detected faults.
typedef lsList_t* (*atpg_pattern_sim_fn_t)(atpg_sim_sat_info_t* sim,
                                           atpg_sim_sat_info_t* exdc_sim, array_t* vectors,
                                           lsList_t* faults);
lsList_t* atpg_pattern_simulate(atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                                array_t* vectors, lsList_t* faults);
// Every test of the test set, 32 at a time (all frames, or the first one
// alone), against `faults` with `simulate` and against `more_faults` with
// the sequential simulator; the detected faults are released.
void atpg_resimulate_test_set(atpg_info_t* info, atpg_sim_sat_info_t* sim,
                              atpg_sim_sat_info_t* exdc_sim, lsList_t* more_faults,
                              atpg_pattern_sim_fn_t simulate, int one_frame);
// The fault at bit 0 alone from the reset state over the first `frames`
// vectors; with `stop_at_effect`, the frame count at which the fault is
// detected (is_covered set) or its effect reaches the state (both states
// recorded), else -1; without, the final states are recorded (-1).
int atpg_simulate_with_fault(atpg_sim_sat_info_t* sim, fault_t* fault, array_t* vectors,
                             int frames, seq_info_t* seq_info, bool stop_at_effect);

/* ------------------------------------------------------------------------ */
/* Random tests, random propagation, reverse fault simulation                */
/* ------------------------------------------------------------------------ */

lsList_t* atpg_random_cover(atpg_info_t* info, atpg_sim_sat_info_t* sim,
                            atpg_sim_sat_info_t* exdc_sim, int make_tests, int* counter);
// The stop rule of random test generation: false after the second
// consecutive pass of fewer than 10 detections (`low_yield` carries the
// mark between passes).
bool rtg_goes_on(int detected, int* low_yield);
void extract_test_sequences(atpg_info_t* info, atpg_sim_sat_info_t* sim, lsList_t* covered,
                            array_t* vectors, int* counter, int n_words);
int random_propagate(fault_t* fault, atpg_info_t* info, atpg_sim_sat_info_t* sim,
                     seq_info_t* seq_info);
int get_min_just_sequence(atpg_sim_sat_info_t* sim, fault_t* fault, seq_info_t* seq_info);
void simulate_entire_sequence(atpg_sim_sat_info_t* sim, fault_t* fault, seq_info_t* seq_info,
                              array_t* vectors);
void record_different_states(array_t* good, array_t* faulty, const unsigned* state, int n);
int reverse_fault_simulate(atpg_info_t* info, atpg_sim_sat_info_t* sim);
int seq_index_cmp(const void* a, const void* b);
// A random 32-bit word from two draws of the project's generator.
unsigned atpg_random_word();

/* ------------------------------------------------------------------------ */
/* Sequential test generation                                                */
/* ------------------------------------------------------------------------ */

// State keys are exact: the latch values in latch order ('0' or '1', an
// undetermined latch as '0'); a state pair's key is "lo|hi". Each is a new
// string; the tables own the keys they hold.
char* convert_bdd_to_key(seq_info_t* seq, bdd_t* f);
char* convert_product_bdd_to_key(atpg_info_t* info, seq_info_t* seq, bdd_t* f);
// The key of the state given by latch values (latch order).
char* convert_values_to_key(array_t* values);
char* derive_prop_key(seq_info_t* seq);
char* derive_inverted_prop_key(seq_info_t* seq);
// State sets from latch values (0, 1, 2 undetermined; others are fatal).
bdd_t* convert_state_to_bdd(seq_info_t* seq, array_t* values);
bdd_t* convert_states_to_product_bdd(seq_info_t* seq, array_t* first, array_t* second);
bdd_t* seq_derive_excitation_states(atpg_sim_sat_info_t* sim_sat, seq_info_t* seq, int n);
bdd_t* seq_get_one_minterm(bdd_manager_t* manager, bdd_t* f, st_table_t* var_table);
// The minterm of a cube (literals by variable id) over the variables of
// the table, undetermined ones as 0.
bdd_t* seq_minterm_of_cube(bdd_manager_t* manager, array_t* cube, st_table_t* var_table);
// reached := set OR reached; set := cofactor(set, NOT old reached); 0 when
// the engine gave up (nothing changed then).
int use_cofactored_set(bdd_t** set, bdd_t** reached, bdd_t* (*cofactor)(bdd_t*, bdd_t*));
void free_bdds_in_array(array_t* bdds);
st_table_t* get_pi_to_var_table(bdd_manager_t* manager, output_info_t* output_info);
void bdd_add_varids_to_table(array_t* vars, st_table_t* table);
bdd_t* find_good_constraint(bdd_t* a, bdd_t* f, bdd_t* (*fn)(bdd_t*, bdd_t*));

// Set-up in the commands' order; each 0 when the BDD engine gave up.
int seq_setup(seq_info_t* seq, atpg_info_t* info);
int seq_product_setup(atpg_info_t* info, seq_info_t* seq, network_t* network);
void copy_orig_bdds(seq_info_t* seq);
void record_reset_state(seq_info_t* seq, atpg_info_t* info);
// 1 at the fixed point, 0 when the step limit ran out, -1 when the engine
// gave up.
int calculate_reachable_states(seq_info_t* seq);
// The candidates of ring i of the good machine: the start set for i = 0,
// else the image of ring i - 1 (null when the engine gave up).
bdd_t* seq_ring_step(seq_info_t* seq, bdd_t* start, int i);
network_t* convert_bdd_to_network(seq_info_t* seq, bdd_t* f);
// The product start states: the pairs (s, s) for every state s of the
// internal states, undetermined latches expanded; 0 when the BDD engine
// gave up.
int construct_product_start_states(seq_info_t* seq, int n);

seq_info_t* atpg_seq_info_init(atpg_info_t* info);
void atpg_setup_seq_info(atpg_info_t* info, seq_info_t* seq, int depth);
void atpg_product_setup_seq_info(seq_info_t* seq);
void seq_info_product_free(seq_info_t* seq);
void seq_info_free(atpg_info_t* info, seq_info_t* seq);

// Searches; a result of -2 means the BDD engine gave up (time limit).
void convert_trace_to_sequence(int n, array_t* bdd_frames, st_table_t* table, array_t* frames,
                               array_t* var_bdds, int length, const char* key);
int reverse_generate_Sj(atpg_info_t* info, seq_info_t* seq, int j, bdd_t* x);
int seq_state_justify(atpg_info_t* info, seq_info_t* seq, bdd_t* excitation);
// The same from the internal states, ring 0 included: the rings are
// recomputed from them over the entries of good_rings.
int internal_states_seq_state_justify(atpg_info_t* info, seq_info_t* seq, bdd_t* excitation);
int seq_reuse_just_sequence(int n_real_pi, int n_latch, seq_info_t* seq, bdd_t* x);
int seq_reuse_prop_sequence(int n_real_pi, seq_info_t* seq, const char* key);
int seq_fault_free_propagate(atpg_info_t* info, seq_info_t* seq);
int traverse_product_machine(atpg_info_t* info, seq_info_t* seq, bdd_t* start, int store);
int good_faulty_PMT(fault_t* fault, atpg_info_t* info, seq_info_t* seq);

// The sequential part of generate_test, after the solver excited the fault
// with the first n_vars variables.
sequence_t* generate_sequential_test(fault_t* fault, atpg_info_t* info, atpg_sim_sat_info_t* sim,
                                     seq_info_t* seq, int n_vars, int bit);
sequence_t* generate_test_using_verification(fault_t* fault, atpg_info_t* info,
                                             atpg_sim_sat_info_t* sim, seq_info_t* seq_info,
                                             int bit);
// Internal start states. The test is recorded under the state it leaves
// the good machine in; a new state joins the product start states as the
// pair (s, s), respectively the internal states.
void update_product_start_states(int n_latch, seq_info_t* seq, sequence_t* test,
                                 atpg_sim_sat_info_t* sim);
void record_internal_state(seq_info_t* seq, sequence_t* test, atpg_sim_sat_info_t* sim);
// The first test stored for a state key, or null.
sequence_t* stored_prefix(seq_info_t* seq, const char* key);
// The first test of the key's list, used as a prefix, leaves the list and
// the test set and is released; when the list empties the key goes and
// `state` leaves *set.
void consume_prefix(atpg_info_t* info, seq_info_t* seq, const char* key, bdd_t** set,
                    bdd_t* state);

// The depth and state counts of a sequential run's results block.
void atpg_print_sequential_results(seq_info_t* seq_info);
void atpg_print_bdd(bdd_t* bdd, const char* title);

/* ------------------------------------------------------------------------ */
/* Redundancy removal                                                        */
/* ------------------------------------------------------------------------ */

int com_redundancy_removal(network_t** network, int argc, char** argv);
// The fault's pattern remembered with its test, and as one to retry last.
void save_fault_pattern(st_table_t* old_tests, st_table_t* retry_last, fault_t* fault);
// The fault's line tied to its stuck value and the network swept; 1 when
// nothing could be removed (an input without fanout). rebuild becomes 1
// when the fault was proved redundant by product-machine traversal.
int remove_redundancy(network_t* network, atpg_sim_sat_info_t* sim, fault_t* fault,
                      int* rebuild);
// Test hook: the time limit expires as that pass of red_removal begins
// (-1: never).
void atpg_expire_at_pass(int pass);
