// The consistency check of a phase search state (option -c of phase): the
// recorded cost and saves against ones computed afresh, and its test hook.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "phase/phase_internal.h"
#include "quor.h"

int phase_check_failed = 0;

namespace {

std::string corrupt_name;
bool corrupt_armed = false;

} // namespace

int phase_consistent(phase_t* phase) {
    int sound = 1;

    /* the cost */
    double computed = phase_compute_cost(phase);
    if (std::fabs(computed - phase->cost) > 0.00001) {
        fprintf(quorerr, "Error: inverter savings are not correct\n");
        fprintf(quorerr, "Computed cost: %f\n", computed);
        fprintf(quorerr, "Recorded cost: %f\n", phase->cost);
        sound = 0;
    }

    /* every row */
    for (sm_row_t* row : phase->rows) {
        phase_node_t* record = phase_record_of(row);
        if (record->invertible && record->node->type != NODE_INTERNAL) {
            fprintf(quorerr, "Error, %s ", node_name(record->node));
            fprintf(quorerr, "is not INTERNAL, but invertible\n");
            sound = 0;
        }
        int save = phase_compute_save(phase, row);
        if (save != record->save) {
            fprintf(quorerr, "inv_save(%-10s) ", node_name(record->node));
            fprintf(quorerr, "recorded: %d, ", record->save);
            fprintf(quorerr, "computed: %d\n", save);
            sound = 0;
        }
    }

    /* a failure stops the search (the command then fails) */
    if (!sound) {
        fprintf(quorerr, "Did not pass phase consistency check\n");
        phase_check_failed = 1;
    }
    return sound;
}

void phase_corrupt_next_save(const char* name) {
    corrupt_armed = name != nullptr;
    corrupt_name = name ? name : "";
}

void phase_apply_save_hook(phase_t* phase) {
    if (!corrupt_armed)
        return;
    corrupt_armed = false;
    for (sm_row_t* row : phase->rows)
        if (corrupt_name == node_name(phase_record_of(row)->node))
            phase_record_of(row)->save++;
}
