// The double-cube divisors of one node offered one by one to a callback,
// which chooses the one to build (used by timing optimisation).
#include <vector>

#include "extract/fx_internal.h"

namespace {

// The literal columns of two cubes as 64-bit words, one cube after the
// other, wide enough for every column of the node's matrix.
void cube_words(sm_row_t* const* cubes, int words, std::vector<uint64_t>* bits) {
    bits->assign((size_t)2 * words, 0);
    for (int k = 0; k < 2; k++)
        for (sm_element_t* e = cubes[k]->first_col; e; e = e->next_col)
            (*bits)[(size_t)k * words + e->col_num / 64] |= 1ull << (e->col_num % 64);
}

} // namespace

node_t* fx_2c_offer_node(const fx_2c_offer_t* offer) {
    ddivisor_t* divisor = (ddivisor_t*)offer->divisor;
    sm_row_t* cubes[2] = {divisor->cube1, divisor->cube2};
    return cubes_to_node(cubes, 2);
}

node_t* fx_2c_kernel_best_of_offers(node_t* node, fx_2c_offer_fn_t fn, void* arg) {
    ex_setup_globals_single(node);
    node_function_t function = node_function(node);
    if (function != FUNC_AND && function != FUNC_OR && function != FUNC_COMPLEX) {
        /* inputs, outputs, constants, buffers, inverters and nodes without
           a function have no double-cube divisor */
        ex_free_globals(0);
        return nullptr;
    }

    /* the node's divisors (their weights are not needed for the choice) */
    sm_matrix_t* M = sm_allocate();
    fx_node_to_sm(node, M);
    ddset_t* set = ddset_alloc_init();
    extract_ddivisor(M, nodeindex_indexof(global_node_index, node), 0, set);

    /* each offered in list order; 0 ends the walk and drops the choice */
    void* choice = nullptr;
    int words = std::max(1, (M->cols_size + 63) / 64);
    std::vector<uint64_t> bits;
    for (ddivisor_t* divisor : set->divisors) {
        sm_row_t* cubes[2] = {divisor->cube1, divisor->cube2};
        cube_words(cubes, words, &bits);
        fx_2c_offer_t offer = {divisor, {2, words, bits.data()}};
        if (!fn(&offer, &choice, arg)) {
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

namespace {

// The node-based callback behind an offer-based walk.
struct node_offers_t {
    fx_2c_fn_t fn;
    void* arg;
};

int offer_as_node(const fx_2c_offer_t* offer, void** chosen, void* arg) {
    node_offers_t* offers = (node_offers_t*)arg;
    node_t* divisor_node = fx_2c_offer_node(offer);
    int go_on = offers->fn(offer->divisor, divisor_node, chosen, offers->arg);
    node_free(divisor_node);
    return go_on;
}

} // namespace

node_t* fx_2c_kernel_best(node_t* node, fx_2c_fn_t fn, void* arg) {
    node_offers_t offers = {fn, arg};
    return fx_2c_kernel_best_of_offers(node, offer_as_node, &offers);
}
