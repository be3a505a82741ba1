// Rows and columns as sorted sets of numbers: allocation, insertion,
// removal, search, comparisons, intersection, hashing and printing. Each
// operation is written once over the links of a row or of a column.
#include "sparse/sparse_internal.h"

using namespace sparse_internal;

namespace {

// Implements the set operations once as templates over a link type L, which supplies the first and
// next element and the number that counts as the key; the functions at the end bind L to row or
// column links. Every insertion goes through the ordered insert, so a line stays ascending and
// free of duplicates. The comparisons and the intersection rely on that order to walk two lines
// side by side in a single pass. The length field is kept in step by insertion and removal.
template <class L> typename L::owner_t* line_alloc() { return new_record<typename L::owner_t>(); }

// The next link is read before the element is freed, since it lives in the freed record.
template <class L> void line_free(typename L::owner_t* line) {
    for (sm_element_t* e = L::first(line); e;) {
        sm_element_t* next = L::next(e);
        free_record(e);
        e = next;
    }
    free_record(line);
}

// When n is already present, the ordered insert returns the existing element; the new record is
// then freed and the length stays as it was, so callers always get the element that is in the
// line.
template <class L> sm_element_t* line_insert(typename L::owner_t* line, int n) {
    sm_element_t* e = new_element();
    L::number(e) = n;
    sm_element_t* in_line = ordered_insert<L>(line, e);
    if (in_line != e)
        free_record(e);
    else
        line->length++;
    return in_line;
}

// Only the numbers are copied, not the user words.
template <class L> typename L::owner_t* line_dup(typename L::owner_t* line) {
    typename L::owner_t* copy = line_alloc<L>();
    for (sm_element_t* e = L::first(line); e; e = L::next(e))
        line_insert<L>(copy, L::number(e));
    return copy;
}

// The element must belong to this line. Only the links of direction L are undone, so an element of
// a matrix has to go through sm_remove_element, which updates both its row and its column.
template <class L> void line_remove_element(typename L::owner_t* line, sm_element_t* e) {
    unlink<L>(line, e);
    line->length--;
    free_record(e);
}

// A number that is not in the line leaves it unchanged.
template <class L> void line_remove(typename L::owner_t* line, int n) {
    if (sm_element_t* e = find<L>(line, n))
        line_remove_element<L>(line, e);
}

// 1 when every number of p1 is in p2.
template <class L> int line_contains(typename L::owner_t* p1, typename L::owner_t* p2) {
    // q only moves forward, as both lines ascend. For {2,5} in {1,2,5} it skips 1, matches 2, then
    // moves on to match 5. An empty p1 is contained in every line.
    sm_element_t* q = L::first(p2);
    for (sm_element_t* p = L::first(p1); p; p = L::next(p)) {
        while (q && L::number(q) < L::number(p))
            q = L::next(q);
        if (!q || L::number(q) != L::number(p))
            return 0;
    }
    return 1;
}

// 1 when p1 and p2 share a number.
template <class L> int line_intersects(typename L::owner_t* p1, typename L::owner_t* p2) {
    // The side with the smaller number advances, because that number cannot occur further along
    // the other line.
    sm_element_t* p = L::first(p1);
    sm_element_t* q = L::first(p2);
    while (p && q) {
        if (L::number(p) < L::number(q))
            p = L::next(p);
        else if (L::number(p) > L::number(q))
            q = L::next(q);
        else
            return 1;
    }
    return 0;
}

// Position-by-position comparison; a proper prefix is the smaller.
template <class L> int line_compare(typename L::owner_t* p1, typename L::owner_t* p2) {
    // The first difference decides: {1,3} against {1,5} gives -2, while {1,3} against {1,3,7} runs
    // out first and gives -1. The subtraction is unsigned so that it wraps instead of overflowing.
    sm_element_t* p = L::first(p1);
    sm_element_t* q = L::first(p2);
    for (; p && q; p = L::next(p), q = L::next(q))
        if (L::number(p) != L::number(q))
            return (int)((unsigned)L::number(p) - (unsigned)L::number(q));
    if (p)
        return 1;
    if (q)
        return -1;
    return 0;
}

template <class L> typename L::owner_t* line_and(typename L::owner_t* p1, typename L::owner_t* p2) {
    // The result is a new line that the caller must free; it is empty, not null, when nothing is
    // shared.
    typename L::owner_t* common = line_alloc<L>();
    sm_element_t* p = L::first(p1);
    sm_element_t* q = L::first(p2);
    while (p && q) {
        if (L::number(p) < L::number(q)) {
            p = L::next(p);
        } else if (L::number(p) > L::number(q)) {
            q = L::next(q);
        } else {
            line_insert<L>(common, L::number(p));
            p = L::next(p);
            q = L::next(q);
        }
    }
    return common;
}

// h = (h * 17 + n) mod modulus over the numbers, in wrapping 32-bit
// arithmetic.
template <class L> int line_hash(typename L::owner_t* line, int modulus) {
    // With modulus 10, {2,5} gives 2, then 2 * 17 + 5 = 39, so 9. Equal sets hash alike because
    // their numbers are visited in the same ascending order. The modulus must not be zero; an
    // empty line hashes to 0.
    int h = 0;
    for (sm_element_t* e = L::first(line); e; e = L::next(e))
        h = (int)((unsigned)h * 17u + (unsigned)L::number(e)) % modulus;
    return h;
}

// Each number gets a leading space and no newline follows, so {2,5} prints as " 2 5" and the
// caller ends the line.
template <class L> void line_print(FILE* fp, typename L::owner_t* line) {
    for (sm_element_t* e = L::first(line); e; e = L::next(e))
        fprintf(fp, " %d", L::number(e));
}

} // namespace

/* rows */
sm_row_t* sm_row_alloc() { return line_alloc<row_elements>(); }
void sm_row_free(sm_row_t* prow) { line_free<row_elements>(prow); }
sm_row_t* sm_row_dup(sm_row_t* prow) { return line_dup<row_elements>(prow); }
sm_element_t* sm_row_insert(sm_row_t* prow, int col) {
    return line_insert<row_elements>(prow, col);
}
void sm_row_remove(sm_row_t* prow, int col) { line_remove<row_elements>(prow, col); }
sm_element_t* sm_row_find(sm_row_t* prow, int col) { return find<row_elements>(prow, col); }
int sm_row_contains(sm_row_t* p1, sm_row_t* p2) { return line_contains<row_elements>(p1, p2); }
int sm_row_intersects(sm_row_t* p1, sm_row_t* p2) { return line_intersects<row_elements>(p1, p2); }
int sm_row_compare(sm_row_t* p1, sm_row_t* p2) { return line_compare<row_elements>(p1, p2); }
sm_row_t* sm_row_and(sm_row_t* p1, sm_row_t* p2) { return line_and<row_elements>(p1, p2); }
int sm_row_hash(sm_row_t* prow, int modulus) { return line_hash<row_elements>(prow, modulus); }
void sm_row_remove_element(sm_row_t* prow, sm_element_t* element) {
    line_remove_element<row_elements>(prow, element);
}
void sm_row_print(FILE* fp, sm_row_t* prow) { line_print<row_elements>(fp, prow); }

/* columns */
sm_col_t* sm_col_alloc() { return line_alloc<col_elements>(); }
// Frees the elements too, so it suits a column that stands alone, not one still linked into a
// matrix.
void sm_col_free(sm_col_t* pcol) { line_free<col_elements>(pcol); }
sm_col_t* sm_col_dup(sm_col_t* pcol) { return line_dup<col_elements>(pcol); }
sm_element_t* sm_col_insert(sm_col_t* pcol, int row) {
    return line_insert<col_elements>(pcol, row);
}
void sm_col_remove(sm_col_t* pcol, int row) { line_remove<col_elements>(pcol, row); }
sm_element_t* sm_col_find(sm_col_t* pcol, int row) { return find<col_elements>(pcol, row); }
int sm_col_contains(sm_col_t* p1, sm_col_t* p2) { return line_contains<col_elements>(p1, p2); }
int sm_col_intersects(sm_col_t* p1, sm_col_t* p2) { return line_intersects<col_elements>(p1, p2); }
int sm_col_compare(sm_col_t* p1, sm_col_t* p2) { return line_compare<col_elements>(p1, p2); }
sm_col_t* sm_col_and(sm_col_t* p1, sm_col_t* p2) { return line_and<col_elements>(p1, p2); }
int sm_col_hash(sm_col_t* pcol, int modulus) { return line_hash<col_elements>(pcol, modulus); }
void sm_col_remove_element(sm_col_t* pcol, sm_element_t* element) {
    line_remove_element<col_elements>(pcol, element);
}
void sm_col_print(FILE* fp, sm_col_t* pcol) { line_print<col_elements>(fp, pcol); }
