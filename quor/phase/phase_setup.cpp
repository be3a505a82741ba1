// The search state of phase assignment: setting it up from a network (the
// phase matrix, the row records, saves and cost), copying and releasing it.
#include "phase/phase_internal.h"
#include "util/util.h"

namespace {

const char* const phase_source = "phase/phase";

// The node is a row of the matrix.
bool takes_part(node_t* node) {
    if (node->type == NODE_PO || node_num_fanout(node) == 0)
        return false;
    if (node->type == NODE_PI)
        return true;
    int function = node_function(node);
    return function != FUNC_BUF && function != FUNC_INV;
}

// The readers of `node` reached from the row `row`, `phase` the polarity
// in which they see the row's node: buffers are walked through, inverters
// flip the polarity, every other reader gets an element.
void walk_fanouts(sm_matrix_t* matrix, nodeindex_t* index, int row, node_t* node, int phase) {
    for (node_t* g : node_fanouts(node)) {
        int function = g->type == NODE_INTERNAL ? node_function(g) : FUNC_UNDEFINED;
        if (function == FUNC_BUF) {
            walk_fanouts(matrix, index, row, g, phase);
        } else if (function == FUNC_INV) {
            walk_fanouts(matrix, index, row, g, 1 - phase);
        } else {
            int column = nodeindex_insert(index, g);
            sm_element_t* element = sm_find(matrix, row, column);
            if (!element) {
                element = sm_insert(matrix, row, column);
                element->user_word = (void*)(long)phase;
            } else if (phase_of(element) != phase) {
                element->user_word = (void*)2L;
            }
        }
    }
}

// The record of a new row.
phase_node_t* new_record(node_t* node) {
    phase_node_t* record = ALLOC(phase_node_t, 1);
    *record = phase_node_t{};
    record->node = node;
    int internal = node->type == NODE_INTERNAL;
    if (!phase_keep_mapped()) {
        record->invertible = internal;
        return record;
    }
    lib_gate_t* dual = internal ? phase_dual_gate(node) : nullptr;
    record->invertible = dual != nullptr;
    record->area = lib_gate_area(lib_gate_of(node));
    record->dual_area = lib_gate_area(dual);
    return record;
}

// The term of the node's own inverter in its save.
int own_term(phase_node_t* x) {
    if (x->pos > 0)
        return x->neg == 0 ? 1 : 0;
    /* a row with no element reads nothing: inverting it adds no inverter */
    return x->neg == 0 ? 0 : -1;
}

// The term of the fanin row f in the save of the node its element reads.
int fanin_term(phase_node_t* f, int phase) {
    switch (phase) {
    case 0:
        return f->pos == 0 ? -1 : 0;
    case 1:
        return f->pos == 1 ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

void phase_count_comp(sm_row_t* row) {
    phase_node_t* record = phase_record_of(row);
    record->pos = record->neg = 0;
    for (sm_element_t* e = row->first_col; e; e = e->next_col) {
        switch (phase_of(e)) {
        case 0:
            record->neg++;
            break;
        case 1:
            record->pos++;
            break;
        case 2:
            record->pos++;
            record->neg++;
            break;
        default:
            fail(phase_source, __LINE__, "phase_count_comp: wrong phase at the element");
        }
    }
}

int phase_compute_save(phase_t* phase, sm_row_t* row) {
    int save = own_term(phase_record_of(row));
    sm_col_t* column = row->row_num < phase->matrix->cols_size ? phase->matrix->cols[row->row_num]
                                                                : nullptr;
    if (column)
        for (sm_element_t* e = column->first_row; e; e = e->next_row)
            save += fanin_term(phase_record_of(phase_row_of(phase, e->row_num)), phase_of(e));
    return save;
}

double phase_compute_cost(phase_t* phase) {
    lib_gate_t* inverter = phase_inv_gate();
    double inverter_area = phase_keep_mapped() ? lib_gate_area(inverter) : 1.0;
    double cost = 0.0;
    for (sm_row_t* row : phase->rows) {
        phase_node_t* record = phase_record_of(row);
        cost += record->inverted ? record->dual_area : record->area;
        if (record->pos > 0)
            cost += inverter_area;
    }
    return cost;
}

phase_t* phase_setup(network_t* network) {
    /* 1: the library mode and the node numbers */
    phase_lib_setup(network);
    nodeindex_t* index = nodeindex_alloc();
    phase_t* phase = new phase_t;
    phase->matrix = sm_allocate();

    /* 2, 3: a row per node taking part, with its record */
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (!takes_part(node))
            continue;
        int row_number = nodeindex_insert(index, node);
        walk_fanouts(phase->matrix, index, row_number, node, 0);
        sm_row_t* row = row_number < phase->matrix->rows_size ? phase->matrix->rows[row_number]
                                                               : nullptr;
        if (!row)
            continue; /* only dead buffers and inverters read it */
        row->user_word = new_record(node);
        phase_count_comp(row);
        phase->rows.push_back(row);
    }
    for (int i = 0; i < array_length(index->nodes); i++)
        phase->nodes.push_back(nodeindex_nodeof(index, i));
    nodeindex_free(index);

    /* 4: saves, then the cost */
    for (sm_row_t* row : phase->rows)
        phase_record_of(row)->save = phase_compute_save(phase, row);
    phase_apply_save_hook(phase);
    phase->cost = phase_compute_cost(phase);
    if (phase_check)
        phase_consistent(phase);
    return phase;
}

void phase_free(phase_t* phase) {
    if (!phase)
        return;
    for (sm_row_t* row : phase->rows)
        FREE(row->user_word);
    sm_free_space(phase->matrix);
    delete phase;
}

phase_t* phase_dup(phase_t* phase) {
    phase_t* copy = new phase_t;
    copy->matrix = sm_allocate();
    for (sm_row_t* row = phase->matrix->first_row; row; row = row->next_row)
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            sm_insert(copy->matrix, e->row_num, e->col_num)->user_word = e->user_word;
    for (sm_row_t* row : phase->rows) {
        sm_row_t* copy_row = phase_row_of(copy, row->row_num);
        phase_node_t* record = ALLOC(phase_node_t, 1);
        *record = *phase_record_of(row);
        copy_row->user_word = record;
        copy->rows.push_back(copy_row);
    }
    copy->nodes = phase->nodes;
    copy->cost = phase->cost;
    return copy;
}

void phase_replace(phase_t* a, phase_t* b) {
    for (sm_row_t* row : a->rows)
        FREE(row->user_word);
    sm_free_space(a->matrix);
    a->matrix = b->matrix;
    a->rows = std::move(b->rows);
    a->nodes = std::move(b->nodes);
    a->cost = b->cost;
    delete b;
}
