// Assignment with propagation through implication trees and clause counts,
// and its undo by the three stacks of changes.
#include "atpg/sat_internal.h"

namespace {

inline sm_col_t* column(sat_t* sat, int literal) { return sat->clauses->cols[literal]; }
inline bool is_true(sat_t* sat, int literal) { return column(sat, literal)->flag != 0; }
inline bool is_false(sat_t* sat, int literal) { return column(sat, sat_neg(literal))->flag != 0; }

inline void push(array_t* stack, int value) { array_store_last(int, stack, value); }

void set_true(sat_t* sat, int literal) {
    push(sat->assigned, literal);
    column(sat, literal)->flag = 1;
}

// While probing `probe` for learning: the literal forced true by a clause
// gives the implication from its complement to the probe's complement.
void learn_from_forced(sat_t* sat, int forced, int probe) {
    if (probe < 0 || !sat->strategy || sat->strategy->learn_implications != 1)
        return;
    if (sat_neg(forced) == sat_neg(probe))
        return;
    if (sat_add_implication(sat, sat_neg(forced), sat_neg(probe)))
        sat->n_learned++;
}

// The implications of a true literal: 0 on a conflict.
int propagate_implications(sat_t* sat, int literal) {
    fast_avl_tree_t* tree = (fast_avl_tree_t*)column(sat, literal)->user_word;
    if (tree->num_entries == 0)
        return 1;
    int ok = 1;
    fast_avl_generator_t* gen = fast_avl_init_gen(tree, 0);
    char* key;
    while (fast_avl_gen(gen, &key, nullptr)) {
        int implied = sat_key_literal(key);
        if (is_false(sat, implied)) {
            ok = 0;
            break;
        }
        if (!is_true(sat, implied))
            set_true(sat, implied);
    }
    fast_avl_free_gen(gen);
    return ok;
}

// The clauses in which the literal has just become false: 0 on a conflict.
int propagate_false_literal(sat_t* sat, int false_literal, int probe) {
    for (sm_element_t* e = column(sat, false_literal)->first_row; e; e = e->next_row) {
        sm_row_t* row = sat->clauses->rows[e->row_num];
        if (row->flag < 0)
            continue;
        if (row->flag >= 3) {
            push(sat->shortened, row->row_num);
            row->flag--;
            continue;
        }
        /* at most one literal can still be non-false: the first one found */
        sm_element_t* open = row->first_col;
        while (open && is_false(sat, open->col_num))
            open = open->next_col;
        if (!open)
            return 0;
        if (!is_true(sat, open->col_num)) {
            set_true(sat, open->col_num);
            learn_from_forced(sat, open->col_num, probe);
        }
    }
    return 1;
}

// The clauses the true literal satisfies.
void mark_satisfied(sat_t* sat, int literal) {
    for (sm_element_t* e = column(sat, literal)->first_row; e; e = e->next_row) {
        sm_row_t* row = sat->clauses->rows[e->row_num];
        if (row->flag > 0) {
            push(sat->satisfied, row->row_num);
            row->flag = -row->flag;
        }
    }
}

} // namespace

sat_heights_t sat_save_heights(sat_t* sat) {
    return {array_length(sat->assigned), array_length(sat->shortened),
            array_length(sat->satisfied)};
}

int sat_bound(sat_t* sat, int literal, int probe) {
    int queue = array_length(sat->assigned);
    set_true(sat, literal);
    while (queue < array_length(sat->assigned)) {
        int current = array_item(int, sat->assigned, queue);
        if (!propagate_implications(sat, current))
            return 0;
        if (!propagate_false_literal(sat, sat_neg(current), probe))
            return 0;
        mark_satisfied(sat, current);
        queue++;
    }
    return 1;
}

void sat_undo_assignment(sat_t* sat, sat_heights_t heights) {
    while (array_length(sat->assigned) > heights.assigned) {
        int literal = array_item_last(int, sat->assigned);
        column(sat, literal)->flag = 0;
        sat->assigned->count--;
    }
    while (array_length(sat->satisfied) > heights.satisfied) {
        sm_row_t* row = sat->clauses->rows[array_item_last(int, sat->satisfied)];
        row->flag = -row->flag;
        sat->satisfied->count--;
    }
    while (array_length(sat->shortened) > heights.shortened) {
        sm_row_t* row = sat->clauses->rows[array_item_last(int, sat->shortened)];
        row->flag++;
        sat->shortened->count--;
    }
}

void sat_clear_stacks(sat_t* sat) {
    sat->assigned->count = 0;
    sat->shortened->count = 0;
    sat->satisfied->count = 0;
}
