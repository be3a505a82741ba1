// Sequential test generation for one fault: the solver's excitation
// vector after a justification sequence (stored or new), then random or
// fault-free propagation of an effect held in the state; and the traversal
// of the good against the faulty machine for faults left untested.
#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The excitation vector into frame `frame` of the justification frames,
// then the frame count after which the fault shows or its effect reaches
// the state, or -1.
int excite_at(atpg_info_t* info, atpg_sim_sat_info_t* sim, seq_info_t* seq, fault_t* fault,
              int n_vars, int frame) {
    while (array_length(seq->just_frames) <= frame)
        array_store_last(unsigned*, seq->just_frames, atpg_new_vector(info->n_real_pi, 0));
    atpg_derive_excitation_vector(sim, n_vars, array_item(unsigned*, seq->just_frames, frame));
    array_t* saved = seq->just_frames;
    /* only the frames up to the excitation vector are simulated */
    array_t* frames = array_make(unsigned*, frame + 1);
    for (int f = 0; f <= frame; f++)
        array_store_last(unsigned*, frames, array_item(unsigned*, saved, f));
    seq->just_frames = frames;
    int m = get_min_just_sequence(sim, fault, seq);
    seq->just_frames = saved;
    array_free(frames);
    return m;
}

// A propagation sequence of the fault's state pair, from the table or by
// traversal of the fault-free product machine; its length or 0.
int deterministic_propagation(atpg_info_t* info, seq_info_t* seq) {
    atpg_stats_t* stats = info->statistics;
    stats->n_deterministic_prop++;
    char* key = derive_prop_key(seq);
    char* inverted = derive_inverted_prop_key(seq);
    const char* found = nullptr;
    if (st_lookup(seq->prop_table, key, nullptr))
        found = key;
    else if (st_lookup(seq->prop_table, inverted, nullptr))
        found = inverted;
    int length;
    if (found) {
        stats->n_reused_prop++;
        length = seq_reuse_prop_sequence(info->n_real_pi, seq, found);
    } else {
        length = seq_fault_free_propagate(info, seq);
    }
    FREE(key);
    FREE(inverted);
    return length;
}

} // namespace

sequence_t* generate_sequential_test(fault_t* fault, atpg_info_t* info, atpg_sim_sat_info_t* sim,
                                     seq_info_t* seq, int n_vars, int bit) {
    atpg_options_t* opt = info->atpg_opt;
    atpg_stats_t* stats = info->statistics;
    atpg_time_info_t* times = info->time_info;

    /* the states that excite the fault, justified from the reset state */
    int start = util_cpu_time();
    bdd_t* excitation = seq_derive_excitation_states(sim, seq, n_vars);
    if (!excitation)
        return nullptr;
    bdd_t* known = bdd_and(excitation, seq->justified_states, 1, 1);
    int m = -1;
    if (known && !bdd_is_tautology(known, 0)) {
        stats->n_reused_just++;
        int frame = seq_reuse_just_sequence(info->n_real_pi, info->n_latch, seq, known);
        if (frame >= 0)
            m = excite_at(info, sim, seq, fault, n_vars, frame);
    }
    if (m <= 0) {
        int frame = seq_state_justify(info, seq, excitation);
        if (frame >= 0)
            m = excite_at(info, sim, seq, fault, n_vars, frame);
    }
    if (known)
        bdd_free(known);
    bdd_free(excitation);
    times->just_time += util_cpu_time() - start;

    /* an effect neither seen nor held in the state: untested */
    if (m < 0)
        return nullptr;
    sequence_t* test = nullptr;
    if (fault->is_covered)
        return derive_test_sequence(sim, seq, m, 0, info->n_real_pi, bit);

    /* random propagation of the effect */
    if (opt->random_prop) {
        stats->n_random_prop_runs++;
        start = util_cpu_time();
        int p = random_propagate(fault, info, sim, seq);
        times->random_prop_time += util_cpu_time() - start;
        if (p > 0) {
            fault->is_covered = 1;
            stats->n_random_prop_ok++;
            return derive_test_sequence(sim, seq, m, p, info->n_real_pi, bit);
        }
    }

    /* a fault-free propagation sequence, kept when it is a test */
    if (opt->deterministic_prop && opt->use_product_machines && seq->product_ready) {
        start = util_cpu_time();
        int q = deterministic_propagation(info, seq);
        if (q > 0) {
            test = derive_test_sequence(sim, seq, m, q, info->n_real_pi, bit);
            if (atpg_verify_test(sim, fault, test)) {
                fault->is_covered = 1;
                stats->n_ff_prop_test++;
            } else {
                stats->n_ff_prop_not_test++;
                atpg_free_sequence(test);
                test = nullptr;
            }
        }
        times->ff_prop_time += util_cpu_time() - start;
    }
    return test;
}

sequence_t* generate_test_using_verification(fault_t* fault, atpg_info_t* info,
                                             atpg_sim_sat_info_t* sim, seq_info_t* seq_info,
                                             int bit) {
    info->statistics->n_verifications++;
    int p = good_faulty_PMT(fault, info, seq_info);
    if (p < 0)
        return nullptr; // the BDD engine gave up (time limit)
    if (p == 0) {
        fault->status = FAULT_REDUNDANT;
        fault->pmt_redundant = 1;
        info->statistics->n_verified_redundant++;
        return nullptr;
    }
    sequence_t* test = derive_test_sequence(sim, seq_info, 0, p, info->n_real_pi, bit);
    fault->is_covered = 1;
    fault->status = FAULT_TESTED;
    return test;
}
