// Sequential test generation for one fault: the solver's excitation
// vector after a justification sequence (stored or new), then random or
// fault-free propagation of an effect held in the state; and the traversal
// of the good against the faulty machine for faults left untested.
#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The excitation vector into frame `frame` of the justification frames.
void write_excitation(atpg_info_t* info, atpg_sim_sat_info_t* sim, seq_info_t* seq, int n_vars,
                      int frame) {
    while (array_length(seq->just_frames) <= frame)
        array_store_last(unsigned*, seq->just_frames, atpg_new_vector(info->n_real_pi, 0));
    atpg_derive_excitation_vector(sim, n_vars, array_item(unsigned*, seq->just_frames, frame));
}

// The frame count after which the fault shows or its effect reaches the
// state, over the first `count` justification frames only; or -1.
int min_just_over(atpg_sim_sat_info_t* sim, seq_info_t* seq, fault_t* fault, int count) {
    array_t* saved = seq->just_frames;
    array_t* frames = array_make(unsigned*, count);
    for (int f = 0; f < count; f++)
        array_store_last(unsigned*, frames, array_item(unsigned*, saved, f));
    seq->just_frames = frames;
    int m = get_min_just_sequence(sim, fault, seq);
    seq->just_frames = saved;
    array_free(frames);
    return m;
}

// The excitation vector into frame `frame`, then the frame count after
// which the fault shows or its effect reaches the state, or -1.
int excite_at(atpg_info_t* info, atpg_sim_sat_info_t* sim, seq_info_t* seq, fault_t* fault,
              int n_vars, int frame) {
    write_excitation(info, sim, seq, n_vars, frame);
    return min_just_over(sim, seq, fault, frame + 1);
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

// The test after m justification frames: the frames alone when the fault
// showed in them, else with a random or a fault-free propagation
// sequence (the latter kept only when it detects the fault).
sequence_t* complete_test(fault_t* fault, atpg_info_t* info, atpg_sim_sat_info_t* sim,
                          seq_info_t* seq, int m, int bit) {
    atpg_options_t* opt = info->atpg_opt;
    atpg_stats_t* stats = info->statistics;
    atpg_time_info_t* times = info->time_info;
    if (fault->is_covered)
        return derive_test_sequence(sim, seq, m, 0, info->n_real_pi, bit);

    /* random propagation of the effect */
    if (opt->random_prop) {
        stats->n_random_prop_runs++;
        int start = util_cpu_time();
        int p = random_propagate(fault, info, sim, seq);
        times->random_prop_time += util_cpu_time() - start;
        if (p > 0) {
            fault->is_covered = 1;
            stats->n_random_prop_ok++;
            return derive_test_sequence(sim, seq, m, p, info->n_real_pi, bit);
        }
    }

    /* a fault-free propagation sequence, kept when it is a test */
    sequence_t* test = nullptr;
    if (opt->deterministic_prop && opt->use_product_machines && seq->product_ready) {
        int start = util_cpu_time();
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

void release_trace_start(seq_info_t* seq) {
    if (seq->trace_start)
        bdd_free(seq->trace_start);
    seq->trace_start = nullptr;
}

// The internal-state form: the excitation states justified from the
// states earlier tests ended in, behind the stored test that leads there.
sequence_t* generate_internal_state_test(fault_t* fault, atpg_info_t* info,
                                         atpg_sim_sat_info_t* sim, seq_info_t* seq, int n_vars,
                                         int bit) {
    /* the excitation states justified from the internal states */
    int start = util_cpu_time();
    bdd_t* excitation = seq_derive_excitation_states(sim, seq, n_vars);
    if (!excitation)
        return nullptr;
    int frame = internal_states_seq_state_justify(info, seq, excitation);
    bdd_free(excitation);
    if (frame < 0) {
        release_trace_start(seq);
        info->time_info->just_time += util_cpu_time() - start;
        return nullptr;
    }
    write_excitation(info, sim, seq, n_vars, frame);

    /* the stored test ending in the trace's first state, in front */
    sequence_t* prefix = nullptr;
    char* key = nullptr;
    int n_prefix = 0;
    if (seq->trace_start && !bdd_equal(seq->trace_start, seq->good_range->init_states)) {
        key = convert_bdd_to_key(seq, seq->trace_start);
        prefix = stored_prefix(seq, key);
    }
    if (prefix) {
        n_prefix = array_length(prefix->vectors);
        create_just_sequence(seq, frame + 1, prefix->vectors, info->n_real_pi);
    }

    /* an effect shown within the prefix: propagated from the prefix's end */
    int m = min_just_over(sim, seq, fault, n_prefix + frame + 1);
    if (prefix && m < n_prefix) {
        fault->is_covered = 0;
        simulate_entire_sequence(sim, fault, seq, prefix->vectors);
        m = n_prefix;
    }
    info->time_info->just_time += util_cpu_time() - start;

    /* the test; a prefix it holds leaves the stored tests */
    sequence_t* test = m < 0 ? nullptr : complete_test(fault, info, sim, seq, m, bit);
    if (prefix && fault->is_covered)
        consume_prefix(info, seq, key, &seq->internal_states, seq->trace_start);
    if (key)
        FREE(key);
    release_trace_start(seq);
    return test;
}

// A distinguishing sequence of length p that starts in an internal state,
// behind the stored test that leads there; kept only when it detects the
// fault, and then the stored test leaves the stored ones. Otherwise the
// fault stays untested.
sequence_t* verified_test_after_prefix(fault_t* fault, atpg_info_t* info,
                                       atpg_sim_sat_info_t* sim, seq_info_t* seq, int p, int bit) {
    char* key = convert_product_bdd_to_key(info, seq, seq->trace_start);
    sequence_t* prefix = stored_prefix(seq, key);
    int n_prefix = 0;
    if (prefix) {
        n_prefix = array_length(prefix->vectors);
        create_just_sequence(seq, 0, prefix->vectors, info->n_real_pi);
    }
    sequence_t* test = derive_test_sequence(sim, seq, n_prefix, p, info->n_real_pi, bit);
    if (atpg_verify_test(sim, fault, test)) {
        fault->is_covered = 1;
        fault->status = FAULT_TESTED;
        if (prefix)
            consume_prefix(info, seq, key, &seq->product_start_states, seq->trace_start);
    } else {
        atpg_free_sequence(test);
        test = nullptr;
        fault->status = FAULT_UNTESTED;
    }
    FREE(key);
    return test;
}

} // namespace

sequence_t* generate_sequential_test(fault_t* fault, atpg_info_t* info, atpg_sim_sat_info_t* sim,
                                     seq_info_t* seq, int n_vars, int bit) {
    atpg_stats_t* stats = info->statistics;
    atpg_time_info_t* times = info->time_info;
    if (info->atpg_opt->use_internal_states)
        return generate_internal_state_test(fault, info, sim, seq, n_vars, bit);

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
    return complete_test(fault, info, sim, seq, m, bit);
}

sequence_t* generate_test_using_verification(fault_t* fault, atpg_info_t* info,
                                             atpg_sim_sat_info_t* sim, seq_info_t* seq_info,
                                             int bit) {
    info->statistics->n_verifications++;
    int p = good_faulty_PMT(fault, info, seq_info);
    if (p < 0) {
        release_trace_start(seq_info);
        return nullptr; // the BDD engine gave up (time limit)
    }
    if (p == 0) {
        release_trace_start(seq_info);
        fault->status = FAULT_REDUNDANT;
        fault->pmt_redundant = 1;
        info->statistics->n_verified_redundant++;
        return nullptr;
    }
    sequence_t* test;
    if (info->atpg_opt->use_internal_states && seq_info->trace_start &&
        !bdd_equal(seq_info->trace_start, seq_info->product_range->init_states)) {
        test = verified_test_after_prefix(fault, info, sim, seq_info, p, bit);
    } else {
        test = derive_test_sequence(sim, seq_info, 0, p, info->n_real_pi, bit);
        fault->is_covered = 1;
        fault->status = FAULT_TESTED;
    }
    if (info->atpg_opt->use_internal_states)
        release_trace_start(seq_info);
    return test;
}
