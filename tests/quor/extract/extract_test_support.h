// Helpers of the extraction tests: matrices written as lists of rows,
// weighted matrices with value cells, rectangles and matrices as text, and
// a kernel list collected through the generators' callback.
#pragma once

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "extract/extract.h"
#include "node/node.h"

namespace extract_test {

// One matrix row: its column numbers.
typedef std::vector<int> Row;

// A matrix whose row i holds the columns of rows[i]; no user words.
inline sm_matrix_t* matrix_of(const std::vector<Row>& rows) {
    sm_matrix_t* M = sm_allocate();
    for (std::size_t r = 0; r < rows.size(); r++)
        for (int c : rows[r])
            sm_insert(M, (int)r, c);
    return M;
}

// The same with a new value cell of the given value (node index 0, cube
// number the row) on every element.
inline sm_matrix_t* weighted_matrix(const std::vector<Row>& rows, int value = 1) {
    sm_matrix_t* M = matrix_of(rows);
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        for (sm_element_t* e = row->first_col; e; e = e->next_col) {
            value_cell_t* cell = value_cell_alloc();
            cell->value = value;
            cell->node_index = 0;
            cell->cube_number = row->row_num;
            e->user_word = cell;
        }
    return M;
}

inline void free_weighted(sm_matrix_t* M) {
    free_value_cells(M);
    sm_free_space(M);
}

inline std::string numbers(sm_row_t* row) {
    std::string text;
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        text += (text.empty() ? "" : " ") + std::to_string(e->col_num);
    return text;
}

inline std::string numbers(sm_col_t* col) {
    std::string text;
    for (sm_element_t* e = col->first_row; e; e = e->next_row)
        text += (text.empty() ? "" : " ") + std::to_string(e->row_num);
    return text;
}

// The rows of a matrix, "0 3 | 4": row by row, its column numbers.
inline std::string rows_text(sm_matrix_t* M) {
    std::string text;
    for (sm_row_t* row = M->first_row; row; row = row->next_row)
        text += (row == M->first_row ? "" : " | ") + numbers(row);
    return text;
}

// "rows 0 1 cols 2 3 value 5".
inline std::string rect_text(rect_t* rect) {
    return "rows " + numbers(rect->rows) + " cols " + numbers(rect->cols) + " value " +
           std::to_string(rect->value);
}

// Collects "(co-kernel) * (kernel)" lines from ex_kernel_gen or
// ex_subkernel_gen, asking to go deeper while `deeper` is set.
struct kernel_list_t {
    std::string text;
    int deeper = 1;
};

inline int collect_kernel(node_t* kernel, node_t* co_kernel, void* arg) {
    kernel_list_t* list = (kernel_list_t*)arg;
    list->text += "(" + node_test::rhs(co_kernel) + ") * (" + node_test::rhs(kernel) + ")\n";
    node_free(kernel);
    node_free(co_kernel);
    return list->deeper;
}

// Up to 8 inputs and 10 nodes of 2 to max_cubes random cubes over 2 to 5
// fanins, mostly inputs; every node without fanout drives an output.
inline network_t* random_network(std::mt19937& random, int max_cubes = 6) {
    network_t* network = network_alloc();
    std::vector<node_t*> pool;
    int inputs = 3 + (int)(random() % 6), nodes = 2 + (int)(random() % 9);
    for (int i = 0; i < inputs; i++)
        pool.push_back(network_test::add_input(network, ("i" + std::to_string(i)).c_str()));
    for (int k = 0; k < nodes; k++) {
        std::vector<node_t*> fanins;
        int nin = std::min(2 + (int)(random() % 4), (int)pool.size());
        while ((int)fanins.size() < nin) {
            node_t* fanin = random() % 4 ? pool[random() % inputs] : pool[random() % pool.size()];
            if (std::find(fanins.begin(), fanins.end(), fanin) == fanins.end())
                fanins.push_back(fanin);
        }
        std::vector<std::string> cubes =
            node_test::random_cubes(random, 2 + (int)(random() % (max_cubes - 1)), nin);
        node_t* node = network_test::add_internal(network, ("n" + std::to_string(k)).c_str(), fanins, cubes);
        node_scc(node);
        pool.push_back(node);
    }
    for (std::size_t k = inputs; k < pool.size(); k++)
        if (!pool[k]->fanout->first)
            network_test::add_output(network, pool[k], ("o" + std::to_string(k)).c_str());
    return network;
}

inline int sop_literals(network_t* network) {
    int literals = 0;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        if (((node_t*)item->data)->type == NODE_INTERNAL)
            literals += node_num_literal((node_t*)item->data);
    return literals;
}

} // namespace extract_test
