// Column operations on set families: deleting, inserting, copying and
// compressing columns, transposition and permutation.
#include "espresso/espresso.h"
#include "util/util.h"

// A negative n inserts -n empty columns at first, because the shift c - n then moves later columns
// up: with first 4 and n -4, column 4 lands at 8. A is freed, so callers must go on with the
// result.
set_family_t* sf_delcol(set_family_t* A, int first, int n) {
    set_family_t* B = sf_new(A->count, A->sf_size - n);
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        set_t q = set_clear(sf_set(B, i), B->sf_size);
        /* columns before the cut stay */
        for (int c = 0; c < first; c++)
            if (is_in_set(p, c))
                set_insert(q, c);
        /* columns after the cut move down by n (up by -n for an insertion) */
        for (int c = n > 0 ? first + n : first; c < A->sf_size; c++)
            if (is_in_set(p, c))
                set_insert(q, c - n);
    }
    B->count = A->count;
    sf_free(A);
    return B;
}

// last is inclusive: 3 to 5 deletes three columns.
set_family_t* sf_delc(set_family_t* A, int first, int last) {
    return sf_delcol(A, first, last - first + 1);
}

set_family_t* sf_addcol(set_family_t* A, int first, int n) {
    // Word 0 of a set is its header, the rest hold 32 columns each. Two columns appended to 30
    // still fit one data word, so A widens in place; they read as empty only if the bits past
    // sf_size are zero.
    if (first == A->sf_size && A->sf_size + n <= 32 * (A->set_words - 1)) {
        A->sf_size += n;
        return A;
    }
    return sf_delcol(A, first, -n);
}

// Bits are only added, so dcol must start empty to become a true copy, and D needs at least as
// many sets as S.
set_family_t* sf_copy_col(set_family_t* D, int dcol, const set_family_t* S, int scol) {
    for (int k = 0; k < S->count; k++)
        if (is_in_set(sf_set(S, k), scol))
            set_insert(sf_set(D, k), dcol);
    return D;
}

set_family_t* sf_compress(set_family_t* A, const unsigned int* c) {
    /* the kept columns in increasing order */
    int kept_count = set_ord(c);
    int* kept = ALLOC(int, kept_count);
    int k = 0;
    for (int col = 0; col < 32 * set_word_count(c) && k < kept_count; col++)
        if (is_in_set(c, col))
            kept[k++] = col;

    set_family_t* B = sf_new(A->count, kept_count);
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        set_t q = set_clear(sf_set(B, i), kept_count);
        // New column j is old column kept[j]: with c = {1, 4, 5}, column 4 becomes column 1.
        for (int j = 0; j < kept_count; j++)
            if (is_in_set(p, kept[j]))
                set_insert(q, j);
    }
    B->count = A->count;
    FREE(kept);
    sf_free(A);
    return B;
}

set_family_t* sf_transpose(set_family_t* A) {
    set_family_t* B = sf_new(A->sf_size, A->count);
    // sf_new writes no set headers or bits, and the loop below only inserts.
    for (int j = 0; j < A->sf_size; j++)
        set_clear(sf_set(B, j), A->count);
    B->count = A->sf_size;
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        for (int w = set_word_count(p); w > 0; w--)
            for (unsigned int bits = p[w]; bits; bits &= bits - 1) {
                int j = (w - 1) * 32 + __builtin_ctz(bits);
                if (j < A->sf_size)
                    set_insert(sf_set(B, j), i);
            }
    }
    sf_free(A);
    return B;
}

// perm names the source of each new column: perm = {2, 0} turns the row {2} into {0}. A column
// named twice is duplicated, one left out disappears.
set_family_t* sf_permute(set_family_t* A, const int* perm, int n) {
    set_family_t* B = sf_new(A->count, n);
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        set_t q = set_clear(sf_set(B, i), n);
        for (int j = 0; j < n; j++)
            if (is_in_set(p, perm[j]))
                set_insert(q, j);
    }
    B->count = A->count;
    sf_free(A);
    return B;
}
