// Splitting a cube list into two lists whose cubes share no active variable.
#include <cstdio>

#include "espresso/espresso.h"
#include "util/util.h"

// Grows a component from the first cube and, if some cubes stay outside it, hands out two new
// lists that share the cubes of T but own their cofactor cubes. The result is the number of cubes
// outside, or 0 with both outputs untouched when there is no split. COVERED_FLAG stays set on the
// component's cubes.
int cubelist_partition(const cubelist_t T, cubelist_t* A_out, cubelist_t* B_out, int show_split) {
    const unsigned int* cof = T[0];
    int count = cubelist_count(T);
    if (count == 0)
        return 0;
    for (set_t* p = T + 2; *p; p++)
        reset_flag(*p, COVERED_FLAG);

    /* grow the first cube's component until no cube joins */
    set_t seed = set_save(T[2]);
    set_flag(T[2], COVERED_FLAG);
    int in_component = 1;
    for (bool joined = true; joined;) {
        joined = false;
        for (set_t* p = T + 2; *p; p++) {
            if (test_flag(*p, COVERED_FLAG) || !ccommon(seed, *p, cof))
                continue;
            const unsigned int* q = *p;
            // The seed gathers the parts missing from any member, so one test stands for the whole
            // component. A cube passed over earlier may meet the narrower seed, hence the repeated
            // passes.
            for (int w = set_word_count(seed); w > 0; w--)
                seed[w] &= q[w];
            set_flag(*p, COVERED_FLAG);
            in_component++;
            joined = true;
        }
    }
    set_free(seed);

    if (show_split)
        printf("COMPONENT_REDUCTION: split into %d %d\n", in_component, count - in_component);
    if (in_component == count)
        return 0;

    /* the component, and the other cubes */
    cubelist_t A = ALLOC(set_t, count + 3), B = ALLOC(set_t, count + 3);
    A[0] = set_copy(new_cube(), cof);
    B[0] = set_copy(new_cube(), cof);
    set_t *a = A + 2, *b = B + 2;
    for (set_t* p = T + 2; *p; p++) {
        if (test_flag(*p, COVERED_FLAG))
            *a++ = *p;
        else
            *b++ = *p;
    }
    *a++ = nullptr;
    *b++ = nullptr;
    cubelist_set_end(A, a);
    cubelist_set_end(B, b);
    *A_out = A;
    *B_out = B;
    return count - in_component;
}
