// The debugging dump of a phase search state.
#include <cstdio>

#include "phase/phase_internal.h"
#include "quor.h"

// Writes a search state to quorout as a table, one line per entry of phase->rows, and ends with
// the recorded cost. The state is only read.
void phase_print(phase_t* phase) {
    fprintf(quorout, "\n");
    fprintf(quorout, "r# name pos,neg,save,");
    fprintf(quorout, "inverted,invertible,marked elements\n");
    int number = 0;
    for (sm_row_t* row : phase->rows) {
        phase_node_t* record = phase_record_of(row);
        // Counts positions in phase->rows; it is not row->row_num.
        fprintf(quorout, "%2d", number++);
        fprintf(quorout, " %5s ", node_name(record->node));
        fprintf(quorout, " %1d", record->pos);
        fprintf(quorout, ",%1d", record->neg);
        fprintf(quorout, ",%2d", record->save);
        fprintf(quorout, record->inverted ? ",i" : ",n");
        fprintf(quorout, record->invertible ? ",i" : ",n");
        fprintf(quorout, record->marked ? ",m" : ",u  ");
        // Each element shows its phase and then the fanout's name, found by column number: " 1(g)"
        // means g takes this node's complement.
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            fprintf(quorout, " %1d(%s)", phase_of(e), node_name(phase->nodes[e->col_num]));
        fprintf(quorout, "\n");
    }
    fprintf(quorout, "cost = %6.0f\n", phase->cost);
}
