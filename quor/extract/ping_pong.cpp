// The ping-pong heuristic for a rectangle of high literal savings: greedy
// growth from the best row and the best column, then alternating growth
// from the rows and columns of the best rectangle so far.
#include <algorithm>
#include <vector>

#include "extract/extract_internal.h"

namespace {

// Rows as the lines grown over and columns as the lines they cross.
struct by_rows {
    typedef sm_row_t line_t;
    typedef sm_col_t cross_t;
    static line_t* line(sm_matrix_t* M, int n) { return M->rows[n]; }
    static cross_t* cross(sm_matrix_t* M, int n) { return M->cols[n]; }
    static int lines_size(sm_matrix_t* M) { return M->rows_size; }
    static int cross_size(sm_matrix_t* M) { return M->cols_size; }
    static int number(line_t* line) { return line->row_num; }
    static sm_element_t* first_across(line_t* line) { return line->first_col; }
    static sm_element_t* next_across(sm_element_t* e) { return e->next_col; }
    static int cross_number(sm_element_t* e) { return e->col_num; }
    static sm_element_t* first_along(cross_t* cross) { return cross->first_row; }
    static sm_element_t* next_along(sm_element_t* e) { return e->next_row; }
    static int line_number(sm_element_t* e) { return e->row_num; }
    static void add_line(rect_t* rect, int line) { sm_col_insert(rect->rows, line); }
    static void add_cross(rect_t* rect, int cross) { sm_row_insert(rect->cols, cross); }
};

// Columns as the lines grown over and rows as the lines they cross.
struct by_cols {
    typedef sm_col_t line_t;
    typedef sm_row_t cross_t;
    static line_t* line(sm_matrix_t* M, int n) { return M->cols[n]; }
    static cross_t* cross(sm_matrix_t* M, int n) { return M->rows[n]; }
    static int lines_size(sm_matrix_t* M) { return M->cols_size; }
    static int cross_size(sm_matrix_t* M) { return M->rows_size; }
    static int number(line_t* line) { return line->col_num; }
    static sm_element_t* first_across(line_t* line) { return line->first_row; }
    static sm_element_t* next_across(sm_element_t* e) { return e->next_row; }
    static int cross_number(sm_element_t* e) { return e->row_num; }
    static sm_element_t* first_along(cross_t* cross) { return cross->first_col; }
    static sm_element_t* next_along(sm_element_t* e) { return e->next_col; }
    static int line_number(sm_element_t* e) { return e->col_num; }
    static void add_line(rect_t* rect, int line) { sm_row_insert(rect->cols, line); }
    static void add_cross(rect_t* rect, int cross) { sm_col_insert(rect->rows, cross); }
};

// The working rectangle of a greedy growth: the lines taken, the crossing
// lines common to them with their weights w, and the summed line cost B.
template <class L> struct growth_t {
    std::vector<int> lines;
    std::vector<int> crosses;
    std::vector<int> weight; // by crossing line number
    int line_cost = 0;

    int value() const {
        int value = -line_cost;
        for (int c : crosses)
            value += weight[c];
        return value;
    }

    // Each line and crossing line entered once, in increasing order, so
    // that every insertion appends.
    rect_t* rectangle() const {
        rect_t* rect = rect_alloc();
        std::vector<int> sorted_lines(lines);
        std::sort(sorted_lines.begin(), sorted_lines.end());
        for (int line : sorted_lines)
            L::add_line(rect, line);
        for (int c : crosses)
            L::add_cross(rect, c);
        rect->value = value();
        return rect;
    }
};

// The best rectangle grown from one line; empty (value 0) when no growth
// pays.
template <class L>
rect_t* greedy_growth(sm_matrix_t* M, int* line_costs, int* cross_costs,
                      typename L::line_t* start) {
    /* the single starting line over its crossing lines */
    growth_t<L> work;
    work.weight.assign(L::cross_size(M), 0);
    work.lines.push_back(L::number(start));
    work.line_cost = line_costs[L::number(start)];
    for (sm_element_t* e = L::first_across(start); e; e = L::next_across(e)) {
        work.crosses.push_back(L::cross_number(e));
        work.weight[L::cross_number(e)] = element_value(e) - cross_costs[L::cross_number(e)];
    }
    rect_t* best = rect_alloc();

    std::vector<char> taken(L::lines_size(M), 0), seen(L::lines_size(M), 0);
    taken[L::number(start)] = 1;
    std::vector<int> score(L::lines_size(M), 0);
    std::vector<int> met;
    while (work.crosses.size() > 1) {
        /* the score of every line meeting the crossing lines, in order met */
        met.clear();
        for (int c : work.crosses)
            for (sm_element_t* e = L::first_along(L::cross(M, c)); e; e = L::next_along(e)) {
                int line = L::line_number(e);
                if (taken[line])
                    continue;
                if (!seen[line]) {
                    seen[line] = 1;
                    met.push_back(line);
                }
                score[line] += element_value(e) + work.weight[c];
            }
        int candidate = -1, best_score = 0;
        for (int line : met) {
            int line_score = score[line] - line_costs[line];
            if (line_score > best_score) {
                candidate = line;
                best_score = line_score;
            }
            score[line] = 0;
            seen[line] = 0;
        }
        if (candidate < 0)
            break;

        /* take it: the crossing lines common to it, their weights raised */
        std::vector<int> common;
        auto c = work.crosses.begin();
        for (sm_element_t* e = L::first_across(L::line(M, candidate)); e; e = L::next_across(e)) {
            while (c != work.crosses.end() && *c < L::cross_number(e))
                ++c;
            if (c != work.crosses.end() && *c == L::cross_number(e)) {
                common.push_back(*c);
                work.weight[*c] += element_value(e);
            }
        }
        work.crosses.swap(common);
        work.lines.push_back(candidate);
        work.line_cost += line_costs[candidate];
        taken[candidate] = 1;

        /* the best so far when strictly better */
        if (work.value() > best->value) {
            rect_free(best);
            best = work.rectangle();
        }
    }
    return best;
}

// The line of highest score (its element values minus its cost), the first
// one on ties, among the given lines.
template <class L>
typename L::line_t* best_line(sm_matrix_t* M, int* costs, const std::vector<int>& numbers) {
    typename L::line_t* best = nullptr;
    int best_score = 0;
    for (int n : numbers) {
        typename L::line_t* line = L::line(M, n);
        int score = -costs[n];
        for (sm_element_t* e = L::first_across(line); e; e = L::next_across(e))
            score += element_value(e);
        if (!best || score > best_score) {
            best = line;
            best_score = score;
        }
    }
    return best;
}

std::vector<int> numbers_of(sm_col_t* rows) {
    std::vector<int> numbers;
    for (sm_element_t* e = rows->first_row; e; e = e->next_row)
        numbers.push_back(e->row_num);
    return numbers;
}

std::vector<int> numbers_of(sm_row_t* cols) {
    std::vector<int> numbers;
    for (sm_element_t* e = cols->first_col; e; e = e->next_col)
        numbers.push_back(e->col_num);
    return numbers;
}

std::vector<int> all_rows(sm_matrix_t* M) {
    std::vector<int> numbers;
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        numbers.push_back(row->row_num);
    return numbers;
}

std::vector<int> all_cols(sm_matrix_t* M) {
    std::vector<int> numbers;
    for (sm_col_t* col = M->first_col; col; col = col->next_col)
        numbers.push_back(col->col_num);
    return numbers;
}

} // namespace

rect_t* greedy_row(sm_matrix_t* M, int* row_costs, int* col_costs, sm_row_t* row) {
    return greedy_growth<by_rows>(M, row_costs, col_costs, row);
}

rect_t* greedy_col(sm_matrix_t* M, int* col_costs, int* row_costs, sm_col_t* col) {
    return greedy_growth<by_cols>(M, col_costs, row_costs, col);
}

rect_t* ping_pong(sm_matrix_t* M, int* row_costs, int* col_costs) {
    /* nothing to choose from */
    if (M->nrows == 0)
        return rect_alloc();

    /* grown from the best row, then from the best column; a tie goes to the
       column */
    rect_t* r = greedy_row(M, row_costs, col_costs, best_line<by_rows>(M, row_costs, all_rows(M)));
    if (M->ncols > 0) {
        rect_t* k =
            greedy_col(M, col_costs, row_costs, best_line<by_cols>(M, col_costs, all_cols(M)));
        if (k->value >= r->value) {
            rect_free(r);
            r = k;
        } else {
            rect_free(k);
        }
    }

    /* grow from the best rectangle's best row, then from that result's best
       column, while it pays */
    while (r->rows->length > 0 && r->cols->length > 0) {
        rect_t* g = greedy_row(M, row_costs, col_costs,
                               best_line<by_rows>(M, row_costs, numbers_of(r->rows)));
        if (g->value <= 0 || g->cols->length == 0) {
            rect_free(g);
            break;
        }
        rect_t* h = greedy_col(M, col_costs, row_costs,
                               best_line<by_cols>(M, col_costs, numbers_of(g->cols)));
        if (h->value > g->value) {
            rect_free(g);
            if (r->value >= h->value) {
                rect_free(h);
                return r;
            }
            rect_free(r);
            r = h;
            continue;
        }
        rect_free(h);
        if (g->value > r->value) {
            rect_free(r);
            r = g;
        } else {
            rect_free(g);
        }
        break;
    }
    return r;
}
