// The double-cube divisors of one node offered one by one to a callback,
// which chooses the one to build (used by timing optimisation).
#include "extract/fx_internal.h"

node_t* fx_2c_kernel_best(node_t* node, fx_2c_fn_t fn, void* arg) {
    ex_setup_globals_single(node);
    node_function_t function = node_function(node);
    if (function != FUNC_AND && function != FUNC_OR && function != FUNC_COMPLEX) {
        /* inputs, outputs, constants, buffers, inverters and nodes without
           a function have no double-cube divisor */
        ex_free_globals(0);
        return nullptr;
    }

    /* the node's divisors with their weights */
    sm_matrix_t* M = sm_allocate();
    fx_node_to_sm(node, M);
    ddset_t* set = ddset_alloc_init();
    extract_ddivisor(M, nodeindex_indexof(global_node_index, node), 0, set);
    for (ddivisor_t* divisor : set->divisors) {
        divisor->weight = fx_compute_divisor_weight(M, divisor);
        divisor->status = 0;
    }

    /* each offered in list order; 0 ends the walk and drops the choice */
    void* choice = nullptr;
    for (ddivisor_t* divisor : set->divisors) {
        sm_row_t* cubes[2] = {divisor->cube1, divisor->cube2};
        node_t* divisor_node = cubes_to_node(cubes, 2);
        int go_on = fn(divisor, divisor_node, &choice, arg);
        node_free(divisor_node);
        if (!go_on) {
            choice = nullptr;
            break;
        }
    }

    node_t* best = nullptr;
    if (choice) {
        ddivisor_t* chosen = (ddivisor_t*)choice;
        sm_row_t* cubes[2] = {chosen->cube1, chosen->cube2};
        best = cubes_to_node(cubes, 2);
    }

    ddset_free(set);
    fx_free_cubes(M);
    sm_free_space(M);
    ex_free_globals(0);
    return best;
}
