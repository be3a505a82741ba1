// Random test generation, random propagation of fault effects held in the
// state, the simulations that follow a justification sequence with the
// fault injected, and reverse fault simulation of the final test set.
#include <algorithm>
#include <vector>

#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Frames and words are filled from last to first. The order decides which random word lands where,
// so changing it changes every test obtained from a given random stream.
void fill_random(array_t* vectors, int width) {
    for (int f = array_length(vectors) - 1; f >= 0; f--) {
        unsigned* vector = array_item(unsigned*, vectors, f);
        for (int w = width - 1; w >= 0; w--)
            vector[w] = atpg_random_word();
    }
}

// Pattern `bit` of the frames as a vector of all-ones and zero words.
unsigned* pattern_of(unsigned* frame, int width, int bit) {
    // For bit 3, a frame word of 8 becomes ~0u and a word of 7 becomes 0. The caller owns the new
    // vector; the frame is left as it was.
    unsigned* vector = atpg_new_vector(width, 0);
    for (int m = 0; m < width; m++)
        vector[m] = ((frame[m] >> bit) & 1u) ? ~0u : 0u;
    return vector;
}

// Only for arrays that own their vectors; tests built from the frames hold copies made by
// pattern_of, so they outlive this call.
void free_vectors(array_t* vectors) {
    for (int f = 0; f < array_length(vectors); f++) {
        unsigned* vector = array_item(unsigned*, vectors, f);
        FREE(vector);
    }
    array_free(vectors);
}

} // namespace

// The two draws are separate statements so that the first one always gives the high half; inside
// one expression their order would be unspecified.
unsigned atpg_random_word() {
    unsigned high = (unsigned)util_random() & 0xffffu;
    unsigned low = (unsigned)util_random() & 0xffffu;
    return (high << 16) | low;
}

// Random generation ends at the second low pass in a row, where low means fewer than 10
// detections. With passes of 12, 4, 15, 3 and 2 the flag goes 0, 1, 0, 1 and the fifth pass
// returns false.
bool rtg_goes_on(int detected, int* low_yield) {
    if (detected >= 10) {
        *low_yield = 0;
        return true;
    }
    if (*low_yield)
        return false;
    *low_yield = 1;
    return true;
}

// Repeats random passes until the yield drops, the time limit expires or info->faults is empty;
// untested_faults are simulated too but do not keep the loop going. The caller owns the returned
// list. With make_tests zero the faults come back without a test being built for them.
lsList_t* atpg_random_cover(atpg_info_t* info, atpg_sim_sat_info_t* sim,
                            atpg_sim_sat_info_t* exdc_sim, int make_tests, int* counter) {
    int depth = info->atpg_opt->rtg_depth;
    array_t* vectors = array_make(unsigned*, depth);
    for (int f = 0; f < depth; f++)
        array_store_last(unsigned*, vectors, atpg_new_vector(info->n_real_pi, 0));
    lsList_t* covered = lsCreate();
    int low_yield = 0;
    bool going_on = true;
    while (going_on && lsLength(info->faults) > 0) {
        if (info->atpg_opt->timeout > 0 && util_time_limit_expired())
            break;
        /* one pass of 32 random sequences */
        fill_random(vectors, info->n_real_pi);
        // Each bit position across the frame words is one independent sequence of `depth` vectors,
        // so one simulation call tries 32 of them.
        lsList_t* detected =
            atpg_seq_single_fault_simulate(sim, exdc_sim, vectors, info->faults, nullptr, 0);
        concat_lists(detected, atpg_seq_single_fault_simulate(
                                   sim, exdc_sim, vectors, info->untested_faults, nullptr, 0));
        // Counted before the list is handed over to `covered` below; detections from both fault
        // lists count towards the yield.
        int n_detected = lsLength(detected);
        if (make_tests && n_detected > 0) {
            extract_test_sequences(info, sim, detected, vectors, counter, info->n_real_pi);
            if (info->atpg_opt->verbosity > 0)
                fprintf(quorout, "RTG: covered %d remaining %d\n", n_detected,
                        lsLength(info->faults));
        }
        going_on = rtg_goes_on(n_detected, &low_yield);
        concat_lists(covered, detected);
    }
    free_vectors(vectors);
    return covered;
}

// Builds one test per distinct detect_bit and shares it among the faults of that bit. With faults
// on bits 5, 5 and 17 and a counter at 7, bit 17 gets test 8 and bit 5 gets test 9, whose `used`
// rises by two. The frames are copied, so the caller may refill them.
void extract_test_sequences(atpg_info_t* info, atpg_sim_sat_info_t* sim, lsList_t* covered,
                            array_t* vectors, int* counter, int n_words) {
    /* the pattern bits that detected something */
    for (int b = 0; b < 32; b++)
        sim->detected_bits[b] = 0;
    for (lsHandle_t* item = covered->first; item; item = item->next)
        sim->detected_bits[((fault_t*)item->data)->detect_bit] = 1;

    /* a test of each */
    for (int j = 31; j >= 0; j--) {
        if (!sim->detected_bits[j])
            continue;
        sequence_t* test = atpg_new_sequence(array_length(vectors));
        test->index = counter ? ++*counter : 0;
        for (int k = array_length(vectors) - 1; k >= 0; k--)
            array_store(unsigned*, test->vectors, k,
                        pattern_of(array_item(unsigned*, vectors, k), n_words, j));
        sim->pending_tests[j] = test;
        atpg_tests_add(info, test);
    }

    /* every covered fault with the test of its bit */
    for (lsHandle_t* item = covered->first; item; item = item->next) {
        // The slot read here was filled above, because detected_bits was set from this same list;
        // slots of other bits may hold tests of earlier calls.
        fault_t* fault = (fault_t*)item->data;
        fault->sequence = sim->pending_tests[fault->detect_bit];
        fault->sequence->used++;
        fault->is_covered = 1;
    }
}

// Searches for random vectors that carry a state difference to a real output, starting from the
// good state in pair_state_hi and the faulty one in pair_state_lo. Returns the number of frames
// needed, or 0 when no attempt succeeds. On success prop_frames holds the sequence.
int random_propagate(fault_t* fault, atpg_info_t* info, atpg_sim_sat_info_t* sim,
                     seq_info_t* seq_info) {
    array_t* frames = sim->prop_vectors;
    for (int attempt = 0; attempt < info->atpg_opt->n_random_prop; attempt++) {
        fill_random(frames, sim->n_real_pi);
        // Reloaded for each attempt, since the frame loop overwrites the faulty state. Each state
        // bit is spread over the whole word, so all 32 patterns start alike.
        for (int l = 0; l < sim->n_latch; l++) {
            sim->state_good[l] = array_item(int, seq_info->pair_state_hi, l) ? ~0u : 0u;
            fault->state_words[l] = array_item(int, seq_info->pair_state_lo, l) ? ~0u : 0u;
        }
        for (int i = 0; i < array_length(frames); i++) {
            unsigned* vector = array_item(unsigned*, frames, i);

            /* good machine, then the faulty one where it differs */
            atpg_network_simulate(sim, vector, sim->state_good, sim->real_po_good);
            // The masks go in after the good simulation and come out before the next frame, so the
            // fault never disturbs the good machine.
            atpg_sf_set_sim_masks(sim, fault);
            int n_events = 0;
            // The nodes still hold good values here, so only latches whose faulty state differs
            // need to start an event.
            for (int l = sim->n_latch - 1; l >= 0; l--) {
                atpg_sim_node_t* latch = &sim->sim_nodes[sim->pi_index[l]];
                if (latch->value != fault->state_words[l]) {
                    latch->value = fault->state_words[l];
                    sim->event_list[n_events++] = latch->index;
                }
            }
            // The fault site is evaluated even when no latch differs, as the fault may be excited
            // in this frame. The event list therefore needs room for n_latch + 1 entries.
            sim->event_list[n_events++] = atpg_sim_index(fault->node);
            atpg_reevaluate_events(sim, sim->event_list, n_events);
            // The first n_latch entries of po_index are the next-state lines, which feed the
            // following frame; the real outputs come after them.
            for (int l = 0; l < sim->n_latch; l++)
                fault->state_words[l] = sim->sim_nodes[sim->po_index[l]].value;
            for (int k = 0; k < sim->n_real_po; k++)
                sim->real_po_faulty[k] = sim->sim_nodes[sim->po_index[sim->n_latch + k]].value;
            atpg_sf_reset_sim_masks(sim, fault);

            /* the first differing output gives the propagating pattern */
            for (int k = sim->n_real_po - 1; k >= 0; k--) {
                unsigned differ = sim->real_po_good[k] ^ sim->real_po_faulty[k];
                if (!differ)
                    continue;
                // Takes the lowest differing pattern: a `differ` of 20 (binary 10100) gives bit 2.
                // The loop ends because `differ` is not zero here.
                int bit = 0;
                while (!((differ >> bit) & 1u))
                    bit++;
                fault->detect_bit = bit;
                array_t* prop = seq_info->prop_frames;
                // prop_frames is only lengthened, and its vectors are reused between calls. All
                // frames are copied, including those after the detecting one, so the return value
                // marks the useful length.
                while (array_length(prop) < array_length(frames))
                    array_store_last(unsigned*, prop, atpg_new_vector(sim->n_real_pi, 0));
                for (int f = array_length(frames) - 1; f >= 0; f--) {
                    unsigned* pattern =
                        pattern_of(array_item(unsigned*, frames, f), sim->n_real_pi, bit);
                    unsigned* target = array_item(unsigned*, prop, f);
                    for (int m = 0; m < sim->n_real_pi; m++)
                        target[m] = pattern[m];
                    FREE(pattern);
                }
                return i + 1;
            }
        }
    }
    return 0;
}

// Bit 1 of each state word is the good machine's value and bit 0 the faulty one's: a word of 2
// records good 1 and faulty 0. Higher bits are ignored.
void record_different_states(array_t* good, array_t* faulty, const unsigned* state, int n) {
    for (int j = n - 1; j >= 0; j--) {
        array_store(int, good, j, (int)((state[j] >> 1) & 1u));
        array_store(int, faulty, j, (int)(state[j] & 1u));
    }
}

int get_min_just_sequence(atpg_sim_sat_info_t* sim, fault_t* fault, seq_info_t* seq_info) {
    return atpg_simulate_with_fault(sim, fault, seq_info->just_frames,
                                    array_length(seq_info->just_frames), seq_info, true);
}

void simulate_entire_sequence(atpg_sim_sat_info_t* sim, fault_t* fault, seq_info_t* seq_info,
                              array_t* vectors) {
    atpg_simulate_with_fault(sim, fault, vectors, array_length(vectors), seq_info, false);
}

// Sorts an array of sequence pointers by falling index, newest first. The difference cannot
// overflow as long as the indexes are not negative.
int seq_index_cmp(const void* a, const void* b) {
    const sequence_t* x = *(sequence_t* const*)a;
    const sequence_t* y = *(sequence_t* const*)b;
    return y->index - x->index;
}

// Rebuilds the target faults and replays the tests from the highest index down, keeping a test
// only if it detects a fault that no newer one did. Dropped tests are freed, so pointers to them
// must not be used afterwards. Returns the CPU time spent, which is also added to
// reverse_sim_time.
int reverse_fault_simulate(atpg_info_t* info, atpg_sim_sat_info_t* sim) {
    int start = util_cpu_time();

    /* the target list again, without the faults known redundant */
    lsDestroy(info->faults, (lsFreeFn)free_fault);
    atpg_gen_faults(info);
    // The count is fixed at the start, so each fault is taken from the front once; survivors go to
    // the back and keep their relative order.
    for (int n = lsLength(info->faults); n > 0; n--) {
        fault_t* fault;
        lsDelBegin(info->faults, (lsGeneric*)&fault);
        fault_pattern_t key = {fault->node, fault->fanin, fault->value ? 1 : 0};
        if (st_lookup(info->redund_table, (char*)&key, nullptr))
            free_fault(fault);
        else
            lsNewEnd(info->faults, (lsGeneric)fault, nullptr);
    }

    /* the tests from the newest: kept when they detect something new */
    array_t* in_order = atpg_tests_in_order(info);
    // Once removed from the test set, the tests are held only by this vector, so each one must end
    // up either added again or freed.
    std::vector<sequence_t*> tests;
    for (int t = 0; t < array_length(in_order); t++) {
        tests.push_back(array_item(sequence_t*, in_order, t));
        atpg_tests_remove(info, tests.back());
    }
    array_free(in_order);
    // The stable sort keeps tests with equal indexes, such as the 0 given when there is no
    // counter, in their previous order.
    std::stable_sort(tests.begin(), tests.end(),
                     [](const sequence_t* x, const sequence_t* y) { return x->index > y->index; });
    std::size_t t = 0;
    for (; t < tests.size() && lsLength(info->faults) > 0; t++) {
        if (info->atpg_opt->timeout > 0 && util_time_limit_expired())
            break;
        lsList_t* detected = seq_single_sequence_simulate(sim, tests[t], info->faults);
        if (lsLength(detected) > 0)
            atpg_tests_add(info, tests[t]);
        else
            atpg_free_sequence(tests[t]);
        // Detected faults are freed here, so they must already be off info->faults; older tests
        // then get credit only for what is still undetected.
        lsDestroy(detected, (lsFreeFn)free_fault);
    }

    /* faults no test detects stay only for product machines */
    if (!info->atpg_opt->use_product_machines) {
        lsDestroy(info->faults, (lsFreeFn)free_fault);
        info->faults = lsCreate();
    }
    for (; t < tests.size(); t++)
        atpg_free_sequence(tests[t]);

    int used = util_cpu_time() - start;
    info->time_info->reverse_sim_time += used;
    return used;
}
