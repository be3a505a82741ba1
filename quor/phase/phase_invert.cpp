// Moves of the phase search: the value of inverting a node, the best row,
// inverting one node with the incremental update of the saves, marks and
// random assignments.
#include <cstdio>

#include "phase/phase_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

const char* const phase_source = "phase/phase";

// Flips an element between phase 0 and 1; 2 stays.
void flip(sm_element_t* e) {
    if (phase_of(e) == 0)
        e->user_word = (void*)1L;
    else if (phase_of(e) == 1)
        e->user_word = (void*)0L;
}

// The rows whose save depends on the row's phase: the row itself, the rows
// of its fanouts, its fanins and their fanouts.
std::vector<sm_row_t*> affected_rows(phase_t* phase, sm_row_t* row) {
    std::vector<sm_row_t*> rows{row};
    auto add_fanouts = [&](sm_row_t* r) {
        for (sm_element_t* e = r->first_col; e; e = e->next_col)
            if (sm_row_t* fanout = phase_row_of(phase, e->col_num))
                rows.push_back(fanout);
    };
    add_fanouts(row);
    sm_col_t* column =
        row->row_num < phase->matrix->cols_size ? phase->matrix->cols[row->row_num] : nullptr;
    if (column)
        for (sm_element_t* e = column->first_row; e; e = e->next_row) {
            sm_row_t* fanin = phase_row_of(phase, e->row_num);
            rows.push_back(fanin);
            add_fanouts(fanin);
        }
    return rows;
}

} // namespace

double phase_value(sm_row_t* row) {
    phase_node_t* record = phase_record_of(row);
    if (!phase_keep_mapped())
        return record->save;
    double gate_area = lib_gate_area(lib_gate_of(record->node));
    double dual_area = lib_gate_area(phase_dual_gate(record->node));
    double d = record->inverted ? dual_area - gate_area : gate_area - dual_area;
    return lib_gate_area(phase_inv_gate()) * record->save + d;
}

sm_row_t* phase_get_best(phase_t* phase) {
    sm_row_t* best = nullptr;
    double best_value = 0.0;
    for (sm_row_t* row : phase->rows) {
        phase_node_t* record = phase_record_of(row);
        if (!record->invertible || record->marked)
            continue;
        double value = phase_value(row);
        if (!best || value > best_value) {
            best = row;
            best_value = value;
        }
    }
    return best;
}

void phase_invert(phase_t* phase, sm_row_t* row) {
    /* 1, 2: the node may be inverted; the cost falls by its value */
    phase_node_t* record = phase_record_of(row);
    if (!record->invertible)
        fail(phase_source, __LINE__, "phase_invert: try to invert an non-invertible node");
    double old_cost = phase->cost;
    phase->cost -= phase_value(row);

    /* 3: the node and the phases its readers see */
    record->inverted = 1 - record->inverted;
    int pos = record->pos;
    record->pos = record->neg;
    record->neg = pos;
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        flip(e);

    /* 4: the phases in which it reads its fanins */
    sm_col_t* column =
        row->row_num < phase->matrix->cols_size ? phase->matrix->cols[row->row_num] : nullptr;
    if (column)
        for (sm_element_t* e = column->first_row; e; e = e->next_row) {
            phase_node_t* fanin = phase_record_of(phase_row_of(phase, e->row_num));
            switch (phase_of(e)) {
            case 0:
                fanin->pos++;
                fanin->neg--;
                break;
            case 1:
                fanin->pos--;
                fanin->neg++;
                break;
            case 2:
                break;
            default:
                fail(phase_source, __LINE__, "phase_do_invert: wrong phase at a element");
            }
            flip(e);
        }

    /* 5: the saves that depend on it */
    for (sm_row_t* affected : affected_rows(phase, row))
        phase_record_of(affected)->save = phase_compute_save(phase, affected);

    /* 6: trace and check */
    if (phase_trace) {
        fprintf(quorout, "inverting %-10s: ", node_name(record->node));
        fprintf(quorout, "cost: %4.0f", old_cost);
        fprintf(quorout, " -> %4.0f\n", phase->cost);
    }
    if (phase_check)
        phase_consistent(phase);
}

double network_cost(phase_t* phase) { return phase->cost; }

void phase_mark(sm_row_t* row) { phase_record_of(row)->marked = 1; }

void phase_unmark_all(phase_t* phase) {
    for (sm_row_t* row : phase->rows)
        phase_record_of(row)->marked = 0;
}

void phase_random_assign(phase_t* phase) {
    for (sm_row_t* row : phase->rows)
        if (phase_record_of(row)->invertible && util_random() % 16384 >= 8192)
            phase_invert(phase, row);
}
