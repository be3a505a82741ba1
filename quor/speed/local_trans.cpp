// The table of local transformations of the restructuring engine, the
// package's current selection of active ones and the accessors that walk it.
#include <cstring>

#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

// Keeps one shared, switchable copy of a constant table of transformations. sp_get_local_trans
// builds the copy on first need and sets its switches, while the counting, printing and indexing
// functions read a selection passed to them directly or through the options. Because callers
// receive the same array, a later call with names changes what earlier holders see.
// sp_free_local_trans ends its life, after which the next request starts again from the table.
const local_trans_t local_transforms[SP_NUM_LOCAL_TRANS] = {
    {"noalg", sp_noalg_opt, new_delay_arrival, 0, 0, 0},
    {"repower", sp_fanout_opt, new_delay_required, 0, 0, 1},
    {"fanout", sp_fanout_opt, new_delay_required, 1, 0, 1},
    {"duplicate", sp_duplicate_opt, new_delay_required, 1, 0, 1},
    {"and_or", sp_and_or_opt, new_delay_arrival, 2, 0, 0},
    {"divisor", sp_divisor_opt, new_delay_arrival, 2, 1, 0},
    {"2c_kernel", sp_2c_kernel_opt, new_delay_arrival, 2, 0, 0},
    {"comp_div", sp_comp_div_opt, new_delay_arrival, 2, 0, 0},
    {"comp_2c", sp_comp_2c_opt, new_delay_arrival, 2, 0, 0},
    {"cofactor", sp_cofactor_opt, new_delay_arrival, 2, 0, 0},
    {"bypass", sp_bypass_opt, new_delay_arrival, 2, 0, 0},
    {"dualize", sp_dual_opt, new_delay_slack, 2, 0, 2},
};

namespace {

// The selection: heap copies of the table rows, in table order.
array_t* array_of_methods = nullptr;

local_trans_t* row_of(array_t* selection, int i) {
    return array_item(local_trans_t*, selection, i);
}

void print_rows(array_t* selection, const char* heading, int on) {
    fprintf(quorout, "%s", heading);
    for (int i = 0; i < array_length(selection); i++) {
        local_trans_t* row = row_of(selection, i);
        if (row->on == on)
            fprintf(quorout, "\"%s\" ", row->name);
    }
    fprintf(quorout, "\n");
}

} // namespace

// With no names the current switches are returned as they stand, so an earlier choice persists
// rather than reverting to the table's defaults.
array_t* sp_get_local_trans(int argc, char** names) {
    /* the first call copies the table with its default switches */
    if (!array_of_methods) {
        array_of_methods = array_make(local_trans_t*, SP_NUM_LOCAL_TRANS);
        for (const local_trans_t& row : local_transforms) {
            local_trans_t* copy = ALLOC(local_trans_t, 1);
            *copy = row;
            array_store_last(local_trans_t*, array_of_methods, copy);
        }
    }
    if (argc == 0)
        return array_of_methods;

    /* only the named rows active; unknown names are ignored */
    for (int i = 0; i < array_length(array_of_methods); i++) {
        local_trans_t* row = row_of(array_of_methods, i);
        // Clearing the switch before the name search makes each call replace the previous choice:
        // asking for "fanout" alone turns "repower" off, though both use sp_fanout_opt.
        row->on = 0;
        for (int k = 0; k < argc; k++)
            if (strcmp(row->name, names[k]) == 0)
                row->on = 1;
    }
    return array_of_methods;
}

// Takes the caller's pointer by address so it can be nulled, which makes a second call through the
// same variable harmless. Other copies of the pointer are left dangling.
void sp_free_local_trans(array_t** selection) {
    if (!selection || !*selection)
        return;
    // The array holds only pointers, so the row copies must be freed before it.
    for (int i = 0; i < array_length(*selection); i++) {
        local_trans_t* row = row_of(*selection, i);
        FREE(row);
    }
    // Dropping the shared pointer here makes the next sp_get_local_trans build a new copy instead
    // of returning freed memory.
    if (*selection == array_of_methods)
        array_of_methods = nullptr;
    array_free(*selection);
    *selection = nullptr;
}

void sp_print_local_trans(array_t* selection) {
    if (!selection)
        return;
    print_rows(selection, "Tech-Indep methods in use: ", 1);
    print_rows(selection, "Tech-Indep methods not in use: ", 0);
}

int sp_num_active_local_trans(speed_options_t* options) {
    array_t* selection = options->local_trans;
    int count = 0;
    for (int i = 0; selection && i < array_length(selection); i++)
        count += row_of(selection, i)->on ? 1 : 0;
    return count;
}

// Only active rows are counted. A type above 2 gives -1, distinct from the 0 that a missing
// selection or no match gives.
int sp_num_local_trans_of_type(speed_options_t* options, int type) {
    if (type > 2)
        return -1;
    array_t* selection = options->local_trans;
    int count = 0;
    for (int i = 0; selection && i < array_length(selection); i++) {
        local_trans_t* row = row_of(selection, i);
        count += (row->on && row->type == type) ? 1 : 0;
    }
    return count;
}

// The index is a position among all rows, active or not: 2 is "fanout" in a selection copied from
// the table, even when "repower" is off. Callers that want active rows must test the switch
// themselves.
local_trans_t* sp_local_trans_from_index(speed_options_t* options, int index) {
    array_t* selection = options->local_trans;
    if (!selection || index < 0 || index >= array_length(selection))
        return nullptr;
    return row_of(selection, index);
}
