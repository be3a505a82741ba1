// Test generation for one fault: the SAT verdict on the fault's problem
// and, for a combinational network, the test read from the solution.
#include "atpg/atpg_internal.h"
#include "util/util.h"

int (*atpg_abort_hook)(fault_t* fault) = nullptr;

sequence_t* generate_test(fault_t* fault, atpg_info_t* info, atpg_sim_sat_info_t* sim,
                          seq_info_t* seq_info, atpg_sim_sat_info_t* exdc_sim, int bit) {
    atpg_options_t* opt = info->atpg_opt;
    atpg_time_info_t* times = info->time_info;

    /* the fault's problem */
    int start = util_cpu_time();
    sat_reset(sim->sat);
    int n_vars = atpg_network_fault_clauses(sim, exdc_sim, seq_info, fault);
    int now = util_cpu_time();
    times->clause_time += now - start;

    /* its verdict */
    start = now;
    int result = atpg_abort_hook && atpg_abort_hook(fault)
                     ? SAT_ABORTED
                     : sat_solve(sim->sat, opt->fast_sat, opt->verbosity);
    times->sat_time += util_cpu_time() - start;
    switch (result) {
    case SAT_UNSATISFIABLE:
        fault->status = FAULT_REDUNDANT;
        fault->pmt_redundant = 0;
        info->statistics->n_sat_redundant++;
        return nullptr;
    case SAT_ABORTED:
        fault->status = FAULT_ABORTED;
        return nullptr;
    case SAT_SATISFIABLE:
        break;
    default:
        fail("atpg/atpg_gen_test.c", 79, "bad result returned by SAT");
    }

    /* a combinational test is the solution's input vector, also packed
       into its bit of the word vectors for fault simulation */
    fault->is_covered = 1;
    sequence_t* test = atpg_new_sequence(1);
    unsigned* vector = atpg_new_vector(sim->n_real_pi, ~0u);
    atpg_derive_excitation_vector(sim, n_vars, vector);
    array_store_last(unsigned*, test->vectors, vector);
    if (array_length(sim->word_vectors) == 0)
        lengthen_word_vectors(sim, 1, sim->n_real_pi);
    unsigned* words = array_item(unsigned*, sim->word_vectors, 0);
    for (int w = 0; w < sim->n_real_pi; w++)
        words[w] = vector[w] ? words[w] | (1u << bit) : words[w] & ~(1u << bit);
    fault->status = FAULT_TESTED;
    return test;
}
