// The BDD searches of sequential test generation: justification of
// excitation states through the rings, reuse of stored justification and
// propagation sequences, fault-free propagation in the product machine,
// and the traversal of the good machine against the faulty one.
#include <vector>

#include "atpg/atpg_internal.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "util/util.h"

namespace {

void free_if(bdd_t* bdd) {
    if (bdd)
        bdd_free(bdd);
}

// f without the variables of `vars`; f released.
bdd_t* smooth_away(bdd_t* f, array_t* vars) {
    // Null passes through, so the result of a step that failed can be handed on without a test in
    // between.
    if (!f)
        return nullptr;
    bdd_t* result = bdd_smooth(f, vars);
    bdd_free(f);
    return result;
}

// Takes over f but not g, and gives null when either is null or the conjunction fails. This suits
// a pre-image, which the caller owns, met with a ring, which stays in its array.
bdd_t* and_free(bdd_t* f, bdd_t* g) {
    bdd_t* result = f && g ? bdd_and(f, g, 1, 1) : nullptr;
    free_if(f);
    return result;
}

// A BDD already at k is overwritten without being released, so free_trace must have emptied the
// slots of the last trace. Traces are written from the last frame down, hence the null filling:
// for k = 3 on an empty array, slots 0 to 3 are made before slot 3 is set.
void store_trace(array_t* frames, int k, bdd_t* bdd) {
    while (array_length(frames) <= k)
        array_store_last(bdd_t*, frames, (bdd_t*)nullptr);
    array_store(bdd_t*, frames, k, bdd);
}

// Each slot is nulled after its release, which leaves the array ready for the next store_trace.
// The second bound covers a trace that wrote fewer slots than asked for.
void free_trace(array_t* frames, int length) {
    for (int k = 0; k < length && k < array_length(frames); k++) {
        free_if(array_item(bdd_t*, frames, k));
        array_store(bdd_t*, frames, k, (bdd_t*)nullptr);
    }
}

void lengthen_frames(array_t* frames, int length, int width) {
    while (array_length(frames) < length)
        array_store_last(unsigned*, frames, atpg_new_vector(width, 0));
}

// Copies a stored sequence into the frames at the same positions.
int copy_stored(array_t* stored, array_t* frames, int width) {
    // The frames may already be longer than the stored sequence. Those beyond it keep their old
    // contents, so callers must go by the returned length.
    lengthen_frames(frames, array_length(stored), width);
    for (int f = 0; f < array_length(stored); f++) {
        unsigned* from = array_item(unsigned*, stored, f);
        unsigned* to = array_item(unsigned*, frames, f);
        for (int w = 0; w < width; w++)
            to[w] = from[w];
    }
    return array_length(stored);
}

// One state of X: a minterm over the machine's variables, its inputs
// smoothed away.
bdd_t* one_state(bdd_manager_t* manager, bdd_t* x, st_table_t* var_table, array_t* pi_vars) {
    // Both reverse_generate_Sj and seq_reuse_just_sequence choose their state here, so that the
    // same x can lead both to the same key.
    return smooth_away(seq_get_one_minterm(manager, x, var_table), pi_vars);
}

// The functions of the product range rebuilt from their nodes.
void rebuild_product_functions(seq_info_t* seq) {
    output_info_t* out = seq->product_options->output_info;
    range_data_t* range = seq->product_range;
    // The range holds the BDD kept at the node, not a copy. Old pointers are therefore overwritten
    // and not freed: drop_cone has already released those of the changed cone.
    for (int m = 0; m < array_length(out->output_nodes) && m < array_length(range->output_fns); m++)
        array_store(bdd_t*, range->output_fns, m,
                    ntbdd_node_to_bdd(array_item(node_t*, out->output_nodes, m), range->manager,
                                      out->pi_ordering));
    for (int m = 0; m < array_length(out->transition_nodes); m++)
        array_store(bdd_t*, range->transition_fns, m,
                    ntbdd_node_to_bdd(array_item(node_t*, out->transition_nodes, m), range->manager,
                                      out->pi_ordering));
}

// The saved functions of the product range back at their nodes and in the
// range.
void restore_product_functions(seq_info_t* seq) {
    output_info_t* out = seq->product_options->output_info;
    range_data_t* range = seq->product_range;
    for (int m = 0; m < array_length(seq->saved_product_outputs); m++) {
        node_t* node = array_item(node_t*, out->output_nodes, m);
        ntbdd_free_at_node(node);
        // Node and range share this one copy, which the next drop_cone over the node will release.
        // The saved BDD stays untouched for later restores.
        bdd_t* copy = bdd_dup(array_item(bdd_t*, seq->saved_product_outputs, m));
        ntbdd_set_at_node(node, copy);
        array_store(bdd_t*, range->output_fns, m, copy);
    }
    for (int m = 0; m < array_length(seq->saved_product_transitions); m++) {
        node_t* node = array_item(node_t*, out->transition_nodes, m);
        ntbdd_free_at_node(node);
        bdd_t* copy = bdd_dup(array_item(bdd_t*, seq->saved_product_transitions, m));
        ntbdd_set_at_node(node, copy);
        array_store(bdd_t*, range->transition_fns, m, copy);
    }
}

// Drops the BDDs kept at the node and its whole transitive fanout.
void drop_cone(node_t* node) {
    // A BDD left at a node would be taken up again by ntbdd_node_to_bdd, with the function from
    // before the change.
    ntbdd_free_at_node(node);
    array_t* cone = network_tfo(node, 1 << 30);
    for (int i = 0; i < array_length(cone); i++)
        ntbdd_free_at_node(array_item(node_t*, cone, i));
    array_free(cone);
}

} // namespace

// An input becomes 1 only if its frame implies the variable; inputs left free, and whole null
// frames, become 0. Each value fills a word, so all its patterns agree: a frame a AND NOT b with n
// = 2 gives {~0u, 0}.
void convert_trace_to_sequence(int n, array_t* bdd_frames, st_table_t* table, array_t* frames,
                               array_t* var_bdds, int length, const char* key) {
    lengthen_frames(frames, length, n);
    array_t* stored = nullptr;
    // A key already in the table keeps its entry, since a second insert would lose the frames that
    // entry owns. Without a table or key, only the frame buffers are written.
    if (table && key && !st_lookup(table, key, nullptr))
        stored = array_make(unsigned*, length);
    for (int i = 0; i < length; i++) {
        bdd_t* frame = array_item(bdd_t*, bdd_frames, i);
        unsigned* vector = array_item(unsigned*, frames, i);
        for (int k = 0; k < n; k++)
            vector[k] = frame && bdd_leq(frame, array_item(bdd_t*, var_bdds, k), 1, 1) ? ~0u : 0u;
        if (stored) {
            // The table gets vectors of its own, because the next search overwrites the frame
            // buffers.
            unsigned* copy = atpg_new_vector(n, 0);
            for (int k = 0; k < n; k++)
                copy[k] = vector[k];
            array_store_last(unsigned*, stored, copy);
        }
    }
    if (stored)
        st_insert(table, util_strsav(key), (char*)stored);
}

// Justifies one state of x, which lies in ring j, by j frames. Frame k holds the inputs that lead
// from the state chosen in ring k to the one chosen in ring k + 1. With j = 2, step k = 1 picks a
// predecessor in ring 1 and writes frame 1, then k = 0 does the same in ring 0 with frame 0. Gives
// j, or -2 when a BDD operation fails; x stays with the caller.
int reverse_generate_Sj(atpg_info_t* info, seq_info_t* seq, int j, bdd_t* x) {
    range_data_t* range = seq->good_range;

    /* one target state, now justified */
    bdd_t* s = one_state(range->manager, x, seq->good_var_table, seq->good_pi_vars);
    if (!s)
        return -2;
    bdd_t* justified = bdd_or(seq->justified_states, s, 1, 1);
    if (justified) {
        bdd_free(seq->justified_states);
        seq->justified_states = justified;
    }
    char* key = convert_bdd_to_key(seq, s);

    /* backwards through the rings: a predecessor and its inputs per step */
    for (int k = j - 1; k >= 0 && s; k--) {
        bdd_t* pre = product_compute_reverse_image(s, range, seq->good_options);
        bdd_t* p = and_free(pre, array_item(bdd_t*, seq->good_rings, k));
        bdd_free(s);
        // One minterm fixes state and inputs together, so the two parts cut from it below belong
        // to the same transition. Chosen separately, they could pair a state with inputs that do
        // not lead to s.
        bdd_t* m = p ? seq_get_one_minterm(range->manager, p, seq->good_var_table) : nullptr;
        free_if(p);
        s = m ? bdd_smooth(m, seq->good_pi_vars) : nullptr;
        store_trace(seq->trace_frames, k, m ? bdd_smooth(m, range->state_vars) : nullptr);
        free_if(m);
    }
    if (!s) {
        // Frames written before the failure are released here, since the next trace would
        // overwrite them.
        free_trace(seq->trace_frames, j);
        FREE(key);
        return -2;
    }
    if (info->atpg_opt->use_internal_states) {
        // After the loop s is the ring 0 state in which the sequence starts. It passes to
        // trace_start, and the state of the former trace is released.
        free_if(seq->trace_start);
        seq->trace_start = s;
    } else {
        bdd_free(s);
    }
    convert_trace_to_sequence(info->n_real_pi, seq->trace_frames, seq->just_table, seq->just_frames,
                              seq->good_pi_var_bdds, j, key);
    free_trace(seq->trace_frames, j);
    FREE(key);
    return j;
}

// Rings are tried in ascending order, so the first hit gives the shortest sequence among rings 1
// and up; ring 0 is not searched. A positive result is the number of frames in just_frames, -1
// means that no ring meets the excitation, and -2 that a BDD operation failed.
int seq_state_justify(atpg_info_t* info, seq_info_t* seq, bdd_t* excitation) {
    for (int i = 1; i < array_length(seq->good_rings); i++) {
        bdd_t* x = bdd_and(excitation, array_item(bdd_t*, seq->good_rings, i), 1, 1);
        if (!x)
            return -2;
        if (bdd_is_tautology(x, 0)) {
            bdd_free(x);
            continue;
        }
        int result = reverse_generate_Sj(info, seq, i, x);
        bdd_free(x);
        return result < 0 ? result : i;
    }
    return -1;
}

// Grows rings as calculate_reachable_states does, but from the internal states, and tests the
// excitation after each ring so that it can stop early. The rings are rebuilt in place, so
// afterwards good_rings no longer describes steps from the reset state. Ring 0 counts here: a hit
// there gives 0.
int internal_states_seq_state_justify(atpg_info_t* info, seq_info_t* seq, bdd_t* excitation) {
    range_data_t* range = seq->good_range;
    bdd_t* reached = bdd_zero(range->manager);
    if (!reached)
        return -2;
    int result = -1;
    for (int i = 0; i < seq->good_options->n_iter; i++) {
        /* ring i from the internal states */
        bdd_t* states = seq_ring_step(seq, seq->internal_states, i);
        if (!states || util_time_limit_expired()) {
            free_if(states);
            result = -2;
            break;
        }
        // Nothing new was reached, so the search ends with -1: no ring met the excitation.
        if (bdd_leq(states, reached, 1, 1)) {
            bdd_free(states);
            break;
        }
        if (!use_cofactored_set(&states, &reached, bdd_cofactor)) {
            bdd_free(states);
            result = -2;
            break;
        }
        // The ring now belongs to good_rings, so the exits below do not release it. Entries beyond
        // i may remain from an earlier search, but the trace reads only rings below i, all written
        // in this call.
        if (i < array_length(seq->good_rings)) {
            bdd_free(array_item(bdd_t*, seq->good_rings, i));
            array_store(bdd_t*, seq->good_rings, i, states);
        } else {
            array_store_last(bdd_t*, seq->good_rings, states);
        }

        /* the excitation states met: the trace back to the internal states */
        bdd_t* x = bdd_and(excitation, states, 1, 1);
        if (!x) {
            result = -2;
            break;
        }
        if (!bdd_is_tautology(x, 0)) {
            int traced = reverse_generate_Sj(info, seq, i, x);
            bdd_free(x);
            result = traced < 0 ? traced : i;
            break;
        }
        bdd_free(x);
    }
    bdd_free(reached);
    return result;
}

// Gives 0 both for a state without a stored sequence and for one stored with no frames, such as
// the reset state; -2 means that no state could be chosen from x.
int seq_reuse_just_sequence(int n_real_pi, int n_latch, seq_info_t* seq, bdd_t* x) {
    (void)n_latch;
    bdd_t* s = one_state(seq->good_range->manager, x, seq->good_var_table, seq->good_pi_vars);
    if (!s)
        return -2;
    char* key = convert_bdd_to_key(seq, s);
    bdd_free(s);
    char* stored = nullptr;
    int length = st_lookup(seq->just_table, key, &stored) && stored
                     ? copy_stored((array_t*)stored, seq->just_frames, n_real_pi)
                     : 0;
    FREE(key);
    return length;
}

// A null entry marks a pair that seq_fault_free_propagate found no sequence for; it gives 0 just
// as a missing key does.
int seq_reuse_prop_sequence(int n_real_pi, seq_info_t* seq, const char* key) {
    char* stored = nullptr;
    if (!st_lookup(seq->prop_table, key, &stored) || !stored)
        return 0;
    return copy_stored((array_t*)stored, seq->prop_frames, n_real_pi);
}

int seq_fault_free_propagate(atpg_info_t* info, seq_info_t* seq) {
    bdd_t* pair = convert_states_to_product_bdd(seq, seq->pair_state_hi, seq->pair_state_lo);
    if (!pair)
        return -2;
    // With store set, the traversal itself files a sequence it finds under the key of this pair,
    // so only the fruitless case is recorded below.
    int length = traverse_product_machine(info, seq, pair, 1);
    bdd_free(pair);
    if (length == 0) {
        /* the pair cannot be told apart: not searched again */
        char* key = derive_prop_key(seq);
        if (!st_lookup(seq->prop_table, key, nullptr))
            st_insert(seq->prop_table, util_strsav(key), nullptr);
        FREE(key);
    }
    return length;
}

// Breadth-first search from start for a state pair on which some output differs. An output
// function is true where the two copies agree, so an output can differ as soon as c no longer
// implies it. A difference in ring i gives i + 1 frames, so one already present in start gives 1.
// The result is 0 when no reachable pair differs and -2 on a failure or at the time limit. The
// start set stays with the caller.
int traverse_product_machine(atpg_info_t* info, seq_info_t* seq, bdd_t* start, int store) {
    range_data_t* range = seq->product_range;
    bdd_manager_t* manager = range->manager;
    bdd_t* c = bdd_dup(start);
    bdd_t* reached = bdd_zero(manager);
    int result = 0;
    int rings = 0;
    for (int i = 0;; i++) {
        if (!c || !reached || util_time_limit_expired()) {
            result = -2;
            break;
        }

        /* an output on which the two copies can differ */
        int differing = -1;
        for (int o = 0; o < array_length(range->output_fns) && differing < 0; o++)
            if (!bdd_leq(c, array_item(bdd_t*, range->output_fns, o), 1, 1))
                differing = o;
        if (differing >= 0) {
            /* the trace back to the start set */
            bdd_t* x = bdd_and(c, array_item(bdd_t*, range->output_fns, differing), 1, 0);
            bdd_t* s = nullptr;
            // Frame i gets the inputs that make the output differ; each earlier frame gets those
            // that lead to the state chosen after it.
            for (int k = i; x; k--) {
                bdd_t* m = seq_get_one_minterm(manager, x, seq->product_var_table);
                bdd_free(x);
                x = nullptr;
                free_if(s);
                s = m ? bdd_smooth(m, seq->product_pi_vars) : nullptr;
                store_trace(seq->trace_frames, k, m ? bdd_smooth(m, range->state_vars) : nullptr);
                free_if(m);
                if (k == 0 || !s)
                    break;
                // The ring at k - 1 holds all states reached up to that step, not just the new
                // ones. That is enough: a differing state would have ended the search earlier had
                // it been reached before step i, so its predecessors in the set were first reached
                // in step i - 1, and so on down.
                x = and_free(product_compute_reverse_image(s, range, seq->product_options),
                             array_item(bdd_t*, seq->product_rings, k - 1));
            }
            // Only a fault-free search is filed in prop_table, as a sequence found with a fault in
            // place holds for that fault alone. The latter hands on its starting state in
            // trace_start instead, when internal states are in use.
            char* key = store ? derive_prop_key(seq) : nullptr;
            if (!store && info->atpg_opt->use_internal_states && s) {
                free_if(seq->trace_start);
                seq->trace_start = s;
            } else {
                free_if(s);
            }
            convert_trace_to_sequence(info->n_real_pi, seq->trace_frames,
                                      store ? seq->prop_table : nullptr, seq->prop_frames,
                                      seq->product_pi_var_bdds, i + 1, key);
            free_trace(seq->trace_frames, i + 1);
            if (key)
                FREE(key);
            result = i + 1;
            break;
        }

        /* nothing new, or every state seen */
        if (bdd_leq(c, reached, 1, 1))
            break;
        if (!use_cofactored_set(&c, &reached, bdd_cofactor)) {
            result = -2;
            break;
        }
        while (array_length(seq->product_rings) <= i)
            array_store_last(bdd_t*, seq->product_rings, (bdd_t*)nullptr);
        // A duplicate is kept, because the next use_cofactored_set releases reached.
        array_store(bdd_t*, seq->product_rings, i, bdd_dup(reached));
        rings = i + 1;
        if (bdd_is_tautology(reached, 1))
            break;
        bdd_t* next = product_compute_next_states(c, range, seq->product_options);
        bdd_free(c);
        c = next;
    }
    free_if(c);
    free_if(reached);
    // The rings serve only the trace of this call. With the count back at 0, the next call fills
    // the same array from ring 0.
    free_trace(seq->product_rings, rings);
    seq->product_rings->count = 0;
    return result;
}

// Puts the fault into one copy of the product machine and searches for a sequence that tells the
// copies apart. The network and its functions must be fault-free on entry and are put back before
// the return, since the next fault starts from them. Needs the functions saved by copy_orig_bdds;
// the result is that of traverse_product_machine.
int good_faulty_PMT(fault_t* fault, atpg_info_t* info, seq_info_t* seq) {
    network_t* product = seq->product_network;
    char* copy = nullptr;
    st_lookup(seq->product_copy, (char*)fault->node, &copy);
    node_t* n = (node_t*)copy;
    node_t* f = nullptr;
    if (fault->fanin && st_lookup(seq->product_copy, (char*)fault->fanin, &copy))
        f = (node_t*)copy;
    node_t* c = node_constant(fault->value ? 1 : 0);

    /* the fault in the ":0" half */
    enum { INPUT, OUTPUT, FANIN_NODE, FANIN_LINE } kind;
    node_t* changed;
    node_t* saved = nullptr;
    std::vector<node_t*> patched;
    if (node_function(fault->node) == FUNC_PI) {
        kind = INPUT;
        // The fanouts are collected first because patching changes the list being walked. Readers
        // outside product_half keep the real input, so only one copy sees the constant.
        for (int i = 0; i < node_num_fanout(n); i++) {
            node_t* fanout = node_get_fanout(n, i);
            if (st_lookup(seq->product_half, (char*)fanout, nullptr))
                patched.push_back(fanout);
        }
        network_add_node(product, c);
        for (node_t* fanout : patched)
            node_patch_fanin(fanout, n, c);
        changed = c;
    } else if (!f) {
        kind = OUTPUT;
        // The node itself becomes the constant, so its own function is duplicated for the undoing.
        saved = node_dup(n);
        node_replace(n, c);
        changed = n;
    } else if (f->type != NODE_PI && node_num_fanout(f) == 1) {
        /* a primary input is a leaf of the BDDs: its function cannot carry
           the fault, so its fanin line is patched instead */
        kind = FANIN_NODE;
        // Node n is the only reader of f, so a constant f has the same effect as a fault on the
        // line between them.
        saved = node_dup(f);
        node_replace(f, c);
        changed = f;
    } else {
        // Here f is a primary input or has other readers, so only the line into n is moved to the
        // constant and the rest of its fanout still sees the good value.
        kind = FANIN_LINE;
        network_add_node(product, c);
        node_patch_fanin(n, f, c);
        changed = c;
    }
    drop_cone(changed);
    // Only the functions that depend on the dropped cone have to be built anew; the other nodes
    // still keep theirs.
    rebuild_product_functions(seq);

    /* the traversal from the common start */
    bdd_t* start = info->atpg_opt->use_internal_states ? seq->product_start_states
                                                       : seq->product_range->init_states;
    int length = traverse_product_machine(info, seq, start, 0);

    /* the injection undone and the functions as built */
    drop_cone(changed);
    switch (kind) {
    case INPUT:
        for (node_t* fanout : patched)
            node_patch_fanin(fanout, c, n);
        network_delete_node(product, c);
        break;
    case OUTPUT:
        node_replace(n, saved);
        break;
    case FANIN_NODE:
        node_replace(f, saved);
        break;
    case FANIN_LINE:
        node_patch_fanin(n, c, f);
        network_delete_node(product, c);
        break;
    }
    // The range still points to BDDs that the second drop_cone released, so this has to follow
    // before the range is used again.
    restore_product_functions(seq);
    return length;
}
