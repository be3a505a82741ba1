// State extraction: the state transition graph of a synchronous network,
// found by three-valued simulation of a gate-level copy from the latches'
// initial state (or from every state), replacing the network's graph.
#include <climits>
#include <cstring>

#include "clock/clock.h"
#include "decomp/decomp.h"
#include "error/error.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

// The latch control shared by every latch and the common edge-triggered
// type; the message of the first violation, or null.
const char* check_latches(network_t* copy, node_t** control_out, int* type_out) {
    node_t* control = nullptr;
    int type = UNKNOWN;
    for (lsHandle_t* item = copy->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (control && latch->control != control)
            return "Different signals control latches\n";
        control = latch->control;
        if (latch->synch_type != RISING_EDGE && latch->synch_type != FALLING_EDGE &&
            latch->synch_type != UNKNOWN)
            return "Latch type other than edge-triggered found\n";
        if (type != UNKNOWN && type != latch->synch_type)
            return "Latches of different types present in design\n";
        if (latch->synch_type == RISING_EDGE || latch->synch_type == FALLING_EDGE)
            type = latch->synch_type;
    }
    *control_out = control;
    *type_out = type;
    return nullptr;
}

// The edge kind of latches controlled from the clock; the message of a
// control that is not a plain function of the clock, or null.
const char* check_control(network_t* copy, node_t* control, int type, int* edge_kind) {
    /* no real input may take part in the control */
    array_t* cone = network_tfi(control, INT_MAX);
    int gated = 0;
    for (int i = 0; i < array_length(cone) && !gated; i++) {
        node_t* node = array_item(node_t*, cone, i);
        gated = node->type == NODE_PI && network_is_real_pi(copy, node) &&
                !clock_get_by_name(copy, node->name);
    }
    array_free(cone);
    if (gated)
        return "Gated clocks found in the design\n";

    /* the phase of the control against the clock */
    delay_time_t delay;
    int phase = 0;
    clock_get_transitive_clock(copy, control, DELAY_MODEL_UNIT, &delay, &phase);
    if (phase == 2)
        return "Phase relationship between clock and control is not unique\n";
    if (phase == 1) {
        *edge_kind = type == RISING_EDGE ? 1 : 0;
    } else if (type == RISING_EDGE) {
        *edge_kind = 0;
    } else if (type == FALLING_EDGE) {
        *edge_kind = 1;
    } else {
        fprintf(quorout, "This should never happen\n");
        *edge_kind = -1;
    }
    return nullptr;
}

// Without a control, the single clock may reach no output but controls.
const char* check_unclocked(network_t* copy) {
    if (network_num_clock(copy) != 1)
        return nullptr;
    node_t* clock_node = network_find_node(copy, clock_name(only_clock(copy)));
    if (!clock_node)
        return nullptr;
    array_t* cone = network_tfo(clock_node, INT_MAX);
    int reaches_output = 0;
    for (int i = 0; i < array_length(cone) && !reaches_output; i++) {
        node_t* node = array_item(node_t*, cone, i);
        reaches_output = node->type == NODE_PO && !network_is_control(copy, node);
    }
    array_free(cone);
    return reaches_output ? "Path from Clock to latch input or PO found\n" : nullptr;
}

/* steps 4 to 7: one clock, one control, one edge-triggered type */
const char* check_topology(network_t* copy, int* edge_kind) {
    if (network_num_clock(copy) > 1)
        return "Multiple clocks found int the design\n";
    node_t* control;
    int type;
    if (const char* message = check_latches(copy, &control, &type))
        return message;
    if (control)
        return check_control(copy, control, type, edge_kind);
    *edge_kind = -1;
    return check_unclocked(copy);
}

/* step 9: the latches lose their control, the clock its logic */
void remove_clock_logic(network_t* copy) {
    for (lsHandle_t* item = copy->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        if (latch->control) {
            char* key = (char*)latch->control;
            st_delete(copy->latch_table, &key, nullptr);
        }
        latch_set_control(latch, nullptr);
    }
    node_t* clock_node = nullptr;
    lsGen_t* gen = clock_gen_clocks(copy);
    for (lsGeneric clock; lsNext(gen, &clock, nullptr) == LS_OK;)
        clock_node = network_find_node(copy, clock_name((clock_rec_t*)clock));
    lsFinish(gen);
    if (!clock_node)
        return;
    array_t* cone = network_tfo(clock_node, INT_MAX);
    for (int i = 0; i < array_length(cone); i++)
        network_delete_node(copy, array_item(node_t*, cone, i));
    array_free(cone);
    network_delete_node(copy, clock_node);
}

/* step 11: the initial state of the latches; null after a message */
char* initial_state(network_t* copy, int all_states) {
    char* initial = ALLOC(char, lsLength(copy->latch) + 1);
    int k = 0;
    for (lsHandle_t* item = copy->latch->first; item; item = item->next, k++) {
        int value = ((latch_t*)item->data)->initial_value;
        if (all_states && (value < 0 || value > 3)) {
            fprintf(quorerr, "Unknown latch value %i\n", value);
            FREE(initial);
            return nullptr;
        }
        if (!all_states && value != 0 && value != 1) {
            fprintf(quorerr, "Network must have a single initial state to extract the STG\n");
            FREE(initial);
            return nullptr;
        }
        initial[k] = (char)('0' + value);
    }
    initial[k] = '\0';
    return initial;
}

/* step 12: the tables, the string buffers and the state store */
void start_tables(stg_extraction_t* x) {
    x->slist = st_init_table(stg_statecmp, stg_statehash);
    x->state_table = st_init_table(strcmp, st_strhash);
    x->instring = ALLOC(char, x->nlatch + 1);
    x->outstring = ALLOC(char, x->nlatch + 1);
    x->next_values = ALLOC(int, (long)STG_DEPTHS * x->nlatch + 1);
    stg_init_state_hash(x);
}

/* step 15: everything but the graph */
void release_extraction(stg_extraction_t* x) {
    stg_end_state_hash(x);
    if (x->slist)
        st_free_table(x->slist);
    if (x->state_table)
        st_free_table(x->state_table);
    FREE(x->instring);
    FREE(x->outstring);
    FREE(x->next_values);
    free_node_data(x);
    network_free(x->copy);
}

/* step 14 without the all-states flag: from the initial state, deferred states after */
void enumerate_from_initial_state(stg_extraction_t* x, stg_t* graph) {
    unsigned* initial = shashcode(x, x->stg_estate);
    st_insert(x->slist, (const char*)initial, nullptr);
    x->unfinish_head = initial;
    while (x->unfinish_head) {
        char* next = nullptr;
        st_lookup(x->slist, (const char*)x->unfinish_head, &next);
        x->unfinish_head = (unsigned*)next;
        enumerate(x, 0, x->stg_estate, graph);
        if (x->unfinish_head)
            stg_translate_hashed_code(x, x->unfinish_head, x->stg_estate);
    }
}

// The graph of the levelled copy; null when the copy cannot be levelled or
// the all-states search finds no state of the initial string.
stg_t* search_states(stg_extraction_t* x, const char* initial, int all_states) {
    stg_t* graph = stg_alloc();
    if (!level_circuit(x)) {
        stg_free(graph);
        return nullptr;
    }
    rearrange_gate_inputs(x);
    start_tables(x);
    if (!all_states) {
        enumerate_from_initial_state(x, graph);
        return graph;
    }
    ctable_enum(x, graph);
    vertex_t* start = stg_get_state_by_name(graph, initial);
    if (!start) {
        fprintf(quorerr, "Initial state not found in extracted stg\n");
        stg_free(graph);
        return nullptr;
    }
    stg_set_start(graph, start);
    stg_set_current(graph, start);
    return graph;
}

/* step 16: the widths, the counts, the clock and the edge kind */
void fill_slots(stg_extraction_t* x, network_t* network, stg_t* graph, int edge_kind) {
    set_int(graph, STG_NUM_INPUTS, x->npi);
    set_int(graph, STG_NUM_OUTPUTS, x->npo);
    set_int(graph, STG_NUM_TRANSITIONS, x->total_no_of_edges);
    set_int(graph, STG_NUM_STATES, x->total_no_of_states);
    g_set_g_slot_static(
        graph, STG_CLOCK_DATA,
        network_num_clock(network) == 1 ? clock_data_of(network, only_clock(network)) : nullptr);
    set_int(graph, STG_EDGE_KIND, edge_kind);
}

} // namespace

stg_t* stg_extract(network_t* network, int all_states) {
    /* steps 1 to 3: a sound copy, swept */
    if (!network_check(network)) {
        fprintf(quorerr, "Error in network\n");
        fprintf(quorerr, "%s\n", error_string());
        return nullptr;
    }
    stg_extraction_t x;
    x.copy = network_dup(network);
    if (!network_check(x.copy)) {
        fprintf(quorerr, "Error in copy\n");
        fprintf(quorerr, "%s\n", error_string());
        network_free(x.copy);
        return nullptr;
    }
    network_sweep(x.copy);

    /* steps 4 to 8: the clocking the extraction understands */
    int edge_kind = -1;
    if (const char* message = check_topology(x.copy, &edge_kind)) {
        fprintf(quorerr, "%s", message);
        fprintf(quorerr, "STG cannot be extracted for this topology\n");
        network_free(x.copy);
        return nullptr;
    }

    /* steps 9 to 11: combinational gates of single cubes, one initial state */
    remove_clock_logic(x.copy);
    decomp_tech_network(x.copy, 16, 0);
    char* initial = initial_state(x.copy, all_states);
    if (!initial) {
        network_free(x.copy);
        return nullptr;
    }

    /* steps 12 to 15: level, search, release the work */
    stg_t* graph = search_states(&x, initial, all_states);
    FREE(initial);
    if (graph)
        fill_slots(&x, network, graph, edge_kind);
    release_extraction(&x);
    if (!graph)
        return nullptr;

    /* step 17: the new graph replaces the network's */
    stg_free(network_stg(network));
    network_set_stg(network, nullptr);
    network_set_stg(network, graph);
    return graph;
}
