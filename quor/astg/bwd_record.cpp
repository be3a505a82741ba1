// The record the hazard-removal commands keep with every signal transition
// graph (hazards, added delays, the change count of the last synthesis and
// its input names), kept current by graph daemons, and the copy and release
// of hazard records.
#include <cstring>
#include <unordered_set>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "espresso/espresso.h"
#include "util/util.h"

namespace {

// Every record not yet released: graphs released after the package's
// daemons are gone (at shut-down) leave theirs here.
std::unordered_set<bwd_record_t*>& live_records() {
    // Allocated once on first use and never deleted, so the set outlives static destructors and
    // can still be used during shut-down.
    static auto* records = new std::unordered_set<bwd_record_t*>();
    return *records;
}

unsigned int* cube_copy(const unsigned int* cube) { return cube ? set_save(cube) : nullptr; }

// Takes the pointer by reference and nulls it, so releasing the same field twice does no harm.
void cube_release(unsigned int*& cube) {
    if (cube)
        set_free(cube);
    cube = nullptr;
}

// ALLOC leaves the memory uninitialised, so every field is set here. Both tables compare keys by
// their text and own them: free_record frees each key.
bwd_record_t* new_record() {
    bwd_record_t* record = ALLOC(bwd_record_t, 1);
    record->hazards = st_init_table(strcmp, st_strhash);
    record->delays = st_init_table(strcmp, st_strhash);
    record->change_count = 0;
    record->signal_names = array_make(char*, 0);
    live_records().insert(record);
    return record;
}

// array_item copies the struct but not what it points to, so freeing through the local copy
// releases the strings and cubes of the stored element.
void free_hazard_array(array_t* hazards) {
    for (int i = 0; i < array_length(hazards); i++) {
        bwd_hazard_t hazard = array_item(bwd_hazard_t, hazards, i);
        bwd_free_hazard(&hazard);
    }
    array_free(hazards);
}

// Accepts null. Keys and values are freed during the walk while their entries remain, so no lookup
// may happen before st_free_table drops the table.
void free_record(bwd_record_t* record) {
    if (!record)
        return;
    live_records().erase(record);
    st_generator_t* gen = st_init_gen(record->hazards);
    char *key, *value;
    while (st_gen(gen, &key, &value)) {
        FREE(key);
        free_hazard_array((array_t*)value);
    }
    st_free_gen(gen);
    st_free_table(record->hazards);
    gen = st_init_gen(record->delays);
    while (st_gen(gen, &key, &value)) {
        FREE(key);
        FREE(value);
    }
    st_free_gen(gen);
    st_free_table(record->delays);
    bwd_free_name_list(record->signal_names);
    FREE(record);
}

} // namespace

// Overwrites the target without releasing its old contents, so pass an unused struct or one
// already freed. The copy shares no string or cube with the source.
void bwd_dup_hazard(bwd_hazard_t* copy, const bwd_hazard_t* source) {
    copy->signal1 = util_strsav(source->signal1);
    copy->signal2 = util_strsav(source->signal2);
    copy->sense1 = source->sense1;
    copy->sense2 = source->sense2;
    copy->value = source->value;
    copy->on_cube1 = cube_copy(source->on_cube1);
    copy->off_cube1 = cube_copy(source->off_cube1);
    copy->on_cube2 = cube_copy(source->on_cube2);
    copy->off_cube2 = cube_copy(source->off_cube2);
}

// Releases only what the struct points to; the struct itself stays with the caller.
void bwd_free_hazard(bwd_hazard_t* hazard) {
    FREE(hazard->signal1);
    FREE(hazard->signal2);
    hazard->signal1 = hazard->signal2 = nullptr;
    cube_release(hazard->on_cube1);
    cube_release(hazard->off_cube1);
    cube_release(hazard->on_cube2);
    cube_release(hazard->off_cube2);
}

bwd_record_t* bwd_record(astg_graph_t* astg) { return (bwd_record_t*)astg_get_slot(astg, 0); }

void bwd_alloc_daemon(astg_graph_t* graph, astg_graph_t*) { astg_set_slot(graph, 0, new_record()); }

// Fills the record the copy already holds, so bwd_alloc_daemon must have run for it; if either
// record is missing, nothing is copied.
void bwd_dup_daemon(astg_graph_t* copy, astg_graph_t* source) {
    bwd_record_t* to = bwd_record(copy);
    bwd_record_t* from = bwd_record(source);
    if (!to || !from)
        return;
    // Taken from the new graph, not from the source's record.
    to->change_count = copy->change_count;

    /* hazards, each record copied with its cubes */
    st_generator_t* gen = st_init_gen(from->hazards);
    char *key, *value;
    while (st_gen(gen, &key, &value)) {
        if (!key || !value)
            continue;
        array_t* hazards = (array_t*)value;
        array_t* copies = array_make(bwd_hazard_t, array_length(hazards));
        for (int i = 0; i < array_length(hazards); i++) {
            bwd_hazard_t hazard, source_hazard = array_item(bwd_hazard_t, hazards, i);
            bwd_dup_hazard(&hazard, &source_hazard);
            array_store_last(bwd_hazard_t, copies, hazard);
        }
        st_insert(to->hazards, util_strsav(key), (char*)copies);
    }
    st_free_gen(gen);

    /* delays and names */
    gen = st_init_gen(from->delays);
    while (st_gen(gen, &key, &value)) {
        if (!key || !value)
            continue;
        // Each record needs its own double, because free_record frees every value; a shared one
        // would be freed twice.
        double* delay = ALLOC(double, 1);
        *delay = *(double*)value;
        st_insert(to->delays, util_strsav(key), (char*)delay);
    }
    st_free_gen(gen);
    for (int i = 0; i < array_length(from->signal_names); i++)
        array_store_last(char*, to->signal_names,
                         util_strsav(array_item(char*, from->signal_names, i)));
}

// Drops all hazards, delays and names, but leaves an empty record instead of null, so later
// readers still find valid tables.
void bwd_invalid_daemon(astg_graph_t* graph, astg_graph_t*) {
    free_record(bwd_record(graph));
    astg_set_slot(graph, 0, new_record());
}

void bwd_free_daemon(astg_graph_t* graph, astg_graph_t*) {
    bwd_forget_warnings(graph);
    free_record(bwd_record(graph));
    // With the slot cleared, bwd_record answers null instead of a dangling pointer.
    astg_set_slot(graph, 0, nullptr);
}
