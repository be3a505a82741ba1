// Signals of a graph: finding and creating them (each with an input of its
// name in the guards network), generated names, deletion and accessors.
#include <cstring>
#include <string>

#include "astg/astg_internal.h"
#include "network/network.h"
#include "util/util.h"

namespace {

// Makes a signal without looking for an existing one: astg_find_signal must have found the name
// free first. The signal enters the list, the counts, the index and the guards network together.
astg_signal_t* create_signal(astg_graph_t* graph, const char* name, int type) {
    astg_signal_t* signal = ALLOC(astg_signal_t, 1);
    // Leaves state_bit at 0 until astg_reset_state_graph hands out the bits, so a level read
    // before that is 0.
    memset(signal, 0, sizeof(*signal));
    signal->name = util_strsav(name);
    signal->type = type;
    signal->lock_list = array_make(astg_signal_t*, 0);

    /* append to the signal list */
    signal->prev = graph->last_signal;
    if (graph->last_signal)
        graph->last_signal->next = signal;
    else
        graph->first_signal = signal;
    graph->last_signal = signal;
    graph->n_signal++;
    if (type == ASTG_OUTPUT_SIG || type == ASTG_INTERNAL_SIG)
        graph->n_noninput++;
    astg_index_add_signal(graph, signal);

    /* guards may refer to every signal */
    if (!network_find_node(graph->guards, name)) {
        // unlink_signal leaves the guards network alone, so a signal made again under an old name
        // finds its input still there and adds no second one.
        node_t* input = node_alloc();
        network_add_primary_input(graph->guards, input);
        // The node gets its own copy of the name because astg_delete_sig frees the signal's.
        network_change_node_name(graph->guards, input, util_strsav(name));
    }
    return signal;
}

} // namespace

// Type 0 accepts a signal of any type. A name names one signal whatever its type: if "a" is an
// input and is asked for as an output, the result is null even with create set.
astg_signal_t* astg_find_signal(astg_graph_t* graph, const char* name, int type, int create) {
    astg_signal_t* signal = astg_find_named_signal(graph, name);
    if (signal)
        return type == 0 || signal->type == type ? signal : nullptr;
    return create ? create_signal(graph, name, type) : nullptr;
}

astg_signal_t* astg_find_named_signal(astg_graph_t* graph, const char* name) {
    return name ? astg_index_signal(graph, name) : nullptr;
}

namespace {

// Undoes the index entry, list links and counts of create_signal but frees nothing, so deleting
// and detaching can share it.
void unlink_signal(astg_graph_t* graph, astg_signal_t* signal) {
    astg_index_remove_signal(graph, signal);
    if (signal->prev)
        signal->prev->next = signal->next;
    else
        graph->first_signal = signal->next;
    if (signal->next)
        signal->next->prev = signal->prev;
    else
        graph->last_signal = signal->prev;
    graph->n_signal--;
    if (signal->type == ASTG_OUTPUT_SIG || signal->type == ASTG_INTERNAL_SIG)
        graph->n_noninput--;
}

} // namespace

void astg_delete_sig(astg_graph_t* graph, astg_signal_t* signal) {
    if (!signal)
        return;
    // Must come before the frees, since it still reads the signal's links and type.
    unlink_signal(graph, signal);
    FREE(signal->name);
    array_free(signal->lock_list);
    FREE(signal);
}

// Tries "is0", "is1" and so on until a name is free. The counter also advances past taken names,
// so later calls do not try them again.
astg_signal_t* astg_new_sig(astg_graph_t* graph, int type) {
    std::string name;
    do
        name = "is" + std::to_string(graph->dummy_counter++);
    while (astg_find_named_signal(graph, name.c_str()));
    return astg_find_signal(graph, name.c_str(), type, 1);
}

char* astg_signal_name(astg_signal_t* signal) { return signal->name; }

int astg_signal_type(astg_signal_t* signal) { return signal->type; }

astg_scode astg_signal_bit(astg_signal_t* signal) { return signal->state_bit; }

astg_scode astg_state_bit(astg_signal_t* signal) { return signal->state_bit; }

int astg_is_input(astg_signal_t* signal) { return signal->type == ASTG_INPUT_SIG; }

int astg_is_noninput(astg_signal_t* signal) {
    return signal->type == ASTG_OUTPUT_SIG || signal->type == ASTG_INTERNAL_SIG;
}

int astg_is_dummy(astg_signal_t* signal) { return signal->type == ASTG_DUMMY_SIG; }

// Changes the caller's code in place and returns it: with state_bit 0x4, code 0x3 becomes 0x7 for
// level 1 and stays 0x3 for level 0. A signal whose bit is 0 changes nothing.
astg_scode astg_set_level(astg_signal_t* signal, astg_scode* code, int level) {
    if (level)
        *code |= signal->state_bit;
    else
        *code &= ~signal->state_bit;
    return *code;
}

int astg_get_level(astg_signal_t* signal, astg_scode code) {
    return (code & signal->state_bit) != 0;
}

// Takes the signal out of the graph but keeps its memory, so pointers to it stay valid. The
// detached list is linked through next only.
void astg_detach_sig(astg_graph_t* graph, astg_signal_t* signal) {
    unlink_signal(graph, signal);
    signal->prev = nullptr;
    signal->next = graph->detached_signals;
    graph->detached_signals = signal;
}
