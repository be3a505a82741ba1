// The search of state extraction: event-driven three-valued simulation of
// one recursion depth, decisions on real inputs by backtracing from an
// undetermined output, and the transitions saved from complete assignments.
#include <cstring>

#include "node/node.h"
#include "stg/stg_internal.h"
#include "util/util.h"

namespace stg_internal {

namespace {

stg_node_data_t* varying(stg_extraction_t* x, int i) {
    return array_item(stg_node_data_t*, x->varying_node, i);
}

// Every fanout not yet to be evaluated gets the flag and joins the pending
// records of its level.
void flag_fanouts(stg_extraction_t* x, stg_node_data_t* data, int depth) {
    for (int i = 0; i < data->num_fanout; i++) {
        stg_node_data_t* fanout = data->fanouts[i];
        if (fanout->flags[depth] & STG_EVALUATE)
            continue;
        fanout->flags[depth] |= STG_EVALUATE;
        x->pending[fanout->level][x->pending_count[fanout->level]++] = fanout;
    }
}

// The gate as an AND of literals over its fanins at this depth.
signed char evaluate(const stg_node_data_t* data, int depth) {
    signed char value = 1;
    for (int i = 0; i < data->num_fanin; i++) {
        signed char f = data->fanins[i]->values[depth];
        if (f == STG_X)
            value = STG_X;
        else if (f != ((data->phase_bits >> i) & 1))
            return 0;
    }
    return value;
}

char value_char(signed char value) { return value == 0 ? '0' : value == 1 ? '1' : '-'; }

// A string over "01-" of the records' values at this depth.
char* values_text(stg_node_data_t* const* records, int count, int depth) {
    char* text = ALLOC(char, count + 1);
    for (int i = 0; i < count; i++)
        text[i] = value_char(records[i]->values[depth]);
    text[count] = '\0';
    return text;
}

// The state of that string, made (and counted) when new.
vertex_t* state_of(stg_extraction_t* x, stg_t* graph, const char* text) {
    char* found;
    if (st_lookup(x->state_table, text, &found))
        return (vertex_t*)found;
    vertex_t* state = stg_create_state(graph, text, text);
    st_insert(x->state_table, (const char*)g_get_v_slot_static(state, STG_STATE_NAME),
              (char*)state);
    x->total_no_of_states++;
    return state;
}

// Depth 0 .. n: all varying records undetermined, the latches at the present
// values, simulated.
void start_depth(stg_extraction_t* x, int depth, const int* present) {
    for (int i = 0; i < array_length(x->varying_node); i++) {
        stg_node_data_t* data = varying(x, i);
        data->values[depth] = STG_X;
        data->flags[depth] = 0;
    }
    for (int k = 0; k < x->nlatch; k++) {
        x->stg_pstate[k]->values[depth] = (signed char)present[k];
        x->stg_pstate[k]->flags[depth] |= STG_CHANGED;
    }
    stg_sc_sim(x, depth);
}

// The driver of the first output (latch inputs included) still
// undetermined, or null.
stg_node_data_t* first_undetermined_output(stg_extraction_t* x, int depth) {
    for (int i = 0; i < array_length(x->po_driver); i++) {
        stg_node_data_t* driver = array_item(stg_node_data_t*, x->po_driver, i);
        if (driver->values[depth] == STG_X)
            return driver;
    }
    return nullptr;
}

// The next state of a complete assignment: a state not seen before is
// enumerated at the next depth, or deferred at the last one.
void follow_next_state(stg_extraction_t* x, int depth, stg_t* graph) {
    int* next = x->next_values + (long)depth * x->nlatch;
    for (int k = 0; k < x->nlatch; k++)
        next[k] = x->stg_nstate[k]->values[depth];
    unsigned* packed = shashcode(x, next);
    if (st_lookup(x->slist, (const char*)packed, nullptr))
        return;
    if (depth == STG_LAST_DEPTH) {
        st_insert(x->slist, (const char*)packed, (char*)x->unfinish_head);
        x->unfinish_head = packed;
    } else {
        st_insert(x->slist, (const char*)packed, nullptr);
        enumerate(x, depth + 1, next, graph);
    }
}

// Undoes decisions from the top of the stack: a tried input is released, an
// untried one takes its other value. 0 when the stack ran empty.
int backtrack(stg_node_data_t** stack, int* top, int depth) {
    while (*top > 0) {
        stg_node_data_t* input = stack[*top - 1];
        if (input->flags[depth] & STG_TRIED) {
            input->flags[depth] &= (unsigned char)~STG_TRIED;
            input->flags[depth] |= STG_CHANGED;
            input->values[depth] = STG_X;
            (*top)--;
        } else {
            input->flags[depth] |= STG_TRIED | STG_CHANGED;
            input->values[depth] = (signed char)(1 - input->values[depth]);
            return 1;
        }
    }
    return 0;
}

// The decision tree over the real inputs at this depth: each complete
// assignment is saved, and followed to its next state when `follow` is set.
void search_input_cubes(stg_extraction_t* x, int depth, stg_t* graph, int follow) {
    stg_node_data_t** stack = ALLOC(stg_node_data_t*, x->npi > 0 ? x->npi : 1);
    int top = 0;
    for (;;) {
        /* decide an input under the first undetermined output */
        stg_node_data_t* driver = first_undetermined_output(x, depth);
        if (driver) {
            int v = (int)(util_random() & 1);
            stg_node_data_t* input = find_pi_assignment(x, depth, driver, v);
            if (input) {
                input->flags[depth] |= STG_CHANGED;
                stack[top++] = input;
                stg_sc_sim(x, depth);
                continue;
            }
        } else {
            /* every output known: one transition */
            save_edge(x, depth, graph);
            if (follow)
                follow_next_state(x, depth, graph);
        }

        /* the next branch, or the end */
        if (!backtrack(stack, &top, depth))
            break;
        stg_sc_sim(x, depth);
    }
    stg_sc_sim(x, depth);
    FREE(stack);
}

} // namespace

void stg_sc_sim(stg_extraction_t* x, int depth) {
    /* inputs that changed wake their fanouts */
    for (int i = 0; i < array_length(x->pi_data); i++) {
        stg_node_data_t* data = array_item(stg_node_data_t*, x->pi_data, i);
        if (data->flags[depth] & STG_CHANGED) {
            data->flags[depth] &= (unsigned char)~STG_CHANGED;
            flag_fanouts(x, data, depth);
        }
    }

    /* the gates to evaluate, level by level (a gate's fanouts lie on higher
       levels, so a level is complete when its turn comes) */
    for (int level = 1; level <= x->max_level; level++) {
        for (int p = 0; p < x->pending_count[level]; p++) {
            stg_node_data_t* data = x->pending[level][p];
            data->flags[depth] &= (unsigned char)~STG_EVALUATE;
            signed char value = evaluate(data, depth);
            if (value != data->values[depth]) {
                data->values[depth] = value;
                flag_fanouts(x, data, depth);
            }
        }
        x->pending_count[level] = 0;
    }
}

stg_node_data_t* find_pi_assignment(stg_extraction_t* x, int depth, stg_node_data_t* data, int v) {
    (void)x;
    while (data->node->type != NODE_PI) {
        /* the last undetermined fanin towards 1, the first towards 0 */
        int chosen = -1;
        for (int i = 0; i < data->num_fanin; i++)
            if (data->fanins[i]->values[depth] == STG_X) {
                chosen = i;
                if (v == 0)
                    break;
            }
        if (chosen < 0)
            return nullptr;
        if (!((data->phase_bits >> chosen) & 1))
            v = 1 - v;
        data = data->fanins[chosen];
    }
    data->values[depth] = (signed char)v;
    return data;
}

void enumerate(stg_extraction_t* x, int depth, const int* present, stg_t* graph) {
    start_depth(x, depth, present);
    search_input_cubes(x, depth, graph, 1);
}

void ctable_enum(stg_extraction_t* x, stg_t* graph) {
    int* present = ALLOC(int, x->nlatch > 0 ? x->nlatch : 1);
    for (long s = 0; s < (1L << x->nlatch); s++) {
        for (int k = 0; k < x->nlatch; k++)
            present[k] = (int)((s >> k) & 1);
        start_depth(x, 0, present);
        search_input_cubes(x, 0, graph, 0);
    }
    FREE(present);
}

void save_edge(stg_extraction_t* x, int depth, stg_t* graph) {
    /* the present and the next state */
    const int first_state = x->total_no_of_states == 0;
    for (int k = 0; k < x->nlatch; k++) {
        x->instring[k] = value_char(x->stg_pstate[k]->values[depth]);
        x->outstring[k] = value_char(x->stg_nstate[k]->values[depth]);
    }
    x->instring[x->nlatch] = x->outstring[x->nlatch] = '\0';
    vertex_t* present = state_of(x, graph, x->instring);
    vertex_t* next = state_of(x, graph, x->outstring);
    if (first_state) {
        stg_set_start(graph, present);
        stg_set_current(graph, present);
    }

    /* the transition with the real inputs' cube and the real outputs' values */
    edge_t* transition = g_add_edge_static(present, next);
    g_set_e_slot_static(transition, STG_INPUT_CUBE,
                        values_text((stg_node_data_t* const*)x->varying_node->data, x->npi, depth));
    g_set_e_slot_static(
        transition, STG_OUTPUT_STRING,
        values_text((stg_node_data_t* const*)x->real_po->data, array_length(x->real_po), depth));
    x->total_no_of_edges++;
}

} // namespace stg_internal
