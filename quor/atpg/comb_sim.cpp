// Combinational tests and their simulation: the test of a satisfying
// assignment, and single faults simulated against the 32 patterns of a
// word vector with don't-care masking.
#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The good values of every entry for the inputs of the vector; the
// outputs into `outputs`.
void simulate_all(atpg_sim_sat_info_t* sim, const unsigned* vector, unsigned* outputs) {
    for (int k = 0; k < sim->n_pi; k++)
        sim->sim_nodes[sim->pi_index[k]].value = vector[k];
    for (int i = 0; i < sim->n_nodes; i++)
        sim->sim_nodes[i].eval(&sim->sim_nodes[i]);
    for (int k = 0; k < sim->n_po; k++)
        outputs[k] = sim->sim_nodes[sim->po_index[k]].value;
}

// The lowest bit of the last output where the machines differ outside
// the don't cares, or -1.
int detecting_output_bit(atpg_sim_sat_info_t* sim, const unsigned* dc) {
    for (int k = sim->n_po - 1; k >= 0; k--) {
        unsigned differ = (sim->out_good[k] ^ sim->out_faulty[k]) & ~(dc ? dc[k] : 0u);
        if (!differ)
            continue;
        int bit = 0;
        while (!((differ >> bit) & 1u))
            bit++;
        return bit;
    }
    return -1;
}

} // namespace

sequence_t* derive_comb_test(atpg_sim_sat_info_t* sim, int n_vars, int bit) {
    if (array_length(sim->word_vectors) == 0)
        lengthen_word_vectors(sim, 1, sim->n_pi);
    unsigned* words = array_item(unsigned*, sim->word_vectors, 0);
    sequence_t* test = atpg_new_sequence(1);
    unsigned* vector = atpg_new_vector(sim->n_pi, ~0u);
    array_store_last(unsigned*, test->vectors, vector);

    /* the solver's values at the inputs' positions; free ones are 1 */
    for (int i = 0; i < n_vars; i++) {
        atpg_sat_var_t var = array_item(atpg_sat_var_t, sim->sat_vars, i);
        int position = -1;
        if (!st_lookup_int(sim->index_table, (char*)var.node, &position) || position < 0)
            continue;
        if (sat_get_value(sim->sat, var.literal) == 0) {
            vector[position] = 0;
            words[position] &= ~(1u << bit);
        } else {
            vector[position] = ~0u;
            words[position] |= 1u << bit;
        }
    }
    return test;
}

lsList_t* atpg_comb_single_fault_simulate(atpg_sim_sat_info_t* sim, atpg_sim_sat_info_t* exdc_sim,
                                          array_t* vectors, lsList_t* faults) {
    /* the good machine and the don't cares of its outputs */
    const unsigned* vector = array_item(unsigned*, vectors, 0);
    simulate_all(sim, vector, sim->out_good);
    const unsigned* dc = nullptr;
    if (exdc_sim) {
        simulate_all(exdc_sim, vector, exdc_sim->out_good);
        dc = exdc_sim->out_good;
    }

    /* each fault where its machine differs, the previous one undone */
    lsList_t* detected = lsCreate();
    fault_t* previous = nullptr;
    lsGeneric removed;
    lsGen_t* gen = lsStart(faults);
    fault_t* fault;
    while (lsNext(gen, (lsGeneric*)&fault, nullptr) == LS_OK) {
        atpg_sf_set_sim_masks(sim, fault);
        int events[2];
        int n_events = 0;
        if (previous) {
            if (previous->node->type == NODE_PI)
                for (int k = 0; k < sim->n_pi; k++)
                    sim->sim_nodes[sim->pi_index[k]].value = vector[k];
            events[n_events++] = atpg_sim_index(previous->node);
        }
        events[n_events++] = atpg_sim_index(fault->node);
        atpg_reevaluate_events(sim, events, n_events);
        for (int k = 0; k < sim->n_po; k++)
            sim->out_faulty[k] = sim->sim_nodes[sim->po_index[k]].value;
        atpg_sf_reset_sim_masks(sim, fault);

        int bit = detecting_output_bit(sim, dc);
        if (bit >= 0) {
            fault->detect_bit = bit;
            lsDelBefore(gen, &removed);
            lsNewEnd(detected, (lsGeneric)fault, nullptr);
        }
        previous = fault;
    }
    lsFinish(gen);
    return detected;
}
