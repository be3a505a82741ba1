// The state transition graph record: allocation, release and deep copy, and
// the copies of its name arrays and its clock record.
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

// A new array of new copies of the strings, in order; null for null.
array_t* copy_name_array(array_t* names) {
    if (!names)
        return nullptr;
    array_t* copy = array_make(char*, array_length(names));
    for (int i = 0; i < array_length(names); i++)
        array_store_last(char*, copy, util_strsav(array_item(char*, names, i)));
    return copy;
}

void free_name_array(array_t* names) {
    if (!names)
        return;
    for (int i = 0; i < array_length(names); i++) {
        char* name = array_item(char*, names, i);
        FREE(name);
    }
    array_free(names);
}

void free_graph_slots(gGeneric* slots) {
    free_name_array((array_t*)slots[STG_INPUT_NAMES]);
    free_name_array((array_t*)slots[STG_OUTPUT_NAMES]);
    free_clock_data((stg_clock_data_t*)slots[STG_CLOCK_DATA]);
}

// What a copy takes on while it is made: the label store (taken on from
// the first stored label when the copy has none yet) and the copies of the
// original's start and current states.
struct copy_context_t {
    label_store_t* store;
    vertex_t* start;
    vertex_t* current;
    vertex_t* start_copy = nullptr;
    vertex_t* current_copy = nullptr;
};

// A state copied word for word gets its own copies of its strings.
void own_state_strings(vertex_t* original, vertex_t* copy, void* context) {
    auto* made = static_cast<copy_context_t*>(context);
    gGeneric* slots = (gGeneric*)copy->user_data;
    slots[STG_STATE_NAME] = util_strsav((const char*)slots[STG_STATE_NAME]);
    slots[STG_STATE_ENCODING] = util_strsav((const char*)slots[STG_STATE_ENCODING]);
    if (original == made->start)
        made->start_copy = copy;
    if (original == made->current)
        made->current_copy = copy;
}

// A transition copied word for word gets the stored labels of the copy's
// store.
void own_transition_labels(edge_t*, edge_t* copy, void* context) {
    auto* made = static_cast<copy_context_t*>(context);
    gGeneric* slots = (gGeneric*)copy->user_data;
    for (int i : {STG_INPUT_CUBE, STG_OUTPUT_STRING})
        if (slots[i])
            slots[i] = stored_label(&made->store, (const char*)slots[i]);
}

// The graph's words as they are, except the states and the owned records,
// which the copy fills in afterwards.
gGeneric* copy_graph_words(gGeneric* slots) {
    gGeneric* copy = ALLOC(gGeneric, STG_ALL_GRAPH_SLOTS);
    for (int i = 0; i < STG_GRAPH_SLOTS; i++)
        copy[i] = slots[i];
    copy[STG_LABEL_STORE] = nullptr;
    copy[STG_START_STATE] = copy[STG_CURRENT_STATE] = nullptr;
    copy[STG_INPUT_NAMES] = copy[STG_OUTPUT_NAMES] = copy[STG_CLOCK_DATA] = nullptr;
    return copy;
}

} // namespace

void stg_internal::free_clock_data(stg_clock_data_t* clock) {
    if (!clock)
        return;
    FREE(clock->name);
    FREE(clock);
}

stg_t* stg_alloc() {
    stg_t* stg = g_alloc_static(STG_ALL_GRAPH_SLOTS, STG_STATE_SLOTS, STG_TRANSITION_SLOTS);
    g_set_g_slot_static(stg, STG_START_STATE, nullptr);
    g_set_g_slot_static(stg, STG_CURRENT_STATE, nullptr);
    set_int(stg, STG_NUM_INPUTS, 0);
    set_int(stg, STG_NUM_OUTPUTS, 0);
    set_int(stg, STG_NUM_TRANSITIONS, 0);
    set_int(stg, STG_NUM_STATES, 0);
    g_set_g_slot_static(stg, STG_INPUT_NAMES, nullptr);
    g_set_g_slot_static(stg, STG_OUTPUT_NAMES, nullptr);
    g_set_g_slot_static(stg, STG_CLOCK_DATA, nullptr);
    set_int(stg, STG_EDGE_KIND, 0);
    return stg;
}

namespace {

std::vector<stg_free_hook_t>& free_hooks() {
    static std::vector<stg_free_hook_t> hooks;
    return hooks;
}

} // namespace

void stg_add_free_hook(stg_free_hook_t hook) {
    auto& hooks = free_hooks();
    if (std::find(hooks.begin(), hooks.end(), hook) == hooks.end())
        hooks.push_back(hook);
}

void stg_free(stg_t* stg) {
    if (!stg)
        return;
    for (stg_free_hook_t hook : free_hooks())
        hook(stg);
    /* the labels go last: the release of the transitions looks at them */
    label_store_t* store = (label_store_t*)g_get_g_slot_static(stg, STG_LABEL_STORE);
    g_free_static(stg, free_graph_slots, stg_free_slot_strings, stg_free_slot_strings);
    free_label_store(store);
}

stg_t* stg_dup(stg_t* stg) {
    if (!stg)
        return nullptr;

    /* states and transitions in order with copies of their strings (the
       labels shared through the store); the counts word for word; start
       and current state: the copies of the original's */
    label_store_t* store = (label_store_t*)g_get_g_slot_static(stg, STG_LABEL_STORE);
    share_label_store(store);
    copy_context_t made{store, get_state(stg, STG_START_STATE), get_state(stg, STG_CURRENT_STATE)};
    stg_t* copy = g_dup_static_each(stg, copy_graph_words, own_state_strings,
                                    own_transition_labels, &made);
    g_set_g_slot_static(copy, STG_LABEL_STORE, made.store);
    g_set_g_slot_static(copy, STG_START_STATE, made.start_copy);
    g_set_g_slot_static(copy, STG_CURRENT_STATE, made.current_copy);

    /* names, clock record and edge kind */
    stg_copy_names(stg, copy);
    stg_copy_clock_data(stg, copy);
    return copy;
}

void stg_copy_names(stg_t* from, stg_t* to) {
    g_set_g_slot_static(to, STG_OUTPUT_NAMES, copy_name_array(get_names(from, STG_OUTPUT_NAMES)));
    g_set_g_slot_static(to, STG_INPUT_NAMES, copy_name_array(get_names(from, STG_INPUT_NAMES)));
}

void stg_copy_clock_data(stg_t* from, stg_t* to) {
    stg_clock_data_t* clock = get_clock(from);
    stg_clock_data_t* copy = nullptr;
    if (clock) {
        copy = ALLOC(stg_clock_data_t, 1);
        *copy = *clock;
        copy->name = util_strsav(clock->name);
    }
    g_set_g_slot_static(to, STG_CLOCK_DATA, copy);
    set_int(to, STG_EDGE_KIND, get_int(from, STG_EDGE_KIND));
}

void stg_release_names(stg_t* stg, int inputs) {
    free_name_array(stg_get_names(stg, inputs));
    stg_set_names(stg, nullptr, inputs);
}
