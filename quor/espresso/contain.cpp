// Set-family containment and sorting: set arrays, removal of duplicates and
// contained sets, the union of containment-free families, distance-1 merge.
#include <cstdlib>

#include "espresso/espresso.h"
#include "util/util.h"

namespace {

inline int size_stamp_of(const unsigned int* s) { return (int)(s[0] >> SET_STAMP_SHIFT); }

// Keeps each set of A1 (grouped by size stamp) that no kept set of an earlier
// size contains (reverse: is contained in); returns the number kept.
template <bool reverse>
int rm_covered_by_kept(set_t* A1) {
    set_t* kept = A1;
    set_t* earlier_end = A1; // kept sets of earlier sizes lie before this
    int last_size = -1;
    for (set_t* p = A1; *p; p++) {
        set_t a = *p;
        if (size_stamp_of(a) != last_size) {
            last_size = size_stamp_of(a);
            earlier_end = kept;
        }
        bool covered = false;
        for (set_t* q = A1; q < earlier_end && !covered; q++)
            covered = reverse ? setp_implies(*q, a) : setp_implies(a, *q);
        if (!covered)
            *kept++ = a;
    }
    *kept = nullptr;
    return (int)(kept - A1);
}

} // namespace

set_t* sf_sort(set_family_t* A, set_compare_t compare) {
    set_t* A1 = ALLOC(set_t, A->count + 1);
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        put_set_stamp(p, set_ord(p));
        A1[i] = p;
    }
    A1[A->count] = nullptr;
    qsort(A1, A->count, sizeof(set_t), compare);
    return A1;
}

set_t* sf_list(const set_family_t* A) {
    set_t* A1 = ALLOC(set_t, A->count + 1);
    for (int i = 0; i < A->count; i++)
        A1[i] = sf_set(A, i);
    A1[A->count] = nullptr;
    return A1;
}

set_family_t* sf_unlist(set_t* A1, int count, int size) {
    set_family_t* R = sf_new(count, size);
    for (int i = 0; i < count; i++)
        set_copy(sf_set(R, i), A1[i]);
    R->count = count;
    FREE(A1);
    return R;
}

set_family_t* sf_ind_unlist(set_t* A1, int count, int size, int* rows, const unsigned int* first) {
    set_family_t* R = sf_new(count, size);
    int* new_rows = ALLOC(int, count);
    for (int i = 0; i < count; i++) {
        set_copy(sf_set(R, i), A1[i]);
        new_rows[i] = rows[(A1[i] - first) / R->set_words];
    }
    for (int i = 0; i < count; i++)
        rows[i] = new_rows[i];
    R->count = count;
    FREE(new_rows);
    FREE(A1);
    return R;
}

int rm_equal(set_t* A1, set_compare_t compare) {
    set_t* kept = A1;
    for (set_t* p = A1; *p; p++)
        if (p[1] == nullptr || compare(p, p + 1) != 0) // the last of each run
            *kept++ = *p;
    *kept = nullptr;
    return (int)(kept - A1);
}

int rm_contain(set_t* A1) { return rm_covered_by_kept<false>(A1); }

int rm_rev_contain(set_t* A1) { return rm_covered_by_kept<true>(A1); }

int rm2_equal(set_t* A1, set_t* B1, set_t* E1, set_compare_t compare) {
    set_t *pa = A1, *pb = B1, *kept_a = A1, *kept_b = B1, *equal = E1;
    while (*pa && *pb) {
        int order = compare(pa, pb);
        if (order == 0) {
            *equal++ = *pa++;
            pb++;
        } else if (order < 0) {
            *kept_a++ = *pa++;
        } else {
            *kept_b++ = *pb++;
        }
    }
    while (*pa)
        *kept_a++ = *pa++;
    while (*pb)
        *kept_b++ = *pb++;
    *kept_a = *kept_b = *equal = nullptr;
    return (int)(equal - E1);
}

int rm2_contain(set_t* A1, set_t* B1) {
    set_t* kept = A1;
    for (set_t* pa = A1; *pa; pa++) {
        set_t a = *pa;
        bool contained = false;
        for (set_t* pb = B1; *pb && size_stamp_of(*pb) > size_stamp_of(a) && !contained; pb++)
            contained = setp_implies(a, *pb);
        if (!contained)
            *kept++ = a;
    }
    *kept = nullptr;
    return (int)(kept - A1);
}

set_family_t* sf_merge(set_t* A1, set_t* B1, set_t* E1, int count, int size) {
    set_family_t* R = sf_new(count, size);
    set_t* heads[3] = {A1, B1, E1};

    /* order the three heads */
    auto order_pair = [&heads](int i, int j) {
        if (desc1(*heads[i], *heads[j]) > 0) {
            set_t* swap = heads[i];
            heads[i] = heads[j];
            heads[j] = swap;
        }
    };
    order_pair(0, 1);
    order_pair(1, 2);
    order_pair(0, 1);

    /* take the least head until every array is used up */
    while (*heads[0]) {
        set_copy(sf_set(R, R->count++), *heads[0]);
        heads[0]++;
        order_pair(0, 1);
        order_pair(1, 2);
    }
    FREE(A1);
    FREE(B1);
    FREE(E1);
    return R;
}

set_family_t* sf_contain(set_family_t* A) {
    set_t* A1 = sf_sort(A, descend);
    rm_equal(A1, descend);
    int count = rm_contain(A1);
    set_family_t* R = sf_unlist(A1, count, A->sf_size);
    sf_free(A);
    return R;
}

set_family_t* sf_rev_contain(set_family_t* A) {
    set_t* A1 = sf_sort(A, ascend);
    rm_equal(A1, ascend);
    int count = rm_rev_contain(A1);
    set_family_t* R = sf_unlist(A1, count, A->sf_size);
    sf_free(A);
    return R;
}

set_family_t* sf_dupl(set_family_t* A) {
    set_t* A1 = sf_sort(A, descend);
    int count = rm_equal(A1, descend);
    set_family_t* R = sf_unlist(A1, count, A->sf_size);
    sf_free(A);
    return R;
}

set_family_t* sf_ind_contain(set_family_t* A, int* rows) {
    set_t* A1 = sf_sort(A, descend);
    rm_equal(A1, descend);
    int count = rm_contain(A1);
    set_family_t* R = sf_ind_unlist(A1, count, A->sf_size, rows, A->data);
    sf_free(A);
    return R;
}

set_family_t* sf_union(set_family_t* A, set_family_t* B) {
    set_t* A1 = sf_list(A);
    set_t* B1 = sf_list(B);
    set_t* E1 = ALLOC(set_t, (A->count > B->count ? A->count : B->count) + 1);
    int equal = rm2_equal(A1, B1, E1, descend);
    int a_count = rm2_contain(A1, B1);
    int b_count = rm2_contain(B1, A1);
    set_family_t* R = sf_merge(A1, B1, E1, a_count + b_count + equal, A->sf_size);
    sf_free(A);
    sf_free(B);
    return R;
}

set_family_t* dist_merge(set_family_t* A, const unsigned int* mask) {
    set_copy(cube.scratch[0], mask);
    set_t* A1 = sf_sort(A, d1_order);
    int count = d1_rm_equal(A1, d1_order);
    set_family_t* R = sf_unlist(A1, count, A->sf_size);
    sf_free(A);
    return R;
}

set_family_t* d1merge(set_family_t* A, int var) { return dist_merge(A, cube.var_parts[var]); }

int d1_rm_equal(set_t* A1, set_compare_t compare) {
    if (A1[0] == nullptr)
        return 0;
    int first = 0;
    for (int i = 1; A1[i]; i++) {
        if (compare(&A1[i], &A1[first]) == 0)
            set_or(A1[first], A1[first], A1[i]);
        else
            A1[++first] = A1[i];
    }
    A1[first + 1] = nullptr;
    return first + 1;
}
