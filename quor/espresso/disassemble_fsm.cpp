// Splitting a state-machine PLA (present state and one-hot next state) into
// its transitions, minimised per pair of states and printed in kiss form.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

[[noreturn]] void not_a_state_machine(const char* message) {
    fprintf(stderr, "use .symbolic and .symbolic-output to specify\n");
    fprintf(stderr, "the present state and next state field information\n");
    fatal(message);
}

// X minimised against its own complement, with next-state part `next` set in
// every cube, appended to `collected` (X is consumed).
void add_minimised(set_family_t* collected, set_family_t* X, int next, int* after) {
    set_family_t* R = complement(cube1list(X));
    set_family_t* D = new_cover(0);
    X = espresso(X, D, R);
    for (int i = 0; i < X->count; i++)
        set_insert(sf_set(X, i), next);
    *after = X->count;
    sf_append(collected, X);
    sf_free(D);
    sf_free(R);
}

} // namespace

int disassemble_fsm(PLA_t* PLA, int verbose) {
    /* the present state and the outputs, the first n of them the next state */
    if (cube.num_vars - cube.num_binary_vars != 2)
        not_a_state_machine("disassemble_pla: need two multiple-valued variables\n");
    int present = cube.num_binary_vars, outputs = present + 1;
    int n = cube.var_size[present];
    if (cube.var_size[outputs] < n)
        not_a_state_machine("disassemble_pla: # outputs < # states\n");
    int first_state = cube.var_first_part[present], first_next = cube.var_first_part[outputs];
    const unsigned int* present_parts = cube.var_parts[present];
    set_t next_parts = new_cube();
    for (int j = 0; j < n; j++)
        set_insert(next_parts, first_next + j);
    set_t state_parts = set_or(new_cube(), present_parts, next_parts);
    const set_family_t* F = PLA->on_set;
    set_family_t* collected = new_cover(F->count);
    int after = 0;

    /* from every state to state j */
    for (int j = 0; j < n; j++) {
        set_family_t* X = new_cover(F->count);
        for (int i = 0; i < F->count; i++) {
            const unsigned int* p = sf_set(F, i);
            if (setp_implies(present_parts, p) && is_in_set(p, first_next + j))
                sf_addset(X, p);
        }
        if (X->count == 0) {
            sf_free(X);
            continue;
        }
        int before = X->count;
        add_minimised(collected, X, first_next + j, &after);
        if (verbose)
            printf("# state EVERY to %d, before=%d after=%d\n", j, before, after);
    }

    /* to no state: one cube per present state */
    set_family_t* X = new_cover(F->count);
    for (int i = 0; i < F->count; i++)
        if (setp_disjoint(sf_set(F, i), next_parts))
            sf_addset(X, sf_set(F, i));
    int before = X->count;
    X = unravel_range(X, present, present);
    if (verbose)
        printf("# state ANY to NOWHERE, before=%d after=%d\n", before, X->count);
    sf_append(collected, X);

    /* from state s to state j */
    set_t q = new_cube();
    for (int s = 0; s < n; s++)
        for (int j = 0; j < n; j++) {
            X = new_cover(F->count);
            for (int i = 0; i < F->count; i++) {
                const unsigned int* p = sf_set(F, i);
                if (setp_implies(present_parts, p) || !is_in_set(p, first_state + s) ||
                    !is_in_set(p, first_next + j))
                    continue;
                set_diff(q, p, state_parts);
                set_insert(q, first_state + s);
                set_insert(q, first_next + j);
                sf_addset(X, q);
            }
            if (X->count == 0) {
                sf_free(X);
                continue;
            }
            before = X->count;
            add_minimised(collected, X, first_next + j, &after);
            if (verbose)
                printf("# state %d to %d, before=%d after=%d\n", s, j, before, after);
        }

    /* present state, next state and the other outputs */
    sf_free(PLA->on_set);
    PLA->on_set = collected;
    sf_free(PLA->dc_set);
    PLA->dc_set = new_cover(0);
    int* var_size = ALLOC(int, cube.num_binary_vars + 3);
    var_size[present] = n;
    var_size[present + 1] = n;
    var_size[present + 2] = cube.var_size[outputs] - n;
    set_up_space(cube.num_binary_vars + 3, cube.num_binary_vars, var_size);

    for (int i = 0; i < PLA->on_set->count; i++)
        kiss_print_cube(stdout, PLA, sf_set(PLA->on_set, i), "~1");
    free_cube(next_parts);
    free_cube(state_parts);
    free_cube(q);
    return 0;
}
