// The pairs of merging candidates that fit one block and the greedy
// matching over them. The pairs are tested again wherever the matching
// reads them rather than kept: their number grows with the square of the
// candidates, while a test takes a few instructions.
#include <cstdint>

#include "pld/xln_internal.h"

namespace {

// A fanin's bit in a candidate's signature.
uint64_t signature_bit(const node_t* fanin) {
    return uint64_t(1) << (((uintptr_t)fanin >> 4) * UINT64_C(0x9E3779B97F4A7C15) >> 58);
}

// Whether two address-sorted fanin lists have at least `needed` fanins in
// common and at most `common_limit`; the walk stops once past the limit.
bool common_within(const node_t* const* x, int nx, const node_t* const* y, int ny, int needed,
                   int common_limit) {
    int common = 0;
    for (int p = 0, q = 0; p < nx && q < ny;) {
        if (x[p] == y[q]) {
            if (++common > common_limit)
                return false;
            p++;
            q++;
        } else if ((uintptr_t)x[p] < (uintptr_t)y[q]) {
            p++;
        } else {
            q++;
        }
    }
    return common >= needed && common <= common_limit;
}

// Whether candidates i and j together stay within the limits: at most
// MAX_COMMON_FANIN fanins in common and at most MAX_UNION_FANIN in the union,
// i.e. at least `na + nb - MAX_UNION_FANIN` in common. Only the comparison
// with the limits matters: the sizes settle most pairs, disjoint signatures
// show that there is nothing in common, and only the rest are walked.
inline bool pair_fits(const xln_pair_test_t& test, int i, int j) {
    int na = test.count[i], nb = test.count[j];
    int needed = na + nb - test.MAX_UNION_FANIN;
    int most = na < nb ? na : nb;
    if (needed > most || needed > test.MAX_COMMON_FANIN)
        return false;
    if (needed <= 0 && most <= test.MAX_COMMON_FANIN)
        return true;
    if (needed > 0 && (test.signature[i] & test.signature[j]) == 0)
        return false;
    return common_within(test.fanins.data() + test.start[i], na, test.fanins.data() + test.start[j],
                         nb, needed, test.MAX_COMMON_FANIN);
}

// The greedy matching over a source of pairs. `length` holds every
// candidate's number of pairs; `partners(c, rows, visit)` calls visit(j)
// for every partner j of c with open pairs, in the pair matrix's column
// order along row c (others it may pass over), until visit returns false;
// `rows` lists in order the candidates that may still have open pairs. A
// pair is open while neither member is matched; matched candidates and
// those without open pairs have length 0, as rows gone from the matrix.
template <class Partners>
void greedy_matching(std::vector<int>& length, Partners partners, array_t* candidates,
                     array_t* first, array_t* second) {
    std::vector<int> rows, open;
    for (int i = 0; i < (int)length.size(); i++)
        if (length[i] > 0)
            rows.push_back(i);
    for (;;) {
        /* the candidate with the fewest open pairs, the first among equals;
           rows without open pairs leave the list */
        int a = -1;
        std::size_t kept = 0;
        for (int i : rows) {
            if (length[i] == 0)
                continue;
            rows[kept++] = i;
            if (a < 0 || length[i] < length[a])
                a = i;
        }
        rows.resize(kept);
        if (a < 0)
            break;

        /* its open partners (all met once there are as many as its length);
           the one with the fewest open pairs, the first met */
        open.clear();
        partners(a, rows, [&](int j) {
            if (length[j] > 0)
                open.push_back(j);
            return (int)open.size() < length[a];
        });
        int b = -1;
        for (int j : open)
            if (b < 0 || length[j] < length[b])
                b = j;
        if (b < 0) {
            length[a] = 0;
            continue;
        }

        /* the pair; every other pair of its two members closed */
        array_store_last(node_t*, first, array_item(node_t*, candidates, a));
        array_store_last(node_t*, second, array_item(node_t*, candidates, b));
        for (int j : open)
            length[j]--;
        length[a] = 0;
        int closing = length[b];
        if (closing > 0)
            partners(b, rows, [&](int j) {
                if (length[j] > 0) {
                    length[j]--;
                    closing--;
                }
                return closing > 0;
            });
        length[b] = 0;
    }
}

} // namespace

xln_pair_test_t xln_merge_pair_test(array_t* fanins, int MAX_COMMON_FANIN, int MAX_UNION_FANIN) {
    xln_pair_test_t test;
    test.MAX_COMMON_FANIN = MAX_COMMON_FANIN;
    test.MAX_UNION_FANIN = MAX_UNION_FANIN;
    for (int i = 0; i < array_length(fanins); i++) {
        array_t* sorted = array_item(array_t*, fanins, i);
        uint64_t signature = 0;
        test.start.push_back((long)test.fanins.size());
        test.count.push_back(array_length(sorted));
        for (int f = 0; f < array_length(sorted); f++) {
            node_t* fanin = array_item(node_t*, sorted, f);
            test.fanins.push_back(fanin);
            signature |= signature_bit(fanin);
        }
        test.signature.push_back(signature);
    }
    return test;
}

sm_matrix_t* xln_merge_pair_matrix(const xln_pair_test_t& test) {
    /* column k is the k-th pair by lower, then higher member */
    sm_matrix_t* matrix = sm_allocate();
    int candidates = (int)test.count.size(), column = 0;
    for (int i = 0; i < candidates; i++) {
        for (int j = i + 1; j < candidates; j++) {
            if (!pair_fits(test, i, j))
                continue;
            sm_insert(matrix, i, column);
            sm_insert(matrix, j, column);
            column++;
        }
    }
    return matrix;
}

void xln_merge_greedy(const xln_pair_test_t& test, array_t* candidates, array_t* first,
                      array_t* second) {
    /* every candidate's number of pairs */
    int count = (int)test.count.size();
    std::vector<int> length(count, 0);
    for (int i = 0; i < count; i++) {
        for (int j = i + 1; j < count; j++) {
            if (pair_fits(test, i, j)) {
                length[i]++;
                length[j]++;
            }
        }
    }
    /* the partners of a candidate with open pairs, in increasing order as
       along its row */
    auto partners = [&](int c, const std::vector<int>& rows, auto visit) {
        for (int j : rows)
            if (length[j] > 0 && j != c && pair_fits(test, c, j) && !visit(j))
                return;
    };
    greedy_matching(length, partners, candidates, first, second);
}

int xln_merge_nodes_without_lindo(sm_matrix_t* matrix, array_t* candidates, array_t* first,
                                  array_t* second) {
    /* the rows' lengths; a row's partners are the other rows of its columns */
    std::vector<int> length(matrix->last_row ? matrix->last_row->row_num + 1 : 0, 0);
    for (sm_row_t* row = matrix->first_row; row; row = row->next_row)
        length[row->row_num] = row->length;
    auto partners = [&](int c, const std::vector<int>&, auto visit) {
        for (sm_element_t* p = matrix->rows[c]->first_col; p; p = p->next_col) {
            sm_col_t* col = matrix->cols[p->col_num];
            if (!visit(col->first_row->row_num == c ? col->last_row->row_num
                                                    : col->first_row->row_num))
                return;
        }
    };
    greedy_matching(length, partners, candidates, first, second);

    /* the matching takes every row and column */
    while (matrix->first_row)
        sm_delrow(matrix, matrix->first_row->row_num);
    return 0;
}
