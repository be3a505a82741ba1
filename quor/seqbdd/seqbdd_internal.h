// Helpers shared inside the seqbdd package: the candidate step of the set
// order search.
#pragma once

#include <vector>

#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

// One candidate of a search step: the set, the lower bound on the cost of
// the orders that continue with it, and the number of elements it adds.
struct set_candidate_t {
    int index;
    int estimate;
    int n_new;
};

// The candidates for the next place after the sets of `chosen` (a set over
// set indices): below depth 1 the one greedy choice; otherwise every set no
// other unchosen set dominates (bringing in a proper subset of its new
// elements, or the same ones at a lower index), by number of new elements
// (then by index) with their estimates when there are two or more.
std::vector<set_candidate_t> set_order_candidates(set_info_t* info, var_set_t* chosen, int depth);

// How one incremental and-smooth reports and ends: the variable count of
// the manager, the verbosity, whether the size report closes with "]\n"
// and the merge report with a newline.
struct incr_and_smooth_settings_t {
    int num_vars;
    int verbose;
    bool closing_bracket;
};

// The core of bdd_incr_and_smooth with the settings given (see there).
bdd_t* incr_and_smooth(bdd_manager_t* manager, array_t* fns, bdd_t* care, array_t* keep,
                       const incr_and_smooth_settings_t& settings);

// A zeroed method record of the kind.
range_data_t* range_data_new(int kind);
// Starts the manager over the variables of the options' PI ordering and
// builds the initial states; false when the engine gave up.
bool range_data_start(range_data_t* data, verif_options_t* options);
// The BDD of a node over the PI ordering (owned by the node); null when the
// engine gave up.
bdd_t* range_node_bdd(range_data_t* data, node_t* node, st_table_t* ordering);
// The BDDs of the nodes (owned by them) in a new array; null when the
// engine gave up.
array_t* range_node_bdds(range_data_t* data, array_t* nodes, st_table_t* ordering);
// input_vars, state_vars, next_vars, and count_vars as state_vars.
void range_data_state_variables(range_data_t* data, verif_options_t* options);
// Releases the variable arrays, the arrays of node BDDs, the BDDs at the
// nodes (by ending the manager) and the record. Null does nothing.
void range_data_release(range_data_t* data);
// The summed sizes of the BDDs of an array (0 for null).
int range_array_size(array_t* bdds);

// After a failed product traversal: replays it to the failing step, walks
// back one state and input per step and writes the input vectors (standard
// output, or the -s file). false when the engine gave up.
bool seq_verify_error_trace(range_data_t* data, verif_options_t* options);

// One state and one input picked from the first cube of `bad`: the
// minterm over the state and input variables (a don't care taken as 0),
// then that minterm without the inputs and without the state variables. A
// cube value other than 0, 1, 2 is fatal (with `source` as the file).
// false when the engine gave up or bad is empty.
bool pick_state_and_input(bdd_t* bad, array_t* state_vars, array_t* input_vars, const char* source,
                          bdd_t** state, bdd_t** input);

// The bull method's range computation: the set of value vectors that the
// functions take, written over vars (a don't care where care holds; care
// null in verification). Consumes fns, vars and care; null when the engine
// gave up. cache: the process-wide range cache.
struct bull_cache_t;
bdd_t* bull_cofactor(array_t* fns, array_t* vars, bdd_manager_t* manager, bdd_t* care,
                     bull_cache_t* cache, st_table_t* table, verif_options_t* options);
bull_cache_t* bull_cache_new();
// Releases every entry (functions, variables, range) and the cache.
void bull_cache_free(bull_cache_t* cache);
// The number of ranges in the cache.
int bull_cache_size(bull_cache_t* cache);
// The groups of functions with connected supports (indices into fns, each
// group in array order, groups by their first function).
std::vector<std::vector<int>> disjoint_support_functions(array_t* fns);
// The range of two functions over their variables yf and yg.
bdd_t* range_2_compute(bdd_t* f, bdd_t* g, bdd_t* yf, bdd_t* yg);

// A decimal number from 0 to bound (negatives compare as large); false
// outside.
bool bounded_number(const char* text, unsigned long bound, int* value);

// A null or empty network: the interpreter always holds a network, so an
// empty one stands for none.
bool no_current_network(network_t* network);

// The time limit of one command: armed for a positive number of seconds,
// cancelled when the command returns.
class command_time_limit_t {
  public:
    explicit command_time_limit_t(int seconds) : seconds_(seconds) {
        if (seconds_ > 0)
            util_time_limit_start((unsigned int)seconds_);
    }
    ~command_time_limit_t() {
        if (seconds_ > 0)
            util_time_limit_stop();
    }
    // The message of an expired limit on quorout; true when it expired.
    bool report_expiry() const {
        if (seconds_ <= 0 || !util_time_limit_expired())
            return false;
        fprintf(quorout, "timeout occurred after %d seconds\n", seconds_);
        return true;
    }

  private:
    int seconds_;
};

// The network the file names, read with read_blif; null when the read
// failed (the reader has reported why). The option globals survive.
network_t* read_second_network(const char* file_name);

// A latch of another network whose input `po` was copied into target as c
// (copy fields set): c, or a buffer of c when c is an input, drives a new
// output under po's name made unique, which then passes to the driver; a
// new latch with po's latch's initial value joins the output to the copy
// of that latch's output.
void prl_add_copied_latch(network_t* target, node_t* po, node_t* c);
// One step of a Prl traversal: the image (taken over) joins the reached
// set, with "add %2.0f states to %2.0f states\n" at verbose > 0. 1 when it
// adds nothing (the image is freed, the frontier left alone), else 0 with
// *frontier the new states and *reached the larger set; -1 when the engine
// gave up (the image is freed, *frontier and *reached are left alone).
int prl_add_image(bdd_t* image, bdd_t** reached, bdd_t** frontier, prl_seq_info_t* info,
                  prl_options_t* options);
