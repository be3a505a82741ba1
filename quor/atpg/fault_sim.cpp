// Word-parallel fault simulation: one time frame of the good machine, fault
// injection through the simulation masks, re-evaluation of transitive
// fanouts, pattern-parallel single-fault simulation over time frames, and
// fault-parallel simulation of one sequence.
#include <algorithm>
#include <functional>
#include <vector>

#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The neutral AND mask; the neutral OR mask is 0. An entry with both in place is simulated without
// a fault.
constexpr unsigned all_ones = ~0u;

atpg_sim_node_t* entry_of(atpg_sim_sat_info_t* sim, node_t* node) {
    return &sim->sim_nodes[atpg_sim_index(node)];
}

// The stuck value of a fault on its entry at the bits of `bits`.
void inject(atpg_sim_sat_info_t* sim, fault_t* fault, unsigned bits) {
    // A fault with a fanin belongs to one input pin of the entry, so the masks of that pin are
    // used and other readers of the same driver still see the true value. Without a fanin the
    // output masks are used and all fanouts see the stuck value.
    atpg_sim_node_t* entry = entry_of(sim, fault->node);
    unsigned& or_mask = fault->fanin ? entry->fanin_or_mask[fault->fanin_index] : entry->or_mask;
    unsigned& and_mask = fault->fanin ? entry->fanin_and_mask[fault->fanin_index] : entry->and_mask;
    // Only the given bits change, so several faults can share an entry in different bits. For bit
    // 3, stuck-at-1 adds 0x8 to the OR mask and stuck-at-0 takes 0x8 out of the AND mask.
    if (fault->value == 1)
        or_mask |= bits;
    else
        and_mask &= ~bits;
}

// Restores the neutral masks for the whole word, not for one bit, so it also removes other faults
// injected at the same place. The callers therefore take out all injected faults together.
void remove_injection(atpg_sim_sat_info_t* sim, fault_t* fault) {
    atpg_sim_node_t* entry = entry_of(sim, fault->node);
    if (fault->fanin) {
        entry->fanin_or_mask[fault->fanin_index] = 0;
        entry->fanin_and_mask[fault->fanin_index] = all_ones;
    } else {
        entry->or_mask = 0;
        entry->and_mask = all_ones;
    }
}

// Whether bits b1 and b2 of some word differ.
bool bits_differ(const unsigned* words, int n, int b1, int b2) {
    for (int k = 0; k < n; k++)
        if (((words[k] >> b1) ^ (words[k] >> b2)) & 1u)
            return true;
    return false;
}

// The lowest set bit of a non-zero word.
int lowest_bit(unsigned word) {
    int bit = 0;
    while (!((word >> bit) & 1u))
        bit++;
    return bit;
}

void copy_words(unsigned* to, const unsigned* from, int n) {
    for (int k = 0; k < n; k++)
        to[k] = from[k];
}

// The real outputs whose faulty value may differ from the good one in a
// frame: those re-evaluated for some fault since the frame's good
// simulation and not found equal since. Scanning only them keeps the
// simulation of a fault proportional to its cone, not to the outputs.
struct changed_outputs_t {
    // Entries that drive only latches, or no output at all, keep -1 and are passed over by update.
    std::vector<int> position; // entry -> real output position, or -1
    // 1 exactly while the output is in `outputs`, which keeps an output from being entered twice.
    std::vector<char> listed;
    std::vector<int> outputs;

    explicit changed_outputs_t(atpg_sim_sat_info_t* sim)
        : position(sim->n_nodes, -1), listed(sim->n_real_po, 0) {
        // The latch ends fill the first n_latch places of po_index, so real output k is found at
        // n_latch + k.
        for (int k = 0; k < sim->n_real_po; k++)
            position[sim->po_index[sim->n_latch + k]] = k;
    }
    // Needed at each new frame, as the good words the list was compared with are replaced. Only
    // the listed flags are reset, so the cost follows the length of the list.
    void clear() {
        for (int k : outputs)
            listed[k] = 0;
        outputs.clear();
    }
    // Adds the outputs among the evaluated entries; keeps those that
    // differ from the good machine, sorted, with their faulty words.
    void update(atpg_sim_sat_info_t* sim, int count) {
        // The first `count` places of tfo_list are the entries that atpg_reevaluate_events has
        // just evaluated, so this must run before the list is used again.
        for (int i = 0; i < count; i++) {
            int k = position[sim->tfo_list[i]];
            if (k >= 0 && !listed[k]) {
                listed[k] = 1;
                outputs.push_back(k);
            }
        }
        std::size_t kept = 0;
        // Outputs left over from earlier faults are read again too, since undoing the previous
        // fault may have brought them back to the good value. The list is compacted in place;
        // `kept` never passes the element being read, so no unread element is overwritten.
        for (int k : outputs) {
            unsigned value = sim->sim_nodes[sim->po_index[sim->n_latch + k]].value;
            sim->real_po_faulty[k] = value;
            if (value != sim->real_po_good[k])
                outputs[kept++] = k;
            else
                listed[k] = 0;
        }
        outputs.resize(kept);
        // Sorting makes detecting_bit meet the outputs from the highest position down, whatever
        // order the evaluation produced; the choice of detecting bit depends on it.
        std::sort(outputs.begin(), outputs.end());
    }
};

// The detecting bit of the outputs (scanned from the last), or -1: the
// lowest bit where good and faulty differ outside the don't cares; with
// pending tests, only bits of a test longer than `frame`. Only the listed
// outputs can differ.
int detecting_bit(atpg_sim_sat_info_t* sim, const unsigned* dc, sequence_t** pending, int n_pending,
                  int frame, const std::vector<int>& outputs) {
    for (int i = (int)outputs.size() - 1; i >= 0; i--) {
        int k = outputs[i];
        // With good 1100, faulty 1010 and don't cares 0010 in binary, the words differ in 0110,
        // 0100 remains after masking, and the lowest bit is 2.
        unsigned differ = (sim->real_po_good[k] ^ sim->real_po_faulty[k]) & ~(dc ? dc[k] : 0u);
        if (!differ)
            continue;
        if (!pending)
            return lowest_bit(differ);
        // A test of three vectors has frames 0 to 2, so a difference in its bit at frame 3 is not
        // its doing. When no bit qualifies, the next output is tried.
        for (int b = 0; b < n_pending; b++)
            if (((differ >> b) & 1u) && array_length(pending[b]->vectors) > frame)
                return b;
    }
    return -1;
}

} // namespace

// Appends to tfo_list from place `count` and returns the new length, so calls for several starting
// entries can be chained. The marks stay set on return: a later call skips what is already listed,
// and they have to be cleared before atpg_reevaluate_events, which ignores marked entries.
int get_tfo(atpg_sim_sat_info_t* sim, int index, int count) {
    /* depth-first through the fanouts; each entry after all of its fanouts */
    struct level_t {
        int entry;
        int next;
    };
    std::vector<level_t> stack;
    stack.push_back({index, 0});
    while (!stack.empty()) {
        level_t& level = stack.back();
        atpg_sim_node_t* entry = &sim->sim_nodes[level.entry];
        if (level.next < entry->num_fanout) {
            int fanout = entry->fanout_index[level.next++];
            // Marking when an entry is pushed, not when it is finished, keeps it from being
            // stacked a second time through another path.
            if (!sim->sim_nodes[fanout].mark) {
                sim->sim_nodes[fanout].mark = 1;
                // The push may move the stack's storage, so `level` must not be used after it; its
                // position was advanced beforehand.
                stack.push_back({fanout, 0});
            }
            continue;
        }
        // The bottom of the stack is the starting entry, which is not part of its own fanout and
        // is left out of the list.
        if (stack.size() > 1)
            sim->tfo_list[count++] = level.entry;
        stack.pop_back();
    }
    return count;
}

// Returns the number of entries evaluated and leaves them in tfo_list in ascending index order.
// All marks must be 0 on entry and are 0 again on return.
int atpg_reevaluate_events(atpg_sim_sat_info_t* sim, const int* events, int n_events) {
    /* in topological (index) order, an entry only when it is an event or
       a fanin changed its value: the re-evaluation follows the paths on
       which the machine differs and stops where the difference dies */
    static thread_local std::vector<int> heap;
    // The vector is kept between calls so that its storage is reused; there is one per thread.
    heap.clear();
    auto push = [&](int index) {
        atpg_sim_node_t* entry = &sim->sim_nodes[index];
        // A mark other than 0 means the entry is already queued. This also absorbs duplicate
        // events, such as two successive faults on the same node.
        if (entry->mark)
            return;
        entry->mark = 1;
        heap.push_back(index);
        std::push_heap(heap.begin(), heap.end(), std::greater<int>());
    };
    for (int e = 0; e < n_events; e++)
        push(events[e]);
    // Mark 2 forces the fanouts of an event to be evaluated even if its own value does not change
    // here. An input needs this: the caller has already written its new word, so the comparison
    // with the old value would show no difference.
    for (int e = 0; e < n_events; e++)
        sim->sim_nodes[events[e]].mark = 2;
    int count = 0;
    while (!heap.empty()) {
        // Taking the smallest index first means that the fanins of an entry are settled before it
        // is evaluated, so one evaluation per entry is enough.
        std::pop_heap(heap.begin(), heap.end(), std::greater<int>());
        int index = heap.back();
        heap.pop_back();
        atpg_sim_node_t* entry = &sim->sim_nodes[index];
        bool event = entry->mark == 2;
        entry->mark = 0;
        unsigned old = entry->value;
        entry->eval(entry);
        sim->tfo_list[count++] = index;
        // If a fanin of an AND gate changes while another is 0 in those bits, the gate's word
        // stays the same and its fanouts are not queued on its account.
        if (event || entry->value != old)
            for (int k = 0; k < entry->num_fanout; k++)
                push(entry->fanout_index[k]);
    }
    return count;
}

// Advances `state` by one frame in place: it holds the present state on entry and the next state
// on return. Without a state the latch entries keep the words they have, and without outputs the
// results stay in the entries. Injected masks are left in force, so the same call serves good and
// faulty machines.
void atpg_network_simulate(atpg_sim_sat_info_t* sim, const unsigned* inputs, unsigned* state,
                           unsigned* outputs) {
    if (state)
        for (int l = 0; l < sim->n_latch; l++)
            sim->sim_nodes[sim->pi_index[l]].value = state[l];
    for (int k = 0; k < sim->n_real_pi; k++)
        sim->sim_nodes[sim->pi_index[sim->n_latch + k]].value = inputs[k];
    // Index order is topological, so one pass settles all entries.
    for (int i = 0; i < sim->n_nodes; i++)
        sim->sim_nodes[i].eval(&sim->sim_nodes[i]);
    if (state)
        for (int l = 0; l < sim->n_latch; l++)
            state[l] = sim->sim_nodes[sim->po_index[l]].value;
    if (outputs)
        for (int k = 0; k < sim->n_real_po; k++)
            outputs[k] = sim->sim_nodes[sim->po_index[sim->n_latch + k]].value;
}

// The don't-care network under the inputs and the present state, both laid
// out by the network's positions (the link addresses the don't-care
// network's inputs and outputs by them, latch ends first); the don't cares
// of the network's real outputs, in the don't-care record's buffer.
static const unsigned* exdc_simulate(atpg_sim_sat_info_t* exdc_sim, atpg_sim_sat_info_t* sim,
                                     const unsigned* inputs, const unsigned* state) {
    // A negative entry marks an input without a counterpart in the don't-care network, and its
    // word is not used. With two latches, positions 0 and 1 read state[0] and state[1], and
    // position 2 reads inputs[0].
    for (int p = 0; p < sim->n_latch + sim->n_real_pi; p++) {
        int entry = exdc_sim->pi_index[p];
        if (entry >= 0)
            exdc_sim->sim_nodes[entry].value = p < sim->n_latch ? state[p] : inputs[p - sim->n_latch];
    }
    for (int i = 0; i < exdc_sim->n_nodes; i++)
        exdc_sim->sim_nodes[i].eval(&exdc_sim->sim_nodes[i]);
    for (int k = 0; k < sim->n_real_po; k++) {
        int entry = exdc_sim->po_index[sim->n_latch + k];
        // An output without a counterpart has no don't cares, so its word is 0 and masks nothing.
        exdc_sim->out_good[k] = entry >= 0 ? exdc_sim->sim_nodes[entry].value : 0u;
    }
    return exdc_sim->out_good;
}

// All 32 bits get the fault, so one simulation runs the same faulty machine under 32 patterns.
void atpg_sf_set_sim_masks(atpg_sim_sat_info_t* sim, fault_t* fault) {
    inject(sim, fault, all_ones);
}

void atpg_sf_reset_sim_masks(atpg_sim_sat_info_t* sim, fault_t* fault) {
    remove_injection(sim, fault);
}

// Here each bit is a machine of its own: bit b carries the fault in slot b, and an empty slot
// leaves its bit fault-free.
void atpg_set_sim_masks(atpg_sim_sat_info_t* sim) {
    for (int b = 0; b < 32; b++)
        if (sim->pending_faults[b])
            inject(sim, sim->pending_faults[b], 1u << b);
}

// Finds the masks to restore through the slots, so pending_faults must hold the same faults as
// when the masks were set.
void atpg_reset_sim_masks(atpg_sim_sat_info_t* sim) {
    for (int b = 0; b < 32; b++)
        if (sim->pending_faults[b])
            remove_injection(sim, sim->pending_faults[b]);
}

// In each frame the good machine is evaluated in full, then the entries are turned from one faulty
// machine into the next by events alone. Detected faults move from `faults` to the returned list
// with detect_bit set and are not simulated in later frames. With pending tests, n_pending may be
// at most 32, one test for each bit.
lsList_t* atpg_seq_single_fault_simulate(atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                                         array_t* vectors, lsList_t* faults, sequence_t** pending,
                                         int n_pending) {
    copy_words(sim->state_good, sim->reset_state, sim->n_latch);
    lsList_t* detected = lsCreate();
    changed_outputs_t changed(sim);
    for (int i = 0; i < array_length(vectors); i++) {
        unsigned* vector = array_item(unsigned*, vectors, i);

        /* the don't cares of the outputs in the present state, and the
           good machine */
        const unsigned* dc = nullptr;
        // Must precede the good simulation, which overwrites state_good with the next state; the
        // don't cares belong to the present one.
        if (exdc_sim)
            dc = exdc_simulate(exdc_sim, sim, vector, sim->state_good);
        atpg_network_simulate(sim, vector, sim->state_good, sim->real_po_good);

        /* each fault where its machine differs */
        changed.clear();
        // Starts empty in every frame, because the good simulation has just rewritten all inputs
        // and entries and so wiped out the last fault of the frame before.
        fault_t* previous = nullptr;
        lsGeneric removed;
        lsGen_t* gen = lsStart(faults);
        fault_t* fault;
        lsHandle_t* handle;
        while (lsNext(gen, (lsGeneric*)&fault, &handle) == LS_OK) {
            atpg_sf_set_sim_masks(sim, fault);
            int n_events = 0;
            if (previous) {
                // An input has no fanins from which evaluation could recover its word, so the
                // stuck value left by the previous fault is replaced by hand. With three latches,
                // position 5 is real input 2, while positions 0 to 2 take the reset state in the
                // first frame and this fault's own state afterwards.
                if (previous->node->type == NODE_PI) {
                    /* the input as the current fault's machine has it */
                    atpg_sim_node_t* input = entry_of(sim, previous->node);
                    int position = -1;
                    st_lookup_int(sim->index_table, (char*)previous->node, &position);
                    if (position >= sim->n_latch)
                        input->value = vector[position - sim->n_latch];
                    else if (position >= 0)
                        input->value =
                            i == 0 ? sim->reset_state[position] : fault->state_words[position];
                }
                // The previous fault's masks are gone but its effects are still in the entries;
                // evaluating its node again clears them in the same sweep that brings in the new
                // fault.
                sim->event_list[n_events++] = atpg_sim_index(previous->node);
            }
            // From the second frame on, each faulty machine has its own latch words, and only
            // latches that differ from what the entries hold become events. In the first frame all
            // machines share the reset state, so state_words need not be set by the caller.
            // event_list needs room for n_latch + 2 events.
            if (i > 0) {
                for (int l = sim->n_latch - 1; l >= 0; l--) {
                    atpg_sim_node_t* latch = &sim->sim_nodes[sim->pi_index[l]];
                    if (latch->value != fault->state_words[l]) {
                        latch->value = fault->state_words[l];
                        sim->event_list[n_events++] = latch->index;
                    }
                }
            }
            sim->event_list[n_events++] = atpg_sim_index(fault->node);
            int count = atpg_reevaluate_events(sim, sim->event_list, n_events);

            // Saves the next state of this faulty machine before the following fault overwrites
            // the entries. Each fault keeps it in its own state_words, one word per latch.
            for (int l = 0; l < sim->n_latch; l++)
                fault->state_words[l] = sim->sim_nodes[sim->po_index[l]].value;
            changed.update(sim, count);
            atpg_sf_reset_sim_masks(sim, fault);

            int bit = detecting_bit(sim, dc, pending, n_pending, i, changed.outputs);
            if (bit >= 0) {
                fault->detect_bit = bit;
                // Takes out the fault just handed out by lsNext, and the walk carries on behind
                // it.
                lsDelBefore(gen, &removed);
                lsNewEnd(detected, (lsGeneric)fault, nullptr);
            }
            // Set for a detected fault too, since its values are still in the entries and have to
            // be undone.
            previous = fault;
        }
        lsFinish(gen);
    }
    return detected;
}

// Bit b of the word vectors must hold pending test b, for b below n, because detect_bit is used
// below as an index into pending_tests.
void fault_simulate(atpg_info_t* info, atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                    int n) {
    lsList_t* detected = atpg_seq_single_fault_simulate(sim, exdc_sim, sim->word_vectors,
                                                        info->faults, sim->pending_tests, n);
    concat_lists(detected,
                 atpg_seq_single_fault_simulate(sim, exdc_sim, sim->word_vectors,
                                                info->untested_faults, sim->pending_tests, n));
    if (info->atpg_opt->verbosity > 0)
        fprintf(quorout, "fault simulation covered %d\n", lsLength(detected));
    fault_t* fault;
    while (lsDelBegin(detected, (lsGeneric*)&fault) == LS_OK) {
        // With pending tests given, detecting_bit returns only bits below n, so the index stays
        // within the tests. `used` goes up once for each fault the test covers.
        fault->sequence = sim->pending_tests[fault->detect_bit];
        fault->sequence->used++;
        fault->is_covered = 1;
        lsNewEnd(info->tested_faults, (lsGeneric)fault, nullptr);
    }
    // The faults now belong to tested_faults, so only the emptied list is released.
    lsDestroy(detected, nullptr);
}

// Injects one fault at bit 0 alone and starts both machines in the reset
// state: bit 0 carries the faulty machine, the other bits the good one.
static void start_bit_zero_fault(atpg_sim_sat_info_t* sim, fault_t* fault) {
    // The other slots must be empty, or a fault left from an earlier batch would be injected into
    // the bits that stand for the good machine.
    for (int b = 0; b < 32; b++)
        sim->pending_faults[b] = nullptr;
    sim->pending_faults[0] = fault;
    atpg_set_sim_masks(sim);
    copy_words(sim->state_good, sim->reset_state, sim->n_latch);
}

static void end_bit_zero_fault(atpg_sim_sat_info_t* sim) {
    // The masks go first: the reset finds the fault through slot 0.
    atpg_reset_sim_masks(sim);
    sim->pending_faults[0] = nullptr;
}

// Returns 1 at the first frame in which a real output separates bit 0 from bit 1, else 0, also for
// an empty sequence. The words of the sequence must agree in these two bits, as all-zero and
// all-one words do, or the difference would come from the inputs.
int atpg_verify_test(atpg_sim_sat_info_t* sim, fault_t* fault, sequence_t* sequence) {
    start_bit_zero_fault(sim, fault);
    for (int f = 0; f < array_length(sequence->vectors); f++) {
        atpg_network_simulate(sim, array_item(unsigned*, sequence->vectors, f), sim->state_good,
                              sim->real_po_good);
        if (bits_differ(sim->real_po_good, sim->n_real_po, 1, 0)) {
            end_bit_zero_fault(sim);
            return 1;
        }
    }
    end_bit_zero_fault(sim);
    return 0;
}

// When stopping at an effect, returns the number of frames used to reach an output or a latch, or
// -1 if neither is reached. Otherwise it runs all frames, records the final pair of states and
// returns -1 as well. `vectors` must hold at least `frames` entries.
int atpg_simulate_with_fault(atpg_sim_sat_info_t* sim, fault_t* fault, array_t* vectors, int frames,
                             seq_info_t* seq_info, bool stop_at_effect) {
    start_bit_zero_fault(sim, fault);
    for (int f = 0; f < frames; f++) {
        atpg_network_simulate(sim, array_item(unsigned*, vectors, f), sim->state_good,
                              sim->real_po_good);
        if (!stop_at_effect)
            continue;
        // Outputs are checked before latches, since a difference at an output already detects the
        // fault and no state pair is needed then.
        if (bits_differ(sim->real_po_good, sim->n_real_po, 1, 0)) {
            fault->is_covered = 1;
            end_bit_zero_fault(sim);
            return f + 1;
        }
        // state_good already holds the next state here, so an effect found in frame f is in the
        // latches after f + 1 frames.
        if (bits_differ(sim->state_good, sim->n_latch, 1, 0)) {
            end_bit_zero_fault(sim);
            record_different_states(seq_info->pair_state_hi, seq_info->pair_state_lo,
                                    sim->state_good, sim->n_latch);
            return f + 1;
        }
    }
    if (!stop_at_effect)
        record_different_states(seq_info->pair_state_hi, seq_info->pair_state_lo, sim->state_good,
                                sim->n_latch);
    end_bit_zero_fault(sim);
    return -1;
}

// The faults must come in with is_covered at 0, because the second pass takes every fault with the
// flag set as detected by this sequence.
lsList_t* seq_single_sequence_simulate(atpg_sim_sat_info_t* sim, sequence_t* sequence,
                                       lsList_t* faults) {
    /* batches of 31 faults; bit 31 carries the good machine */
    lsHandle_t* item = faults->first;
    while (item) {
        for (int b = 0; b < 32; b++)
            sim->pending_faults[b] = nullptr;
        // Slot 31 is never filled, so bit 31 stays fault-free for the comparison. Seventy faults
        // make batches of 31, 31 and 8.
        for (int b = 0; b < 31 && item; b++, item = item->next)
            sim->pending_faults[b] = (fault_t*)item->data;
        atpg_set_sim_masks(sim);
        copy_words(sim->state_good, sim->reset_state, sim->n_latch);
        for (int f = 0; f < array_length(sequence->vectors); f++) {
            atpg_network_simulate(sim, array_item(unsigned*, sequence->vectors, f), sim->state_good,
                                  sim->real_po_good);
            for (int b = 0; b < 31; b++)
                if (sim->pending_faults[b] && bits_differ(sim->real_po_good, sim->n_real_po, b, 31))
                    sim->pending_faults[b]->is_covered = 1;
        }
        atpg_reset_sim_masks(sim);
    }
    for (int b = 0; b < 32; b++)
        sim->pending_faults[b] = nullptr;

    /* the covered faults leave the list */
    lsList_t* detected = lsCreate();
    lsGeneric removed;
    lsGen_t* gen = lsStart(faults);
    fault_t* fault;
    // The removal waits until all batches are done, because the first pass walks the list by its
    // handles and deleting there could take away the handle it stands on.
    while (lsNext(gen, (lsGeneric*)&fault, nullptr) == LS_OK) {
        if (!fault->is_covered)
            continue;
        fault->status = FAULT_TESTED;
        fault->sequence = sequence;
        sequence->used++;
        lsDelBefore(gen, &removed);
        lsNewEnd(detected, (lsGeneric)fault, nullptr);
    }
    lsFinish(gen);
    return detected;
}

// Runs the good machine, so no masks may be in force. A word counts as 1 when any bit is set,
// which gives the state exactly when the reset state and the vectors are all-zero or all-one
// words.
void fault_simulate_to_get_final_state(atpg_sim_sat_info_t* sim, sequence_t* sequence,
                                       seq_info_t* seq_info) {
    copy_words(sim->state_good, sim->reset_state, sim->n_latch);
    for (int f = 0; f < array_length(sequence->vectors); f++)
        atpg_network_simulate(sim, array_item(unsigned*, sequence->vectors, f), sim->state_good,
                              sim->real_po_good);
    for (int j = sim->n_latch - 1; j >= 0; j--)
        array_store(int, seq_info->pair_state_hi, j, sim->state_good[j] != 0 ? 1 : 0);
}

// Test a goes into bit a % 32, so test 37 takes bit 5; a range of more than 32 tests would
// overwrite its own bits. The word vectors must end up at least as long as each test. Bits of
// other tests, and frames past a test's end, keep what they had.
int extract_sequences(atpg_sim_sat_info_t* sim, array_t* tests, int first, int end, int min_frames,
                      int n_words) {
    if (array_length(sim->word_vectors) < min_frames)
        lengthen_word_vectors(sim, min_frames - array_length(sim->word_vectors), n_words);
    for (int a = first; a < end; a++) {
        sequence_t* test = array_item(sequence_t*, tests, a);
        unsigned bit = 1u << (a % 32);
        for (int f = array_length(test->vectors) - 1; f >= 0; f--) {
            unsigned* words = array_item(unsigned*, sim->word_vectors, f);
            unsigned* vector = array_item(unsigned*, test->vectors, f);
            for (int w = n_words - 1; w >= 0; w--)
                words[w] = vector[w] ? words[w] | bit : words[w] & ~bit;
        }
    }
    return end;
}

// Gives the faults whose pattern has a recorded test that test.
static void attach_recorded_tests(lsList_t* faults, st_table_t* patterns) {
    // The key is built on the stack for the lookup alone. A fault whose pattern is not in the
    // table keeps the sequence it had.
    for (lsHandle_t* item = faults->first; item; item = item->next) {
        fault_t* fault = (fault_t*)item->data;
        fault_pattern_t key = fault_pattern_of(fault->node, fault->fanin, fault->value);
        char* test;
        if (st_lookup(patterns, (char*)&key, &test))
            fault->sequence = (sequence_t*)test;
    }
}

// Releases the faults of the list that are covered.
static void drop_covered(lsList_t* faults) {
    lsGeneric removed;
    lsGen_t* gen = lsStart(faults);
    fault_t* fault;
    while (lsNext(gen, (lsGeneric*)&fault, nullptr) == LS_OK) {
        if (fault->is_covered) {
            // The fault is unlinked before it is released, so the list never holds a dead pointer.
            lsDelBefore(gen, &removed);
            free_fault(fault);
        }
    }
    lsFinish(gen);
}

void atpg_resimulate_test_set(atpg_info_t* info, atpg_sim_sat_info_t* sim,
                              atpg_sim_sat_info_t* exdc_sim, lsList_t* more_faults,
                              atpg_pattern_sim_fn_t simulate, int one_frame) {
    array_t* tests = atpg_tests_in_order(info);
    int frames = 0;
    for (int t = 0; t < array_length(tests); t++)
        if (array_length(array_item(sequence_t*, tests, t)->vectors) > frames)
            frames = array_length(array_item(sequence_t*, tests, t)->vectors);
    // Batches start at multiples of 32, so extract_sequences puts the first test of each batch in
    // bit 0.
    for (int first = 0; first < array_length(tests); first += 32) {
        int end = first + 32 < array_length(tests) ? first + 32 : array_length(tests);
        extract_sequences(sim, tests, first, end, one_frame ? 1 : frames, sim->n_real_pi);
        lsList_t* detected = simulate(sim, exdc_sim, sim->word_vectors, info->faults);
        // Detected faults are released at once, so later batches simulate fewer, and what remains
        // in info->faults at the end is what the tests leave undetected.
        lsDestroy(detected, (lsFreeFn)free_fault);
        if (more_faults) {
            detected = atpg_seq_single_fault_simulate(sim, exdc_sim, sim->word_vectors, more_faults,
                                                      nullptr, 0);
            lsDestroy(detected, (lsFreeFn)free_fault);
        }
        // Clears away this batch's patterns before the next one is laid over the same vectors.
        reset_word_vectors(sim);
    }
    array_free(tests);
}

// Fault-parallel pass over the faults that have a recorded test: up to
// 32 at once, each test in its fault's bit, the good machine against all
// of them (a single frame, or as many as the longest test); the faults
// whose bit differs at some output get is_covered.
static void fault_parallel_pass(atpg_info_t* info, atpg_sim_sat_info_t* sim, bool one_frame) {
    lsHandle_t* item = info->faults->first;
    while (item) {
        for (int b = 0; b < 32; b++)
            sim->pending_faults[b] = nullptr;
        int frames = 0;
        // `b` advances only when a fault is taken, so faults without a test use up no bit, and the
        // batch closes at 32 faults or at the end of the list.
        for (int b = 0; b < 32 && item; item = item->next) {
            fault_t* fault = (fault_t*)item->data;
            if (!fault->sequence)
                continue;
            sim->pending_faults[b++] = fault;
            if (array_length(fault->sequence->vectors) > frames)
                frames = array_length(fault->sequence->vectors);
        }
        if (one_frame && frames > 1)
            frames = 1;
        fillin_word_vectors(sim, frames, sim->n_real_pi);
        // The good machine needs a full word of its own here, since each bit runs a different
        // test; so two states are carried side by side, both from reset.
        copy_words(sim->state_good, sim->reset_state, sim->n_latch);
        copy_words(sim->state_faulty, sim->reset_state, sim->n_latch);
        for (int f = 0; f < frames; f++) {
            unsigned* vector = array_item(unsigned*, sim->word_vectors, f);
            atpg_network_simulate(sim, vector, sim->state_good, sim->real_po_good);
            // Both machines use the same entries, so the masks are set only around the faulty run;
            // left in place they would corrupt the good run of the next frame.
            atpg_set_sim_masks(sim);
            atpg_network_simulate(sim, vector, sim->state_faulty, sim->real_po_faulty);
            atpg_reset_sim_masks(sim);
            for (int b = 0; b < 32; b++) {
                fault_t* fault = sim->pending_faults[b];
                if (!fault)
                    continue;
                // Only the fault's own bit is examined, as the other bits belong to other faults
                // under other tests.
                for (int k = 0; k < sim->n_real_po; k++)
                    if (((sim->real_po_good[k] ^ sim->real_po_faulty[k]) >> b) & 1u)
                        fault->is_covered = 1;
            }
        }
        reset_word_vectors(sim);
    }
    // drop_covered may release these faults right after this pass, so the slots must not keep
    // pointing at them.
    for (int b = 0; b < 32; b++)
        sim->pending_faults[b] = nullptr;
}

// Trying each fault with its own recorded test first is cheap and removes many of them, so the
// full run of all tests against all faults starts from a shorter list.
void atpg_simulate_old_sequences(atpg_info_t* info, atpg_sim_sat_info_t* sim,
                                 atpg_sim_sat_info_t* exdc_sim, st_table_t* patterns,
                                 lsList_t* more_faults) {
    attach_recorded_tests(info->faults, patterns);
    fault_parallel_pass(info, sim, false);
    drop_covered(info->faults);
    atpg_resimulate_test_set(info, sim, exdc_sim, more_faults, atpg_pattern_simulate, 0);
}

// The same steps as atpg_simulate_old_sequences, but with a single frame in the parallel pass and
// the combinational simulator for the rest.
void atpg_comb_simulate_old_sequences(atpg_info_t* info, atpg_sim_sat_info_t* sim,
                                      atpg_sim_sat_info_t* exdc_sim, st_table_t* patterns,
                                      lsList_t* more_faults) {
    attach_recorded_tests(info->faults, patterns);
    fault_parallel_pass(info, sim, true);
    drop_covered(info->faults);
    atpg_resimulate_test_set(info, sim, exdc_sim, more_faults, atpg_comb_single_fault_simulate, 1);
}

// Gives the sequential simulator the signature atpg_resimulate_test_set expects. Without pending
// tests a difference in any of the 32 bits detects the fault, at whatever frame.
lsList_t* atpg_pattern_simulate(atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                                array_t* vectors, lsList_t* faults) {
    return atpg_seq_single_fault_simulate(sim, exdc_sim, vectors, faults, nullptr, 0);
}
