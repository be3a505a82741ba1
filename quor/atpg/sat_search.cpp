// The solver's search: the strategy table, the choice of branching
// literals along the clause rows, the branch-and-bound search with its
// backtrack limit, learning passes before branching, and sat_solve.
#include <vector>

#include "atpg/sat_internal.h"
#include "quor.h"
#include "util/util.h"

const sat_strategy_t sat_strategy[SAT_N_STRATEGIES] = {
    {1, 15, 0, 0, 0},   {2, 15, 0, 0, 0},   {4, 15, 0, 0, 0},   {5, 15, 0, 0, 0},
    {1, 100, 10, 1, 1}, {2, 100, 0, 0, 0},  {4, 100, 0, 0, 0},  {5, 100, 0, 0, 0},
    {1, 500, 10, 1, 1}, {2, 500, 0, 0, 0},  {4, 500, 0, 0, 0},  {5, 500, 0, 0, 0},
};

namespace {

constexpr int no_literal = -1;

inline bool is_assigned(sat_t* sat, int literal) {
    return sat->clauses->cols[literal]->flag || sat->clauses->cols[sat_neg(literal)]->flag;
}

// Whether the strategy's ordering walks the rows forward; an unknown
// ordering is fatal.
bool walks_forward(const sat_strategy_t* strategy) {
    switch (strategy->ordering) {
    case 1:
    case 2:
        return true;
    case 4:
    case 5:
        return false;
    default:
        fail("atpg/sat.c", 101, "Unknown clause / variable ordering");
    }
}

bool takes_first_literal(const sat_strategy_t* strategy) {
    return strategy->ordering == 1 || strategy->ordering == 4;
}

sm_row_t* first_cursor(sat_t* sat) {
    return walks_forward(sat->strategy) ? sat->clauses->first_row : sat->clauses->last_row;
}

// Moves the cursor over satisfied rows to the first open one and returns
// its first or last free literal; no_literal when the rows are used up (or
// the row has no free literal).
int find_next_literal(sat_t* sat, sm_row_t*& cursor) {
    bool forward = walks_forward(sat->strategy);
    while (cursor && cursor->flag < 0)
        cursor = forward ? cursor->next_row : cursor->prev_row;
    if (!cursor)
        return no_literal;
    int chosen = no_literal;
    for (sm_element_t* e = cursor->first_col; e; e = e->next_col) {
        if (sat->clauses->cols[sat_neg(e->col_num)]->flag)
            continue;
        chosen = e->col_num;
        if (takes_first_literal(sat->strategy))
            break;
    }
    return chosen;
}

// Counts a backtrack; true when the run has now gone past its limit (or
// the running time limit has expired), which aborts the run.
bool backtrack_limit_reached(sat_t* sat) {
    sat->n_backtracks++;
    if (sat->n_backtracks > sat->strategy->backtrack_limit || util_time_limit_expired()) {
        sat->limit_exceeded = 1;
        return true;
    }
    return false;
}

// One level of the search: the decision taken there and its cursor.
struct level_t {
    sm_row_t* cursor;
    int literal;
    sat_heights_t heights;
    bool trying_complement;
};

// The search below a decision: 1 when a solution was found (or the run
// was aborted, which travels up as success), 0 when this subtree has none.
// Each level tries its literal, then its complement; the levels are kept on
// a stack of their own, since a search may be as deep as the variables.
int sat_branch(sat_t* sat, sm_row_t* cursor) {
    std::vector<level_t> levels;
    levels.push_back({cursor, no_literal, {}, false});
    bool descending = true; // entering the top level, else returning to it
    int result = 0;
    while (!levels.empty()) {
        level_t& level = levels.back();
        if (descending) {
            /* a new level: choose and try its literal */
            level.literal = find_next_literal(sat, level.cursor);
            if (level.literal == no_literal) {
                result = 1;
                descending = false;
                levels.pop_back();
                continue;
            }
            level.heights = sat_save_heights(sat);
            level.trying_complement = false;
            if (sat_bound(sat, level.literal, -1)) {
                levels.push_back({level.cursor, no_literal, {}, false});
                continue;
            }
            result = 0;
        }
        descending = false;

        /* the result of the literal (or of its complement) tried here */
        if (result == 1 || level.trying_complement) {
            levels.pop_back();
            continue;
        }
        if (backtrack_limit_reached(sat)) {
            result = 1;
            levels.pop_back();
            continue;
        }
        sat_undo_assignment(sat, level.heights);
        level.trying_complement = true;
        if (sat_bound(sat, sat_neg(level.literal), -1)) {
            levels.push_back({level.cursor, no_literal, {}, false});
            descending = true;
            continue;
        }
        result = 0;
        levels.pop_back();
    }
    return result;
}

// Assigns a literal that holds in every solution: propagation, then the
// stacks are emptied. 0 when it conflicts.
int assign_permanently(sat_t* sat, int literal) {
    if (!sat_bound(sat, literal, -1))
        return 0;
    sat_clear_stacks(sat);
    return 1;
}

// One learning pass: every literal with implications is probed. Returns 0
// when a failed literal proves the problem unsatisfiable.
int learning_pass(sat_t* sat) {
    sat->n_learned = 0;
    for (int g = 0; g < sat->n_literals; g++) {
        if (is_assigned(sat, g))
            continue;
        if (((fast_avl_tree_t*)sat->clauses->cols[g]->user_word)->num_entries == 0)
            continue;
        sat_heights_t heights = sat_save_heights(sat);
        if (sat_bound(sat, g, g)) {
            sat_undo_assignment(sat, heights);
            continue;
        }
        sat_undo_assignment(sat, heights);
        if (sat->strategy->learn_failed_literals != 1)
            continue;
        sat->n_learned++;
        if (!is_assigned(sat, g)) {
            if (!assign_permanently(sat, sat_neg(g)))
                return 0;
        } else if (sat->clauses->cols[g]->flag) {
            return 0;
        }
    }
    return 1;
}

} // namespace

int sat_branch_n_bound(sat_t* sat, int verbosity) {
    sat->n_backtracks = 0;
    sat->limit_exceeded = 0;

    /* learning passes before branching */
    const sat_strategy_t* strategy = sat->strategy;
    if (strategy->learn_passes > 0 && sat->n_learned != 0) {
        for (int pass = 0; pass < strategy->learn_passes; pass++) {
            if (!learning_pass(sat))
                return SAT_UNSATISFIABLE;
            if (sat->n_learned > 0 && verbosity > 1)
                fprintf(quorout, "%d Implications\n", sat->n_learned);
            if (sat->n_learned <= 0)
                break;
        }
    }

    /* top level: a refuted decision's complement holds in every solution */
    sat_heights_t heights = sat_save_heights(sat);
    sm_row_t* cursor = first_cursor(sat);
    for (;;) {
        int literal = find_next_literal(sat, cursor);
        if (literal == no_literal)
            break;
        if (sat_bound(sat, literal, -1) && sat_branch(sat, cursor))
            break;
        sat_undo_assignment(sat, heights);
        if (!is_assigned(sat, sat_neg(literal))) {
            if (!assign_permanently(sat, sat_neg(literal)))
                return SAT_UNSATISFIABLE;
            heights = sat_save_heights(sat);
        }
    }

    if (sat->limit_exceeded) {
        sat_undo_assignment(sat, heights);
        return SAT_ABORTED;
    }
    return SAT_SATISFIABLE;
}

int sat_solve(sat_t* sat, int fast, int verbosity) {
    /* clause counts; one-literal rows become unit literals */
    for (sm_row_t* row = sat->clauses->first_row; row; row = row->next_row) {
        if (row->length == 0)
            return SAT_UNSATISFIABLE;
        row->flag = row->length;
        if (row->length == 1) {
            row->flag = -1;
            array_store_last(int, sat->unit_literals, row->first_col->col_num);
        }
    }

    /* unit literals hold in every solution */
    for (int i = 0; i < array_length(sat->unit_literals); i++) {
        int literal = array_item(int, sat->unit_literals, i);
        if (sat_get_value(sat, literal) == 1)
            continue;
        if (sat_get_value(sat, literal) == 0)
            return SAT_UNSATISFIABLE;
        if (!assign_permanently(sat, literal))
            return SAT_UNSATISFIABLE;
    }

    /* strategies of increasing effort until one decides */
    int last = fast ? 4 : SAT_N_STRATEGIES;
    for (int s = 0; s < last; s++) {
        if (util_time_limit_expired())
            return SAT_ABORTED;
        sat->strategy = &sat_strategy[s];
        int result = sat_branch_n_bound(sat, verbosity);
        if (result != SAT_ABORTED)
            return result;
    }
    return SAT_ABORTED;
}
