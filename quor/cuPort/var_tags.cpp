// Per-variable attributes kept for clients: the variable's type (primary
// input, present state, next state), its pair index, its grouping state
// for lazy reordering, and whether it is bound in place.
#include "cuPort/cuPort_internal.h"

namespace {

// Reads a variable's attributes; 0 for an index out of range.
int read_attributes(bdd_manager_t* mgr, int index, bdd_var_attributes_t* a) {
    // Valid indices run from 0 to dd_var_count - 1. On refusal *a is left unwritten, so callers
    // must test the result before using it.
    if (index < 0 || index >= dd_var_count(mgr))
        return 0;
    // The attribute array can be shorter than the variable count. With 10 variables and 4 entries,
    // index 7 is valid but has no entry, so it reads as all zero fields instead of running past
    // the array.
    array_t* all = bdd_port(mgr)->attributes;
    *a = index < array_length(all) ? array_item(bdd_var_attributes_t, all, index)
                                   : bdd_var_attributes_t{};
    return 1;
}

void write_attributes(bdd_manager_t* mgr, int index, const bdd_var_attributes_t& a) {
    array_store(bdd_var_attributes_t, bdd_port(mgr)->attributes, index, a);
}

// Sets one field of a variable's attributes: 1, or 0 out of range.
int set_field(bdd_manager_t* mgr, int index, int bdd_var_attributes_t::*field, int value) {
    bdd_var_attributes_t a;
    if (!read_attributes(mgr, index, &a))
        return 0;
    a.*field = value;
    // The whole record goes back, so the fields other than the chosen one keep the values just
    // read.
    write_attributes(mgr, index, a);
    return 1;
}

// Whether one field of a variable's attributes holds a value: 1 or 0, -1
// out of range.
int field_is(bdd_manager_t* mgr, int index, int bdd_var_attributes_t::*field, int value) {
    // Callers must compare the result with 1 rather than test it for truth, since the -1 for a bad
    // index also counts as true.
    bdd_var_attributes_t a;
    if (!read_attributes(mgr, index, &a))
        return -1;
    return a.*field == value;
}

// The type is a single field, so setting one kind replaces the former: a variable is never primary
// input and next state at once.
int set_type(bdd_manager_t* mgr, int index, int type) {
    return set_field(mgr, index, &bdd_var_attributes_t::type, type);
}
int has_type(bdd_manager_t* mgr, int index, int type) {
    return field_is(mgr, index, &bdd_var_attributes_t::type, type);
}
int set_grouping(bdd_manager_t* mgr, int index, int grouping) {
    return set_field(mgr, index, &bdd_var_attributes_t::grouping, grouping);
}
int has_grouping(bdd_manager_t* mgr, int index, int grouping) {
    return field_is(mgr, index, &bdd_var_attributes_t::grouping, grouping);
}

} // namespace

int bdd_set_pi_var(bdd_manager_t* mgr, int index) {
    return set_type(mgr, index, VAR_PRIMARY_INPUT);
}
int bdd_set_ps_var(bdd_manager_t* mgr, int index) {
    return set_type(mgr, index, VAR_PRESENT_STATE);
}
int bdd_set_ns_var(bdd_manager_t* mgr, int index) { return set_type(mgr, index, VAR_NEXT_STATE); }
int bdd_is_pi_var(bdd_manager_t* mgr, int index) { return has_type(mgr, index, VAR_PRIMARY_INPUT); }
int bdd_is_ps_var(bdd_manager_t* mgr, int index) { return has_type(mgr, index, VAR_PRESENT_STATE); }
int bdd_is_ns_var(bdd_manager_t* mgr, int index) { return has_type(mgr, index, VAR_NEXT_STATE); }

int bdd_set_pair_index(bdd_manager_t* mgr, int index, int pair_index) {
    return set_field(mgr, index, &bdd_var_attributes_t::pair_index, pair_index);
}
// A valid variable without a stored entry gives 0, the same answer as a stored pair index of 0.
int bdd_read_pair_index(bdd_manager_t* mgr, int index) {
    bdd_var_attributes_t a;
    return read_attributes(mgr, index, &a) ? a.pair_index : -1;
}

// For an index out of range has_grouping gives -1, not 1, so control falls through to
// set_grouping, which returns 0. An ungroup mark does not hold here: it is overwritten with
// GROUP_SOFT.
int bdd_set_var_to_be_grouped(bdd_manager_t* mgr, int index) {
    /* a hard group stays hard */
    if (has_grouping(mgr, index, GROUP_HARD) == 1)
        return 1;
    return set_grouping(mgr, index, GROUP_SOFT);
}
// Clears soft and hard groups alike, but an ungroup mark stays and still counts as success.
int bdd_reset_var_to_be_grouped(bdd_manager_t* mgr, int index) {
    if (has_grouping(mgr, index, GROUP_UNGROUP) == 1)
        return 1;
    return set_grouping(mgr, index, GROUP_NONE);
}
// Soft and hard both count. The second query also supplies the error: for a bad index soft is -1,
// and has_grouping returns -1 again.
int bdd_is_var_to_be_grouped(bdd_manager_t* mgr, int index) {
    int soft = has_grouping(mgr, index, GROUP_SOFT);
    return soft == 1 ? 1 : has_grouping(mgr, index, GROUP_HARD);
}
int bdd_set_var_hard_group(bdd_manager_t* mgr, int index) {
    return set_grouping(mgr, index, GROUP_HARD);
}
int bdd_is_var_hard_group(bdd_manager_t* mgr, int index) {
    return has_grouping(mgr, index, GROUP_HARD);
}
// Overwrites unconditionally, even a hard group, which bdd_set_var_to_be_grouped would have kept.
int bdd_set_var_to_be_ungrouped(bdd_manager_t* mgr, int index) {
    return set_grouping(mgr, index, GROUP_UNGROUP);
}
int bdd_is_var_to_be_ungrouped(bdd_manager_t* mgr, int index) {
    return has_grouping(mgr, index, GROUP_UNGROUP);
}

int bdd_bind_var(bdd_manager_t* mgr, int index) {
    return set_field(mgr, index, &bdd_var_attributes_t::bound, 1);
}
int bdd_unbind_var(bdd_manager_t* mgr, int index) {
    return set_field(mgr, index, &bdd_var_attributes_t::bound, 0);
}
