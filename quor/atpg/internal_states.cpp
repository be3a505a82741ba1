// Internal start states of short tests: the state each test leaves the good
// machine in, recorded with the tests that end in it as a start state of
// later tests (good machine and product machine), and a stored test used as
// the prefix of a new one taken off its state's list.
#include "atpg/atpg_internal.h"
#include "util/util.h"

namespace {

// The test under the key of its final state (left in pair_state_hi): a new
// state gets a new list, a known one with tests gets the test in front, and
// one with an empty list (the reset state) stays as it is. True for a new
// state.
bool record_final_state(seq_info_t* seq, sequence_t* test, atpg_sim_sat_info_t* sim) {
    fault_simulate_to_get_final_state(sim, test, seq);
    char* key = convert_values_to_key(seq->pair_state_hi);
    char* stored;
    if (!st_lookup(seq->internal_state_table, key, &stored)) {
        lsList_t* tests = lsCreate();
        lsNewBegin(tests, (lsGeneric)test, nullptr);
        st_insert(seq->internal_state_table, key, (char*)tests);
        return true;
    }
    FREE(key);
    lsList_t* tests = (lsList_t*)stored;
    if (lsLength(tests) > 0)
        lsNewBegin(tests, (lsGeneric)test, nullptr);
    return false;
}

// *set := *set OR state; the state is released.
void add_to_set(bdd_t** set, bdd_t* state) {
    if (!state)
        return;
    bdd_t* both = *set ? bdd_or(*set, state, 1, 1) : bdd_dup(state);
    bdd_free(state);
    if (!both)
        return;
    if (*set)
        bdd_free(*set);
    *set = both;
}

} // namespace

void update_product_start_states(int n_latch, seq_info_t* seq, sequence_t* test,
                                 atpg_sim_sat_info_t* sim) {
    (void)n_latch;
    if (record_final_state(seq, test, sim))
        add_to_set(&seq->product_start_states,
                   convert_states_to_product_bdd(seq, seq->pair_state_hi, seq->pair_state_hi));
}

void record_internal_state(seq_info_t* seq, sequence_t* test, atpg_sim_sat_info_t* sim) {
    if (record_final_state(seq, test, sim))
        add_to_set(&seq->internal_states, convert_state_to_bdd(seq, seq->pair_state_hi));
}

sequence_t* stored_prefix(seq_info_t* seq, const char* key) {
    char* stored;
    if (!st_lookup(seq->internal_state_table, key, &stored))
        return nullptr;
    lsList_t* tests = (lsList_t*)stored;
    return tests->first ? (sequence_t*)tests->first->data : nullptr;
}

void consume_prefix(atpg_info_t* info, seq_info_t* seq, const char* key, bdd_t** set,
                    bdd_t* state) {
    /* off its state's list; a state left without tests is no start state */
    char* stored_key = (char*)key;
    char* stored;
    if (!st_delete(seq->internal_state_table, &stored_key, &stored))
        return;
    lsList_t* tests = (lsList_t*)stored;
    sequence_t* prefix;
    lsDelBegin(tests, (lsGeneric*)&prefix);
    if (lsLength(tests) > 0) {
        st_insert(seq->internal_state_table, stored_key, (char*)tests);
    } else {
        FREE(stored_key);
        lsDestroy(tests, nullptr);
        bdd_t* rest = bdd_and(*set, state, 1, 0);
        if (rest) {
            bdd_free(*set);
            *set = rest;
        }
    }

    /* out of the test set; the new test holds its vectors */
    atpg_tests_remove(info, prefix);
    atpg_free_sequence(prefix);
}
