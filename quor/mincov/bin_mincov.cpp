// The row-by-row covering search, binate and unate: rows are solved in an
// order fixed beforehand, each row trying its columns in a fixed order, with
// the partial solution kept as a bit set; plus the solver's debugging aids.
#include "mincov/mincov.h"
#include "quor.h"
#include "util/util.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int call_count = 0;

namespace {

/* Option bits. */
constexpr int ROW_KEY_POSITION = 0x1;    // row key 10000 x length + position
constexpr int ROWS_KEEP_ORDER = 0x2;     // rows are not sorted
constexpr int ODD_SHARES_COUNT = 0x4;    // odd column: its variable's count, not raised
constexpr int COLS_KEEP_ORDER = 0x8;     // columns of a row are not sorted
constexpr int COLS_ASCENDING = 0x10;     // columns by ascending key
constexpr int ODD_COL_HIGH = 0x20;       // odd column: key 1000000
constexpr int COL_KEY_PER_WEIGHT = 0x40; // column key divided by its weight
constexpr int ODD_COL_ZERO = 0x80;       // odd column: key 0 (without 0x20)
constexpr int ROW_KEY_WEIGHT = 0x100;    // row key = weight of its columns
constexpr int ONE_PARITY_UP = 0x200;     // rows of one parity: key + 10000
constexpr int ONE_PARITY_DOWN = 0x400;   // rows of one parity: key - 10000
constexpr int UNATE_PREPASS = 0x800;     // single-polarity rows first
constexpr int ROWS_ASCENDING = 0x1000;   // rows by ascending key

/* Element marks kept in the user word. */
constexpr std::uintptr_t TRIED = 0x1;  // chosen for its row at this visit of the row
constexpr std::uintptr_t MARKED = 0x2; // a deeper row's choice of this column was cut off

/* Search state: one search at a time. */
sm_matrix_t* A;          // the caller's matrix with its rows in solving order
const int* weights;      // the caller's weights, or null
bin_solution_t* sol;     // partial solution of the current path
bin_solution_t* best;    // best solution so far (cost = bound at the start)
sm_element_t*** order;   // per row of A: its elements in trying order
sm_element_t** expanded; // per row of A: the element chosen on the current path
int set_size;            // highest column number + 1
int is_unate;
int g_heu;
int g_option;
int g_debug;
sm_record_fun_t g_record_fun;
int ended;
int got_best;
int start_time;
int leaves_count; // complete solutions reached without a record function
// Skips since the process started: r1 complement chosen, r2 column still to
// be tried by an earlier row, r3 row already covered, r4 column already
// explored by an earlier row, r5 column too costly.
int r1, r2, r3, r4, r5;

int weight_of(int col) { return weights ? weights[col] : 1; }

int elapsed() { return util_cpu_time() - start_time; }

std::uintptr_t marks_of(sm_element_t* e) { return (std::uintptr_t)e->user_word; }
void add_marks(sm_element_t* e, std::uintptr_t bits) { e->user_word = (void*)(marks_of(e) | bits); }

/* ---- ordering ---- */

// Keys are equal when they differ by less than 1 (their difference is
// compared as an integer). `descending` turns the order round.
int compare_keys(double a, double b, bool descending) {
    double difference = descending ? b - a : a - b;
    if (difference >= 1)
        return 1;
    if (difference <= -1)
        return -1;
    return 0;
}

// Sorts the positions 0 .. n-1 by their keys (a merge sort, so that equal
// keys keep their order and no comparison result can lead it astray).
int* sorted_positions(const double* keys, int n, bool descending) {
    int* positions = ALLOC(int, n > 0 ? n : 1);
    int* merged = ALLOC(int, n > 0 ? n : 1);
    for (int i = 0; i < n; i++)
        positions[i] = i;
    for (int width = 1; width < n; width *= 2) {
        for (int lo = 0; lo < n; lo += 2 * width) {
            int mid = lo + width < n ? lo + width : n;
            int hi = lo + 2 * width < n ? lo + 2 * width : n;
            int a = lo, b = mid, out = lo;
            while (a < mid && b < hi)
                merged[out++] = compare_keys(keys[positions[b]], keys[positions[a]], descending) < 0
                                    ? positions[b++]
                                    : positions[a++];
            while (a < mid)
                merged[out++] = positions[a++];
            while (b < hi)
                merged[out++] = positions[b++];
        }
        int* swap = positions;
        positions = merged;
        merged = swap;
    }
    FREE(merged);
    return positions;
}

// 1 when the row's columns are all even or all odd.
bool single_parity(sm_row_t* row) {
    int parity = row->first_col->col_num & 1;
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        if ((e->col_num & 1) != parity)
            return false;
    return true;
}

double row_key(sm_row_t* row, int position) {
    double key;
    if (g_option & ROW_KEY_POSITION) {
        key = 10000.0 * row->length + position;
    } else if (g_option & ROW_KEY_WEIGHT) {
        key = 0;
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            key += weight_of(e->col_num);
    } else {
        key = row->length;
    }
    if ((g_option & (ONE_PARITY_UP | ONE_PARITY_DOWN)) && single_parity(row))
        key += (g_option & ONE_PARITY_UP) ? 10000 : -10000;
    return key;
}

// A new matrix holding M's rows in the order of their keys, numbered 0, 1, ...
sm_matrix_t* reorder_rows(sm_matrix_t* M) {
    sm_matrix_t* reordered = sm_allocate();
    if (M->nrows == 0)
        return reordered;

    /* keys in row order */
    sm_row_t** rows = ALLOC(sm_row_t*, M->nrows);
    double* keys = ALLOC(double, M->nrows);
    int n = 0;
    for (sm_row_t* prow = M->first_row; prow; prow = prow->next_row, n++) {
        rows[n] = prow;
        keys[n] = row_key(prow, n);
    }

    /* sort, then copy */
    int* positions;
    if (g_option & ROWS_KEEP_ORDER) {
        positions = ALLOC(int, n);
        for (int i = 0; i < n; i++)
            positions[i] = i;
    } else {
        positions = sorted_positions(keys, n, !(g_option & ROWS_ASCENDING));
    }
    for (int i = 0; i < n; i++)
        sm_copy_row(reordered, i, rows[positions[i]]);

    if (g_debug > 2) {
        fprintf(quorout, "Partial row ordering:\n");
        for (int i = 0; i < n; i++)
            fprintf(quorout, "%d ", rows[positions[i]]->row_num);
        fprintf(quorout, "\n");
    }
    FREE(positions);
    FREE(keys);
    FREE(rows);
    return reordered;
}

// Appends the rows of M to `to`, numbering them on from its last row.
void append_rows(sm_matrix_t* to, sm_matrix_t* M) {
    for (sm_row_t* prow = M->first_row; prow; prow = prow->next_row)
        sm_copy_row(to, to->nrows, prow);
}

// Moves every row of M that `placeable` accepts to the end of T.
template <class Accept> int move_rows(sm_matrix_t* M, sm_matrix_t* T, Accept placeable) {
    int moved = 0;
    for (sm_row_t* prow = M->first_row; prow;) {
        sm_row_t* next = prow->next_row;
        if (placeable(prow)) {
            sm_copy_row(T, T->nrows, prow);
            sm_delrow(M, prow->row_num);
            moved++;
        }
        prow = next;
    }
    return moved;
}

bool every_column(sm_row_t* row, set_t U, bool odd_too) {
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        if (!is_in_set(U, e->col_num) && !(odd_too && (e->col_num & 1)))
            return false;
    return true;
}

// The rows of M, those made of single-polarity variables first, sweep by
// sweep; what cannot be placed comes last.
sm_matrix_t* unate_prepass(sm_matrix_t* caller) {
    sm_matrix_t* M = sm_dup(caller);
    sm_matrix_t* ordered = sm_allocate();
    set_t U = set_new(set_size + 1); // room for the partner of the last column
    int placed = 0;

    for (;;) {
        /* columns whose partner has gone, with their partners */
        for (sm_col_t* pcol = M->first_col; pcol; pcol = pcol->next_col) {
            int partner = pcol->col_num ^ 1;
            if (partner >= M->cols_size || !M->cols[partner]) {
                set_insert(U, pcol->col_num);
                set_insert(U, partner);
            }
        }

        /* rows of such columns only, then rows that add odd columns */
        sm_matrix_t* T = sm_allocate();
        int moved = move_rows(M, T, [U](sm_row_t* row) { return every_column(row, U, false); });
        moved += move_rows(M, T, [U](sm_row_t* row) { return every_column(row, U, true); });
        sm_matrix_t* reordered = reorder_rows(T);
        append_rows(ordered, reordered);
        sm_free_space(reordered);
        sm_free_space(T);
        placed += moved;

        if (moved > 0 && M->nrows > 0)
            continue;
        if (moved == 0 && M->nrows > 0) {
            /* the rest in the usual order */
            fprintf(quorerr, "warning: unate heuristics left %d rows out of %d\n", M->nrows,
                    M->nrows + placed);
            if (g_debug > 2) {
                fprintf(quorout, "Left-over ratrix:\n");
                sm_print(quorout, M);
                fprintf(quorout, "\n");
            }
            sm_matrix_t* renumbered = sm_allocate();
            append_rows(renumbered, M);
            sm_matrix_t* rest = reorder_rows(renumbered);
            append_rows(ordered, rest);
            sm_free_space(rest);
            sm_free_space(renumbered);
        }
        break;
    }
    set_free(U);
    sm_free_space(M);
    return ordered;
}

// Fills `order`: each row's elements by their column keys.
void order_columns() {
    int counts_size = is_unate ? set_size : set_size / 2 + 1;
    int* counts = ALLOC(int, counts_size);
    for (int i = 0; i < counts_size; i++)
        counts[i] = 0;

    for (int i = A->nrows - 1; i >= 0; i--) {
        sm_row_t* row = A->rows[i];
        sm_element_t** elements = ALLOC(sm_element_t*, row->length);
        double* keys = ALLOC(double, row->length);
        int n = 0;
        for (sm_element_t* e = row->first_col; e; e = e->next_col, n++) {
            int col = e->col_num;
            double key;
            if (is_unate) {
                key = ++counts[col];
            } else {
                int var = col / 2;
                bool odd = col & 1;
                key = (g_option & ODD_SHARES_COUNT) && odd ? counts[var] : ++counts[var];
                if (g_option & COL_KEY_PER_WEIGHT) {
                    int w = weight_of(col);
                    key = w > 0 ? key / w : key * 2;
                }
                if (g_option & ODD_COL_HIGH) {
                    if (odd)
                        key = 1000000;
                } else if (g_option & ODD_COL_ZERO) {
                    if (odd)
                        key = 0;
                }
            }
            elements[n] = e;
            keys[n] = key;
        }

        if (g_option & COLS_KEEP_ORDER) {
            order[i] = elements;
        } else {
            int* positions = sorted_positions(keys, n, !(g_option & COLS_ASCENDING));
            order[i] = ALLOC(sm_element_t*, n);
            for (int k = 0; k < n; k++)
                order[i][k] = elements[positions[k]];
            FREE(positions);
            FREE(elements);
        }
        FREE(keys);
    }
    FREE(counts);
}

/* ---- the recursive step ---- */

void clear_marks(int i) {
    for (sm_element_t* e = A->rows[i]->first_col; e; e = e->next_col)
        e->user_word = nullptr;
}

bool row_is_covered(int i) {
    for (sm_element_t* e = A->rows[i]->first_col; e; e = e->next_col)
        if (is_in_set(sol->set, e->col_num))
            return true;
    return false;
}

// The columns of a solution set as a new row.
sm_row_t* solution_row(bin_solution_t* s) {
    sm_row_t* row = sm_row_alloc();
    for (int col = 0; col < set_size; col++)
        if (is_in_set(s->set, col))
            sm_row_insert(row, col);
    return row;
}

// Every row is covered: hand the solution on, or keep it when it is better.
void complete_path() {
    if (g_record_fun) {
        sm_row_t* row = solution_row(sol);
        if (g_record_fun(row))
            ended = 1;
        sm_row_free(row);
        return;
    }
    if (sol->cost < best->cost) {
        got_best = 1;
        bin_solution_free(best);
        best = bin_solution_dup(sol, set_size);
        if (g_debug > 0) {
            fprintf(quorout, "  new 'best' solution %d; time %s; calls %d\n", best->cost,
                    util_print_time(elapsed()), call_count);
            fflush(quorout);
        }
    }
    leaves_count++;
    if (g_heu)
        ended = 1;
}

// Whether an earlier row already explores (or will explore) the choice of
// e's column: walk up the column through the rows chosen on this path.
bool explored_above(sm_element_t* e) {
    for (sm_element_t* f = e->prev_row; f; f = f->prev_row) {
        sm_element_t* g = expanded[f->row_num];
        if (!g)
            continue;
        if (!(marks_of(f) & TRIED)) {
            add_marks(f, MARKED);
            r2++;
            return true;
        }
        if (!(marks_of(g) & MARKED)) {
            r4++;
            return true;
        }
    }
    return false;
}

/* ---- the driver ---- */

int total_weight(sm_matrix_t* M) {
    int total = 0;
    for (sm_col_t* pcol = M->first_col; pcol; pcol = pcol->next_col)
        total += weight_of(pcol->col_num);
    return total;
}

void print_matrix_statistics(sm_matrix_t* M) {
    int elements = sm_num_elements(M);
    fprintf(quorout, "matrix     = %d by %d with %d elements (%4.3f%%)\n", M->nrows, M->ncols,
            elements, (double)elements / ((double)M->nrows * (double)M->ncols) * 100.0);
    if (g_debug > 3) {
        fprintf(quorout, "Weights:\n");
        for (int col = 0; col <= M->last_col->col_num; col++)
            fprintf(quorout, "%d ", weight_of(col));
        fprintf(quorout, "\nMatrix:\n");
        sm_print(quorout, M);
        fprintf(quorout, "\n");
    }
}

void print_column_order() {
    if (g_debug > 2) {
        fprintf(quorout, "Col ordering:\n");
        for (int i = 0; i < A->nrows; i++) {
            fprintf(quorout, "%d: ", i);
            for (int k = 0; k < A->rows[i]->length; k++)
                fprintf(quorout, "%d ", order[i][k]->col_num);
            fprintf(quorout, "\n");
        }
    }
    if (g_debug > 3) {
        fprintf(quorout, "Reordered matrix:\n");
        sm_print(quorout, A);
        fprintf(quorout, "\n");
    }
    if (g_debug > 1)
        fprintf(quorout, "reordering done (time is %s)\n", util_print_time(elapsed()));
}

[[noreturn]] void give_up(const char* message) {
    fputs(message, quorerr);
    exit(-1);
}

// The best solution as a row, after its cost and its coverage of the
// caller's matrix are checked.
sm_row_t* checked_result(sm_matrix_t* M) {
    if (!got_best) {
        fprintf(quorerr, "internal error; couldn't improve on bound\n");
        give_up("unsatisfiable binate covering matrix ?\n");
    }
    sm_row_t* result = solution_row(best);
    if (g_debug > 0) {
        fprintf(quorout, "calls %d leaves %d r1 %d r2 %d r3 %d r4 %d r5 %d\n", call_count,
                leaves_count, r1, r2, r3, r4, r5);
        if (g_debug > 1) {
            fprintf(quorout, "Solution is ");
            sm_row_print(quorout, result);
            fprintf(quorout, "\n");
        }
        fprintf(quorout, "best solution %d; time %s\n", best->cost, util_print_time(elapsed()));
    }

    int cost = 0;
    for (sm_element_t* e = result->first_col; e; e = e->next_col)
        cost += weight_of(e->col_num);
    if (cost != best->cost)
        give_up("Solution cost is corrupted\n");
    for (sm_row_t* prow = M->first_row; prow; prow = prow->next_row) {
        if (!sm_row_intersects(prow, result)) {
            fprintf(quorout, "Illegal solution ");
            sm_row_print(quorout, result);
            fprintf(quorout, "\nwith cost %d\n", best->cost);
            give_up("internal error -- cover verification failed\n");
        }
    }
    return result;
}

sm_row_t* mat_minimum_cover(sm_matrix_t* M, const int* weights_arg, int heuristic, int debug,
                            int ubound, int option, sm_record_fun_t record_fun) {
    weights = weights_arg;
    g_heu = heuristic;
    g_debug = debug;
    g_option = option;
    g_record_fun = record_fun;
    ended = 0;
    if (M->nrows == 0)
        return sm_row_alloc();
    set_size = M->last_col->col_num + 1;

    if (g_debug > 0) {
        start_time = util_cpu_time();
        print_matrix_statistics(M);
    }

    /* rows, then each row's columns, in solving order */
    A = (g_option & UNATE_PREPASS) ? unate_prepass(M) : reorder_rows(M);
    order = ALLOC(sm_element_t**, A->nrows);
    order_columns();
    print_column_order();

    /* search from the first row, below the bound */
    int bound = ubound > 0 ? ubound + 1 : 1 + total_weight(M);
    got_best = 0;
    sol = bin_solution_alloc(set_size);
    best = bin_solution_alloc(set_size);
    best->cost = bound;
    expanded = ALLOC(sm_element_t*, A->nrows);
    for (int i = 0; i < A->nrows; i++)
        expanded[i] = nullptr;
    sm_bin_mincov(0);

    sm_row_t* result = g_record_fun ? nullptr : checked_result(M);

    /* release the search state */
    FREE(expanded);
    bin_solution_free(best);
    bin_solution_free(sol);
    best = sol = nullptr;
    for (int i = 0; i < A->nrows; i++)
        FREE(order[i]);
    FREE(order);
    sm_free_space(A);
    A = nullptr;
    return result;
}

} // namespace

sm_row_t* sm_mat_bin_minimum_cover(sm_matrix_t* M, const int* weights, int heuristic, int debug,
                                   int ubound, int option, sm_record_fun_t record_fun) {
    is_unate = 0;
    return mat_minimum_cover(M, weights, heuristic, debug, ubound, option, record_fun);
}

sm_row_t* sm_mat_minimum_cover(sm_matrix_t* M, const int* weights, int heuristic, int debug,
                               int ubound, int option, sm_record_fun_t record_fun) {
    is_unate = 1;
    return mat_minimum_cover(M, weights, heuristic, debug, ubound, option, record_fun);
}

void sm_bin_mincov(int i) {
    call_count++;
    int rows = A->nrows;
    if (i == rows) {
        complete_path();
        return;
    }

    /* rows covered by the path so far need no choice */
    while (row_is_covered(i)) {
        expanded[i] = nullptr;
        i++;
        r3++;
        call_count++;
        if (i == rows) {
            complete_path();
            return;
        }
    }
    expanded[i] = nullptr;
    if (ended) {
        clear_marks(i);
        return;
    }

    /* try the row's columns in their order */
    sm_element_t** elements = order[i];
    for (int k = 0; k < A->rows[i]->length; k++) {
        sm_element_t* e = elements[k];
        int d = e->col_num;
        if (!is_unate && is_in_set(sol->set, d ^ 1)) {
            r1++;
        } else if (sol->cost + weight_of(d) >= best->cost) {
            r5++;
        } else if (!explored_above(e)) {
            expanded[i] = e;
            add_marks(e, TRIED);
            bin_solution_add(sol, weights, d);
            sm_bin_mincov(i + 1);
            bin_solution_del(sol, weights, d);
        }
        if (ended)
            break;
    }
    clear_marks(i);
    expanded[i] = nullptr;
}

/* ---- debugging aids ---- */

void rp(sm_row_t* row) {
    char text[20];
    if (row) {
        for (sm_element_t* e = row->first_col; e; e = e->next_col) {
            snprintf(text, sizeof text, "%d", e->col_num);
            fprintf(quorout, "%s ", text);
        }
    }
    fprintf(quorout, "\n");
}

void sp(set_t set) {
    char text[20];
    int highest = A && A->last_col ? A->last_col->col_num : -1;
    for (int col = 0; col <= highest; col++) {
        if (is_in_set(set, col)) {
            snprintf(text, sizeof text, "%d", col);
            fprintf(quorout, "%s ", text);
        }
    }
    fprintf(quorout, "\n");
}

void print_lev(int level, const char* format, int a, int b, int c) {
    fprintf(quorout, "%d\t ", call_count);
    for (int i = 0; i < level; i++)
        printf("  ");
    fprintf(quorout, format, a, b, c);
}

void ps(set_t set) { fprintf(quorout, "%s\n", ps1(set)); }

void pm(sm_matrix_t* M) { sm_print(quorout, M); }

void wm(sm_matrix_t* M) { sm_write(quorout, M); }
