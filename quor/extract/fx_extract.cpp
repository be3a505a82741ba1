// The loop of fast extraction: each step extracts the double-cube divisor of
// highest weight, or a single-cube divisor when that beats it, and rewrites
// the matrix and the affected divisors.
#include <algorithm>
#include <unordered_set>

#include "extract/fx_internal.h"

namespace {

// Removes a divisor for good, with all its occurrence cells.
void drop_divisor(ddivisor_t* divisor, ddset_t* set) {
    for (ddivisor_cell_t* cell : divisor->cells) {
        unlink_cell_from_cubes(cell);
        ddivisor_cell_free(cell);
    }
    divisor->cells.clear();
    ddset_remove_divisor(divisor, set);
}

// Brings the divisor list up to date: the divisors changed since the last
// scan get their weights (dead and light ones are removed); the others kept
// theirs. The first divisor of strictly greatest weight in list order, or
// null. (Every divisor kept is above the floor, so that is simply the best
// of the ranking, ties going to the earlier divisor.)
ddivisor_t* best_ddivisor(sm_matrix_t* M, ddset_t* set, int* best_weight) {
    int floor = DONT_USE_WEIGHT_ZERO ? 1 : 0;
    *best_weight = DONT_USE_WEIGHT_ZERO ? 0 : -1;
    while (!set->dirty.empty()) {
        ddivisor_t* divisor = set->dirty.front();
        set->dirty.pop_front();
        divisor->dirty = false;
        ddset_unrank(divisor, set);
        if (divisor->cells.empty()) {
            ddset_remove_divisor(divisor, set);
            continue;
        }
        if (ddivisor_degenerate(divisor)) {
            drop_divisor(divisor, set);
            continue;
        }
        if (divisor->status != 0) {
            divisor->weight = fx_divisor_base_weight(divisor);
            divisor->status = 0;
        }
        int weight = divisor->weight + fx_kind0_complement_count(M, divisor, set);
        divisor->mark = 0;
        if (weight < floor) {
            drop_divisor(divisor, set);
            continue;
        }
        divisor->rank_handle = set->ranking.emplace(std::make_pair(-weight, divisor->seq), divisor).first;
        divisor->ranked = true;
    }
    if (set->ranking.empty())
        return nullptr;
    *best_weight = -set->ranking.begin()->first.first;
    return set->ranking.begin()->second;
}

// The columns common to two rows.
std::vector<int> common_columns(sm_row_t* row1, sm_row_t* row2) {
    std::vector<int> columns;
    sm_row_t* common = sm_row_and(row1, row2);
    for (sm_element_t* e = common->first_col; e; e = e->next_col)
        columns.push_back(e->col_num);
    sm_row_free(common);
    return columns;
}

std::vector<int> columns_of(sm_row_t* row) {
    std::vector<int> columns;
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        columns.push_back(e->col_num);
    return columns;
}

// Distinct values in order of first appearance.
void add_distinct(std::vector<int>& values, int value) {
    if (std::find(values.begin(), values.end(), value) == values.end())
        values.push_back(value);
}

// For a + b: the rows holding a' and b' take the complement of the new node
// (column x) in their place.
void rewrite_complement_rows(sm_matrix_t* M, ddset_t* set, ddivisor_t* divisor, node_t* node, int x) {
    int a = divisor->cube1->first_col->col_num ^ 1;
    int b = divisor->cube2->first_col->col_num ^ 1;
    std::vector<sm_row_t*> rows = fx_rows_with_both(M, a, b);
    if (rows.empty())
        return;
    std::vector<int> owners;
    for (sm_row_t* row : rows)
        add_distinct(owners, row_cube(row)->node_index);
    if (fx_reexpress(owners, node, 1, "In sd_reexpress\n") > 0)
        fx_rewrite_rows(M, set, rows, x, a, b);
}

// Extracts the double-cube divisor: a new node, its rows, and for every
// occurrence a row of the common literals and the node's literal in place of
// the two old rows.
void extract_ddivisor_node(sm_matrix_t* M, ddset_t* set, ddivisor_t* divisor) {
    std::vector<ddivisor_cell_t*> cells(divisor->cells.begin(), divisor->cells.end());

    /* the node, and the owners re-expressed with it */
    sm_row_t* cubes[2] = {divisor->cube1, divisor->cube2};
    node_t* node = cubes_to_node(cubes, 2);
    std::vector<int> targets;
    for (ddivisor_cell_t* cell : cells)
        add_distinct(targets, cell->node_index);
    int complement = divisor->dtype == DTYPE_SAME_VARIABLES || divisor->dtype == DTYPE_ONE_VARIABLE;
    if (fx_reexpress(targets, node, complement, "In dd_reexpress\n") == 0) {
        /* nothing divided: the network is unchanged and the divisor goes */
        node_free(node);
        drop_divisor(divisor, set);
        return;
    }
    int n = fx_add_node(node);
    int x = 2 * n;

    /* the node's own rows */
    std::vector<sm_row_t*> node_rows;
    for (sm_row_t* cube : cubes)
        if (sm_row_t* row = fx_append_row(M, set, columns_of(cube), n))
            node_rows.push_back(row);
    fx_list_rows(set, n, node_rows);

    /* a new row per occurrence, grouped by owner */
    std::vector<int> owners;
    std::vector<std::vector<sm_row_t*>> new_rows;
    for (ddivisor_cell_t* cell : cells) {
        std::vector<int> columns = common_columns(cell->row1, cell->row2);
        columns.push_back(x + cell->phase);
        std::sort(columns.begin(), columns.end());
        auto place = std::find(owners.begin(), owners.end(), cell->node_index);
        if (place == owners.end()) {
            owners.push_back(cell->node_index);
            new_rows.emplace_back();
            place = owners.end() - 1;
        }
        new_rows[place - owners.begin()].push_back(fx_append_row(M, set, columns, cell->node_index));
    }

    /* the old rows go */
    std::vector<sm_row_t*> old_rows;
    std::unordered_set<sm_row_t*> seen;
    for (ddivisor_cell_t* cell : cells)
        for (sm_row_t* row : {cell->row1, cell->row2})
            if (seen.insert(row).second)
                old_rows.push_back(row);
    for (sm_row_t* row : old_rows)
        fx_delete_row(M, set, row, divisor);

    /* a + b also replaces a' b' by the node's complement */
    if (divisor->dtype == DTYPE_SINGLE_LITERALS)
        rewrite_complement_rows(M, set, divisor, node, x + 1);

    /* the divisor goes; the new rows find their occurrences */
    drop_divisor(divisor, set);
    for (std::size_t i = 0; i < owners.size(); i++)
        fx_pair_new_rows(set, owners[i], new_rows[i]);
}

} // namespace

int fast_extract(sm_matrix_t* M, ddset_t* set) {
    sdset_t* sdset = sdset_alloc();
    sdset->tracking = true;
    set->touched_columns = &sdset->touched;
    for (;;) {
        int best_weight;
        ddivisor_t* best = best_ddivisor(M, set, &best_weight);

        /* a single-cube divisor that beats the best double-cube one */
        sdivisor_t* s = extract_sdivisor(M, sdset, set->divisors.empty() ? -1 : best_weight);
        if (s) {
            fx_extract_sdivisor(M, set, s);
            sdivisor_free(s);
            continue;
        }
        if (!best)
            break;
        extract_ddivisor_node(M, set, best);
    }
    set->touched_columns = nullptr;
    sdset_free(sdset);
    return 0;
}
