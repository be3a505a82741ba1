// The record of input pairs: a new one, a copy, its release and its text.
#include <cstdio>

#include "espresso/espresso.h"
#include "util/util.h"

// Keeps input pairs in two parallel arrays, of which only the first pair_count entries hold
// values.
pla_pairing_t* pair_new(int n) {
    pla_pairing_t* pairing = ALLOC(pla_pairing_t, 1);
    pairing->pair_count = 0;
    pairing->first_vars = ALLOC(int, n);
    pairing->second_vars = ALLOC(int, n);
    return pairing;
}

// The capacity n must be at least pair_count; a larger n leaves room to append pairs.
pla_pairing_t* pair_save(const pla_pairing_t* pairing, int n) {
    pla_pairing_t* copy = pair_new(n);
    for (int k = 0; k < pairing->pair_count; k++) {
        copy->first_vars[k] = pairing->first_vars[k];
        copy->second_vars[k] = pairing->second_vars[k];
    }
    copy->pair_count = pairing->pair_count;
    return copy;
}

// Accepts null, so searches can release a best pairing before one exists.
void pair_free(pla_pairing_t* pairing) {
    if (pairing == nullptr)
        return;
    FREE(pairing->first_vars);
    FREE(pairing->second_vars);
    FREE(pairing);
}

void print_pair(const pla_pairing_t* pairing) {
    printf("pair is");
    // Entries count from 1: inputs 0 and 2 print as (1 3).
    for (int k = 0; k < pairing->pair_count; k++)
        printf(" (%d %d)", pairing->first_vars[k], pairing->second_vars[k]);
    printf("\n");
}
