// The PLA record: creation, release and the table of PLA type codes.
#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

// Table of type-option names with their codes, ended by a null name, and the life cycle of a PLA
// record. new_PLA nulls every pointer, and the later functions rely on that: they test covers,
// pairing and labels against null before going into them. The record owns its covers, phase,
// pairing, labels, file name and symbolic groups, so free_PLA releases them with it. The number of
// labels comes from the global cube, which must still describe this PLA when the record is
// released.
const pla_type_entry_t pla_types[] = {
    {"-f", F_TYPE},
    {"-r", R_TYPE},
    {"-d", D_TYPE},
    {"-fd", FD_TYPE},
    {"-fr", FR_TYPE},
    {"-dr", DR_TYPE},
    {"-fdr", FDR_TYPE},
    {"-fc", F_TYPE | CONSTRAINTS_TYPE},
    {"-rc", R_TYPE | CONSTRAINTS_TYPE},
    {"-dc", D_TYPE | CONSTRAINTS_TYPE},
    {"-fdc", FD_TYPE | CONSTRAINTS_TYPE},
    {"-frc", FR_TYPE | CONSTRAINTS_TYPE},
    {"-drc", DR_TYPE | CONSTRAINTS_TYPE},
    {"-fdrc", FDR_TYPE | CONSTRAINTS_TYPE},
    {"-pleasure", PLEASURE_TYPE},
    {"-eqn", EQNTOTT_TYPE},
    {"-eqntott", EQNTOTT_TYPE},
    {"-kiss", KISS_TYPE},
    {"-cons", CONSTRAINTS_TYPE},
    {"-scons", SYMBOLIC_CONSTRAINTS_TYPE},
    {nullptr, 0},
};

// Releases a list of symbolic groups with their member and value-name lists.
// A value name taken over by the labels has its pointer cleared there.
void free_symbolic_groups(symbolic_group_t* group) {
    while (group) {
        symbolic_group_t* next_group = group->next;
        // The successor is saved in the loop condition's companion variable because FREE(m) ends
        // the life of m->next.
        for (symbolic_member_t *m = group->members, *next; m; m = next) {
            next = m->next;
            FREE(m);
        }
        for (symbolic_value_name_t *n = group->value_names, *next; n; n = next) {
            next = n->next;
            FREE(n->name);
            FREE(n);
        }
        FREE(group);
        group = next_group;
    }
}

PLA_t* new_PLA() {
    PLA_t* PLA = ALLOC(PLA_t, 1);
    PLA->on_set = PLA->dc_set = PLA->off_set = nullptr;
    PLA->file_name = nullptr;
    PLA->pla_type = 0;
    PLA->phase = nullptr;
    PLA->pairing = nullptr;
    PLA->labels = nullptr;
    PLA->symbolic_inputs = PLA->symbolic_outputs = nullptr;
    return PLA;
}

// Takes over F, D and R after releasing the old covers. A cover the record already holds must not
// be passed back in, since it would be stored after its release; null leaves that cover absent.
void PLA_set_covers(PLA_t* PLA, set_family_t* F, set_family_t* D, set_family_t* R) {
    if (PLA->on_set)
        sf_free(PLA->on_set);
    if (PLA->dc_set)
        sf_free(PLA->dc_set);
    if (PLA->off_set)
        sf_free(PLA->off_set);
    PLA->on_set = F;
    PLA->dc_set = D;
    PLA->off_set = R;
}

void free_PLA(PLA_t* PLA) {
    if (PLA->on_set)
        sf_free(PLA->on_set);
    if (PLA->dc_set)
        sf_free(PLA->dc_set);
    if (PLA->off_set)
        sf_free(PLA->off_set);
    FREE(PLA->phase);
    // The two arrays hang off the pairing, so they go before it.
    if (PLA->pairing) {
        FREE(PLA->pairing->first_vars);
        FREE(PLA->pairing->second_vars);
        FREE(PLA->pairing);
    }
    if (PLA->labels) {
        for (int i = 0; i < cube.num_parts; i++)
            FREE(PLA->labels[i]);
        FREE(PLA->labels);
    }
    FREE(PLA->file_name);
    free_symbolic_groups(PLA->symbolic_inputs);
    free_symbolic_groups(PLA->symbolic_outputs);
    FREE(PLA);
}
