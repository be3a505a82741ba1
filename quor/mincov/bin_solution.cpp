// Solutions of the row-by-row covering search: the chosen columns as a bit
// set over the column numbers, with their total weight.
#include "mincov/mincov.h"
#include "util/util.h"

#include <cstring>

bin_solution_t* bin_solution_alloc(int n) {
    bin_solution_t* sol = ALLOC(bin_solution_t, 1);
    sol->set = set_new(n);
    sol->cost = 0;
    return sol;
}

void bin_solution_free(bin_solution_t* sol) {
    set_free(sol->set);
    FREE(sol);
}

bin_solution_t* bin_solution_dup(bin_solution_t* sol, int n) {
    bin_solution_t* copy = bin_solution_alloc(n);
    /* the data words only: the header of a set this wide may not hold its
       word count */
    memcpy(copy->set + 1, sol->set + 1, sizeof(unsigned int) * words_for_size(n));
    copy->cost = sol->cost;
    return copy;
}

void bin_solution_add(bin_solution_t* sol, const int* weights, int col) {
    set_insert(sol->set, col);
    sol->cost += weights ? weights[col] : 1;
}

void bin_solution_del(bin_solution_t* sol, const int* weights, int col) {
    set_remove(sol->set, col);
    sol->cost -= weights ? weights[col] : 1;
}
