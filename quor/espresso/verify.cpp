// Checks of covers: two covers of one function modulo don't-cares, the same
// for two PLAs matched by their column names, and the consistency of a PLA's
// ON-set, don't-care set and OFF-set.
#include <cstdio>
#include <cstring>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// 1 when some cube of A is not covered by B + C, with `message` printed
// (and, with verbose_debug, every such cube).
int not_covered(const set_family_t* A, const set_family_t* B, const set_family_t* C,
                const char* message) {
    cubelist_t BC = cube2list(B, C);
    int failed = 0;
    for (int i = 0; i < A->count; i++) {
        const unsigned int* c = sf_set(A, i);
        if (cube_is_covered(BC, c))
            continue;
        printf("%s\n", message);
        failed = 1;
        if (!verbose_debug)
            break;
        printf("%s\n", pc1(c));
    }
    free_cubelist(BC);
    return failed;
}

// 1 when A and B share a minterm: `overlap` is printed (with verbose_debug
// also the common cubes), else `disjoint`.
int overlapping(const set_family_t* A, const set_family_t* B, const char* overlap,
                const char* disjoint) {
    set_family_t* common = cv_intersect(A, B);
    int failed = common->count > 0;
    if (failed) {
        printf("%s\n", overlap);
        if (verbose_debug)
            cprint(common);
    } else {
        printf("%s\n", disjoint);
    }
    fflush(stdout);
    sf_free(common);
    return failed;
}

// The first of the `parts` parts of p1 whose label is `name`, or -1.
int namesake(const PLA_t* p1, int parts, const char* name) {
    for (int k = 0; k < parts; k++)
        if (p1->labels[k] && strcmp(p1->labels[k], name) == 0)
            return k;
    return -1;
}

} // namespace

int verify(set_family_t* F, set_family_t* Fold, set_family_t* Dold) {
    int failed = not_covered(F, Fold, Dold, "some minterm in F is not covered by Fold u Dold");
    failed |= not_covered(Fold, F, Dold, "some minterm in Fold is not covered by F u Dold");
    return failed;
}

int PLA_verify(PLA_t* PLA1, PLA_t* PLA2) {
    if (PLA1->labels == nullptr || PLA1->labels[0] == nullptr || PLA2->labels == nullptr ||
        PLA2->labels[0] == nullptr) {
        fprintf(stderr, "Warning: cannot permute columns without names\n");
        return 1;
    }
    PLA_permute(PLA1, PLA2);
    if (PLA1->on_set->sf_size != PLA2->on_set->sf_size) {
        fprintf(stderr, "PLA_verify: PLA's are not the same size\n");
        return 1;
    }
    return verify(PLA2->on_set, PLA1->on_set, PLA1->dc_set);
}

void PLA_permute(PLA_t* PLA1, PLA_t* PLA2) {
    /* the part of PLA1 named like each part of PLA2; a label array has a
       text per part of its PLA's columns and the new one a text per part of
       the current space, so no list runs past either */
    int old_parts = PLA1->on_set->sf_size;
    int parts = PLA2->on_set->sf_size < cube.num_parts ? PLA2->on_set->sf_size : cube.num_parts;
    int* permute = ALLOC(int, parts + 1);
    int count = 0;
    for (int j = 0; j < parts; j++) {
        int k = PLA2->labels[j] ? namesake(PLA1, old_parts, PLA2->labels[j]) : -1;
        if (k >= 0)
            permute[count++] = k;
    }

    /* the columns of the covers in that order */
    if (PLA1->on_set)
        PLA1->on_set = sf_permute(PLA1->on_set, permute, count);
    if (PLA1->dc_set)
        PLA1->dc_set = sf_permute(PLA1->dc_set, permute, count);
    if (PLA1->off_set)
        PLA1->off_set = sf_permute(PLA1->off_set, permute, count);

    /* the labels in that order: a label taken twice is copied, one not
       taken is released, so that every text has one owner */
    char** labels = ALLOC(char*, cube.num_parts + 1);
    int* taken = ALLOC(int, old_parts + 1);
    for (int i = 0; i < cube.num_parts; i++)
        labels[i] = nullptr;
    for (int k = 0; k < old_parts; k++)
        taken[k] = 0;
    for (int i = 0; i < count; i++) {
        int k = permute[i];
        labels[i] = taken[k] ? util_strsav(PLA1->labels[k]) : PLA1->labels[k];
        taken[k] = 1;
    }
    for (int k = 0; k < old_parts; k++)
        if (!taken[k])
            FREE(PLA1->labels[k]);
    FREE(PLA1->labels);
    PLA1->labels = labels;
    FREE(taken);
    FREE(permute);
}

int check_consistency(PLA_t* PLA) {
    int failed = overlapping(PLA->on_set, PLA->dc_set,
                             "Some minterm(s) belong to both the ON-SET and DC-SET !",
                             "ON-SET and DC-SET are disjoint");
    failed |= overlapping(PLA->on_set, PLA->off_set,
                          "Some minterm(s) belong to both the ON-SET and OFF-SET !",
                          "ON-SET and OFF-SET are disjoint");
    failed |= overlapping(PLA->dc_set, PLA->off_set,
                          "Some minterm(s) belong to both the OFF-SET and DC-SET !",
                          "DC-SET and OFF-SET are disjoint");

    /* together the whole space */
    if (tautology(cube3list(PLA->on_set, PLA->dc_set, PLA->off_set))) {
        printf("Union of ON-SET, OFF-SET and DC-SET is the universe\n");
    } else {
        printf("There are minterms left unspecified !\n");
        if (verbose_debug) {
            set_family_t* missing = complement(cube3list(PLA->on_set, PLA->dc_set, PLA->off_set));
            cprint(missing);
            sf_free(missing);
        }
        failed = 1;
    }
    fflush(stdout);
    return failed;
}
