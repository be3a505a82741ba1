// The table of fanout algorithms and their tunable properties: the array
// built from it, selection of the enabled algorithms, setting and printing
// of properties, and the preparation of a run.
#include <cstdlib>
#include <cstring>

#include "map/fanout_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Two constant tables are turned, on the first request, into one array that lives until it is
// freed and carries later changes. Selection flips the on flags, and setting a parameter stores a
// number in a property; neither reaches an algorithm by itself. Starting a run does that: for each
// enabled algorithm it passes the property values to their update functions and then calls init,
// so selection and settings must come before it.
struct algorithm_row_t {
    int number; // 0 ends the table
    const char* name;
    void (*init)(network_t* network, fanout_alg_t* alg);
    int on;
};

// The value is only the default copied into the array; update later carries the current value to
// the place where the algorithm reads it.
struct property_row_t {
    int number; // the algorithm's; 0 ends the table
    const char* name;
    int value;
    void (*update)(fanout_alg_t* alg, fanout_prop_t* prop);
};

// An algorithm's array index is its number minus 1, so "lt_trees", number 2, has index 1. The last
// column holds the state used until a caller names algorithms.
const algorithm_row_t fanout_algorithms[] = {
    {1, "noalg", noalg_init, 1},
    {2, "lt_trees", lt_trees_init, 1},
    {3, "two_level", two_level_init, 1},
    {4, "fanout_dump", fanout_dump_init, 0},
    {5, "mixed_lt_trees", mixed_lt_trees_init, 1},
    {6, "bottom_up", bottom_up_init, 1},
    {7, "balanced", balanced_init, 1},
    {8, "top_down", top_down_init, 0},
    {0, nullptr, nullptr, 0},
};

// Rows must be grouped by algorithm and follow the order of the algorithm table, because the
// builder reads both tables in one forward pass. A misplaced row would stop the pass there and
// leave the algorithms after it without properties.
const property_row_t fanout_properties[] = {
    {1, "min_size", 1, fanout_opt_update_size_threshold},
    {1, "peephole", 1, fanout_opt_update_peephole_flag},
    {2, "min_size", 1, fanout_opt_update_size_threshold},
    {2, "peephole", 1, fanout_opt_update_peephole_flag},
    {2, "max_gaps", 5, lt_trees_set_max_n_gaps},
    {3, "min_size", 2, fanout_opt_update_size_threshold},
    {3, "peephole", 1, fanout_opt_update_peephole_flag},
    {4, "min_size", 2, fanout_opt_update_size_threshold},
    {4, "peephole", 0, fanout_opt_update_peephole_flag},
    {4, "dump_threshold", 20, fanout_dump_set_dump_threshold},
    {5, "min_size", 1, fanout_opt_update_size_threshold},
    {5, "peephole", 1, fanout_opt_update_peephole_flag},
    {5, "max_gaps", 3, mixed_lt_trees_set_max_n_gaps},
    {5, "max_x", 10, mixed_lt_trees_set_max_x_index},
    {5, "max_y", 10, mixed_lt_trees_set_max_y_index},
    {6, "min_size", 2, fanout_opt_update_size_threshold},
    {6, "peephole", 1, fanout_opt_update_peephole_flag},
    {7, "min_size", 2, fanout_opt_update_size_threshold},
    {7, "peephole", 1, fanout_opt_update_peephole_flag},
    {8, "min_size", 2, fanout_opt_update_size_threshold},
    {8, "peephole", 1, fanout_opt_update_peephole_flag},
    {8, "mode", 6, top_down_set_mode},
    {8, "debug", 0, top_down_set_debug},
    {0, nullptr, 0, nullptr},
};

// The algorithm array, built on first use.
array_t* list_of_algs = nullptr;

array_t* build_fanout_algs() {
    array_t* algs = array_make(fanout_alg_t, 0);
    // This cursor is not reset between algorithms: after "noalg" takes its two rows it stands on
    // the first row of "lt_trees". The closing row's 0 matches no algorithm, so the inner loop
    // cannot run past the table.
    const property_row_t* property = fanout_properties;
    for (const algorithm_row_t* row = fanout_algorithms; row->number != 0; row++) {
        fanout_alg_t alg = {};
        // The name still points at the table's string literal, so it must be neither changed nor
        // freed.
        alg.name = (char*)row->name;
        alg.on = row->on;
        alg.init = row->init;
        alg.properties = array_make(fanout_prop_t, 0);
        /* the property rows carrying this algorithm's number, in order */
        for (; property->number == row->number; property++) {
            fanout_prop_t prop = {(char*)property->name, property->value, property->update};
            array_store_last(fanout_prop_t, alg.properties, prop);
        }
        array_store_last(fanout_alg_t, algs, alg);
    }
    return algs;
}

// The algorithm named by the word, or -1.
int find_algorithm(array_t* algs, const char* word) {
    for (int i = 0; i < array_length(algs); i++)
        if (strcmp(fanout_alg_at(algs, i)->name, word) == 0)
            return i;
    return -1;
}

// The flag is compared by value, so an algorithm appears in one of the two printed lists only if
// on is exactly 0 or 1.
void print_algs_with_state(array_t* algs, int on) {
    for (int i = 0; i < array_length(algs); i++) {
        fanout_alg_t* alg = fanout_alg_at(algs, i);
        if (alg->on == on)
            fprintf(quorout, "\"%s\" ", alg->name);
    }
    fprintf(quorout, "\n");
}

} // namespace

// Without words the current selection is returned unchanged. With words the selection is replaced:
// "noalg" stays on whatever is named, and a word that matches no algorithm is skipped. Given
// "balanced", only "noalg" and "balanced" end up on.
array_t* fanout_opt_get_fanout_alg(int argc, char** argv) {
    if (!list_of_algs)
        list_of_algs = build_fanout_algs();
    if (argc == 0)
        return list_of_algs;
    for (int i = 0; i < array_length(list_of_algs); i++) {
        fanout_alg_t* alg = fanout_alg_at(list_of_algs, i);
        alg->on = strcmp(alg->name, "noalg") == 0;
    }
    for (int w = 0; w < argc; w++) {
        int i = find_algorithm(list_of_algs, argv[w]);
        if (i >= 0)
            fanout_alg_at(list_of_algs, i)->on = 1;
    }
    return list_of_algs;
}

// Property arrays go first because they are reached through the outer array. The null pointer
// makes the next request rebuild from the tables, which drops earlier selections and settings.
void fanout_opt_free_fanout_algs() {
    if (!list_of_algs)
        return;
    for (int i = 0; i < array_length(list_of_algs); i++)
        array_free(fanout_alg_at(list_of_algs, i)->properties);
    array_free(list_of_algs);
    list_of_algs = nullptr;
}

void fanout_opt_print_fanout_alg(array_t* algs) {
    fprintf(quorout, "fanout algs in use: ");
    print_algs_with_state(algs, 1);
    fprintf(quorout, "fanout algs not in use: ");
    print_algs_with_state(algs, 0);
}

// Takes an algorithm name, a property name and a value, and reports the algorithm's index, or -1
// if nothing was accepted. For "lt_trees max_gaps 7" it stores 7 and sets the index to 1.
void fanout_opt_set_fanout_param(array_t* algs, int n, char** words, int* index) {
    *index = -1;
    if (n == 0)
        return;
    int i = find_algorithm(algs, words[0]);
    if (i < 0)
        return;
    // A name alone changes nothing but still yields the index, which fanout_opt_print_fanout_param
    // can then take.
    if (n == 1) {
        *index = i;
        return;
    }
    fanout_alg_t* alg = fanout_alg_at(algs, i);
    for (int k = 0; k < array_length(alg->properties); k++) {
        fanout_prop_t* prop = array_slot<fanout_prop_t>(alg->properties, k);
        if (strcmp(prop->name, words[1]) != 0)
            continue;
        // A known property without exactly one value leaves the index at -1.
        if (n != 3)
            return;
        prop->value = (int)strtol(words[2], nullptr, 10);
        *index = i;
        return;
    }
}

// The index must be a valid position; the -1 of a failed lookup has to be caught by the caller.
void fanout_opt_print_fanout_param(array_t* algs, int index) {
    fanout_alg_t* alg = fanout_alg_at(algs, index);
    fprintf(quorout, "property list of alg \"%s\"\n", alg->name);
    for (int k = 0; k < array_length(alg->properties); k++) {
        fanout_prop_t* prop = array_slot<fanout_prop_t>(alg->properties, k);
        fprintf(quorout, "%s --> %d\n", prop->name, prop->value);
    }
}

void fanout_opt_update_size_threshold(fanout_alg_t* alg, fanout_prop_t* prop) {
    alg->min_size = prop->value;
}

void fanout_opt_update_peephole_flag(fanout_alg_t* alg, fanout_prop_t* prop) {
    alg->peephole = prop->value;
}

// Updates run before init so that init can rely on the settings. A disabled algorithm gets
// neither, so its changed properties stay in the array until a run in which it is on.
void fanout_opt_init_algorithms(array_t* algs, network_t* network) {
    for (int i = 0; i < array_length(algs); i++) {
        fanout_alg_t* alg = fanout_alg_at(algs, i);
        if (!alg->on)
            continue;
        for (int k = 0; k < array_length(alg->properties); k++) {
            fanout_prop_t* prop = array_slot<fanout_prop_t>(alg->properties, k);
            prop->update(alg, prop);
        }
        alg->init(network, alg);
    }
}
