// Sparse 0/1 matrices: insertion and index growth, removal with the headers
// it empties, rows and columns as number sets, and the text formats.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../stream_text.h"
#include "sparse/sparse.h"
#include "sparse/sparse_internal.h"

namespace {

using Pairs = std::vector<std::pair<int, int>>;

// Without TESTS_DIR the path starts at the current directory, so the fixtures are then found just
// when the tests run from the directory that holds data/.
std::string fixture_path(const std::string& name) {
    const char* dir = getenv("TESTS_DIR");
    return std::string(dir ? dir : ".") + "/data/" + name;
}

// Binary mode keeps the bytes as stored, because callers compare the result byte for byte. A file
// that does not open records a failure and yields an empty string. The check is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::string fixture_text(const std::string& name) {
    std::ifstream in(fixture_path(name), std::ios::binary);
    EXPECT_TRUE(in) << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A stream reading the given text.
FILE* text_stream(const std::string& text) {
    // The strings must outlive the call, since the returned stream goes on reading them. Close one
    // stream before asking for the next: push_back may relocate the kept strings, and a short
    // string can carry its characters inside the object itself.
    static std::vector<std::string> kept; // fmemopen reads the text in place
    kept.push_back(text);
    return fmemopen((void*)kept.back().data(), kept.back().size(), "r");
}

// The matrix's elements, row by row, after checking every invariant: rows
// and columns linked in increasing order both ways and found through the
// indexes, lengths and counts right, no empty header, every element in its
// row and in its column.
Pairs elements(sm_matrix_t* A) {
    // The pairs are gathered in the row pass alone, so the result is ordered by row and then by
    // column whatever the insertion order was. Expected lists must be written in that order. The
    // checks are EXPECTs, so one broken link does not hide the ones after it.
    Pairs pairs;
    int rows = 0, in_rows = 0;
    sm_row_t* prev_row = nullptr;
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row, rows++) {
        EXPECT_EQ(prow->prev_row, prev_row);
        if (prev_row) {
            EXPECT_LT(prev_row->row_num, prow->row_num);
        }
        EXPECT_TRUE(prow->row_num >= 0 && prow->row_num < A->rows_size);
        EXPECT_EQ(A->rows[prow->row_num], prow);
        EXPECT_GT(prow->length, 0);
        int length = 0;
        sm_element_t* prev = nullptr;
        for (sm_element_t* e = prow->first_col; e; e = e->next_col, length++) {
            EXPECT_EQ(e->prev_col, prev);
            EXPECT_EQ(e->row_num, prow->row_num);
            if (prev) {
                EXPECT_LT(prev->col_num, e->col_num);
            }
            pairs.emplace_back(e->row_num, e->col_num);
            prev = e;
        }
        EXPECT_EQ(prow->last_col, prev);
        EXPECT_EQ(prow->length, length);
        in_rows += length;
        prev_row = prow;
    }
    EXPECT_EQ(A->last_row, prev_row);
    EXPECT_EQ(A->nrows, rows);
    int indexed_rows = 0;
    // The walk above proved that linked headers are in the index. Counting the non-null entries
    // proves the converse: an entry left behind for a removed row would make this count larger
    // than the number of linked rows.
    for (int i = 0; i < A->rows_size; i++)
        indexed_rows += A->rows[i] != nullptr;
    EXPECT_EQ(indexed_rows, rows);

    int cols = 0, in_cols = 0;
    sm_col_t* prev_col = nullptr;
    for (sm_col_t* pcol = A->first_col; pcol; pcol = pcol->next_col, cols++) {
        EXPECT_EQ(pcol->prev_col, prev_col);
        if (prev_col) {
            EXPECT_LT(prev_col->col_num, pcol->col_num);
        }
        EXPECT_TRUE(pcol->col_num >= 0 && pcol->col_num < A->cols_size);
        EXPECT_EQ(A->cols[pcol->col_num], pcol);
        EXPECT_GT(pcol->length, 0);
        int length = 0;
        sm_element_t* prev = nullptr;
        for (sm_element_t* e = pcol->first_row; e; e = e->next_row, length++) {
            EXPECT_EQ(e->prev_row, prev);
            EXPECT_EQ(e->col_num, pcol->col_num);
            if (prev) {
                EXPECT_LT(prev->row_num, e->row_num);
            }
            /* the same element record is reached through its row */
            EXPECT_EQ(sm_row_find(A->rows[e->row_num], e->col_num), e);
            prev = e;
        }
        EXPECT_EQ(pcol->last_row, prev);
        EXPECT_EQ(pcol->length, length);
        in_cols += length;
        prev_col = pcol;
    }
    EXPECT_EQ(A->last_col, prev_col);
    EXPECT_EQ(A->ncols, cols);
    int indexed_cols = 0;
    for (int j = 0; j < A->cols_size; j++)
        indexed_cols += A->cols[j] != nullptr;
    EXPECT_EQ(indexed_cols, cols);
    EXPECT_EQ(in_rows, in_cols);
    EXPECT_EQ(sm_num_elements(A), in_rows);
    return pairs;
}

// Pairs go in exactly as listed, so a test picks its insertion order through the list. The caller
// releases the matrix with sm_free_space.
sm_matrix_t* make_matrix(const Pairs& pairs) {
    sm_matrix_t* A = sm_allocate();
    for (auto [row, col] : pairs)
        sm_insert(A, row, col);
    return A;
}

// Covers how far an index grows, where new records are linked in, and what a repeated insertion
// does.
TEST(Sparse, InsertGrowsIndexesAndKeepsOrder) {
    sm_matrix_t* A = sm_allocate();
    EXPECT_EQ(A->rows_size, 0);
    EXPECT_EQ(A->rows, nullptr);

    sm_element_t* e = sm_insert(A, 5, 2);
    ASSERT_NE(e, nullptr);
    // An index must have one entry more than the highest number it holds: row 5 needs 6 entries
    // and column 2 needs 3.
    EXPECT_EQ(A->rows_size, 6);
    EXPECT_EQ(A->cols_size, 3);
    EXPECT_EQ(e->user_word, nullptr);
    EXPECT_EQ(A->rows[5]->flag, 0);
    EXPECT_EQ(A->rows[5]->user_word, nullptr);
    sm_insert(A, 6, 0);
    // Row 6 needs 7 entries, but the full index of 6 is doubled to 12, which saves growing again
    // for the next few rows.
    EXPECT_EQ(A->rows_size, 12);
    EXPECT_EQ(A->cols_size, 3);
    sm_insert(A, 7, 9);
    // Doubling 3 gives 6, too few for column 9, so the size becomes the 10 entries that are
    // needed. Growth takes the larger of the two figures.
    EXPECT_EQ(A->cols_size, 10);

    /* every place in the ordered lists: end, front and in between */
    for (auto [row, col] : Pairs{{5, 7}, {5, 0}, {5, 4}, {0, 4}, {3, 4}, {9, 4}})
        sm_insert(A, row, col);
    // In row 5, which began with column 2, column 7 went to the end, 0 to the front and 4 in
    // between. Column 4 then received rows 0, 3 and 9 before, between and after those it had, and
    // the row headers for 0, 3 and 9 were linked in the same three ways.
    EXPECT_EQ(elements(A),
              (Pairs{{0, 4}, {3, 4}, {5, 0}, {5, 2}, {5, 4}, {5, 7}, {6, 0}, {7, 9}, {9, 4}}));

    /* a repeat returns the same element and changes nothing */
    EXPECT_EQ(sm_insert(A, 5, 2), e);
    EXPECT_EQ(A->rows[5]->length, 4);
    EXPECT_EQ(A->cols[2]->length, 1);
    // The rows in use are 0, 3, 5, 6, 7 and 9, and the columns 0, 2, 4, 7 and 9. These counts
    // cover lines that hold elements, not index entries.
    EXPECT_EQ(A->nrows, 6);
    EXPECT_EQ(A->ncols, 5);
    sm_free_space(A);
}

// Negative numbers have no index entry, and INT_MAX would need a size of INT_MAX + 1, which does
// not fit an int.
TEST(Sparse, InsertRefusesNumbersThatCannotBeIndices) {
    sm_matrix_t* A = make_matrix({{1, 1}});
    const std::pair<int, int> refused[] = {
        {-1, 0}, {0, -1}, {INT_MIN, 3}, {INT_MAX, 0}, {0, INT_MAX}};
    for (auto [row, col] : refused) {
        SCOPED_TRACE(std::to_string(row) + " " + std::to_string(col));
        EXPECT_EQ(sm_insert(A, row, col), nullptr);
        // Both indexes must stay at the 2 entries that the element (1, 1) gave them. The pair
        // {INT_MIN, 3} is the telling one: column 3 is valid but outside the index, so growing the
        // columns before judging the row would show up here.
        EXPECT_EQ(A->rows_size, 2);
        EXPECT_EQ(A->cols_size, 2);
        EXPECT_EQ(elements(A), (Pairs{{1, 1}}));
    }
    /* copying a row to a refused number adds nothing either */
    sm_row_t* prow = sm_row_alloc();
    sm_row_insert(prow, 0);
    sm_copy_row(A, -3, prow);
    sm_col_t* pcol = sm_col_alloc();
    sm_col_insert(pcol, 0);
    sm_copy_col(A, -3, pcol);
    EXPECT_EQ(elements(A), (Pairs{{1, 1}}));
    sm_row_free(prow);
    sm_col_free(pcol);
    sm_free_space(A);
}

// The lengths are chosen so that the search goes both ways. Row 0 has 3 elements against 1 in
// column 0, while column 2 has 4 against 1 in row 3. The absent pairs include crossings of two
// existing lines, such as (1, 0), as well as numbers without a header.
TEST(Sparse, FindAlongTheShorterLine) {
    sm_matrix_t* A = make_matrix({{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}});
    struct Case {
        int row, col;
        bool present;
    };
    const Case cases[] = {
        {0, 0, true}, // row longer than column: along the column
        {3, 2, true}, // column longer than row: along the row
        {0, 2, true},   {1, 0, false}, {2, 1, false}, {-1, 0, false},
        {0, -1, false}, {4, 0, false}, {0, 3, false}, {INT_MAX, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + std::to_string(c.col));
        sm_element_t* e = sm_find(A, c.row, c.col);
        // This must be an ASSERT: it ends the test on a mismatch, and the branch below then
        // handles just the cases where an element was expected and found.
        ASSERT_EQ(e != nullptr, c.present);
        if (e) {
            EXPECT_EQ(e->row_num, c.row);
            EXPECT_EQ(e->col_num, c.col);
        }
    }
    sm_free_space(A);
}

// Each case builds a matrix, applies one change and compares what is left. The walk in elements()
// does the real work, since it fails on a header of length 0, on a stale index entry and on
// neighbours that were not joined up.
TEST(Sparse, RemovalDeletesEmptiedHeaders) {
    struct Case {
        const char* name;
        Pairs start;
        std::function<void(sm_matrix_t*)> change;
        Pairs after;
    };
    const Case cases[] = {
        {"only element of its row and column",
         {{1, 1}, {2, 2}, {2, 3}},
         [](sm_matrix_t* A) { sm_remove(A, 1, 1); },
         {{2, 2}, {2, 3}}},
        {"only element of its row, column stays",
         {{1, 2}, {2, 2}},
         [](sm_matrix_t* A) { sm_remove_element(A, sm_find(A, 1, 2)); },
         {{2, 2}}},
        {"absent element and null element",
         {{1, 2}},
         [](sm_matrix_t* A) {
             // Column 2 exists here but row 2 does not, so the removal has to cope with one line
             // being absent. The next two calls pass a negative row and a null element, and the
             // matrix must come through unchanged.
             sm_remove(A, 2, 2);
             sm_remove(A, -1, 2);
             sm_remove_element(A, nullptr);
         },
         {{1, 2}}},
        {"row whose columns empty with it",
         {{0, 5}, {1, 1}, {1, 3}, {2, 5}},
         [](sm_matrix_t* A) { sm_delrow(A, 1); },
         {{0, 5}, {2, 5}}},
        {"column whose rows empty with it",
         {{0, 0}, {1, 0}, {1, 1}, {3, 0}},
         [](sm_matrix_t* A) { sm_delcol(A, 0); },
         {{1, 1}}},
        {"rows and columns outside the index or absent",
         {{1, 1}},
         [](sm_matrix_t* A) {
             // Three different ways for a line to be absent: 0 lies inside the index but its entry
             // is null, 5 lies beyond the end, and -1 lies before the start. The column calls
             // repeat the pattern.
             sm_delrow(A, 0);
             sm_delrow(A, 5);
             sm_delrow(A, -1);
             sm_delcol(A, 0);
             sm_delcol(A, 9);
             sm_delcol(A, -2);
         },
         {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sm_matrix_t* A = make_matrix(c.start);
        c.change(A);
        EXPECT_EQ(elements(A), c.after);
        sm_free_space(A);
    }

    /* a row of elements alone in their columns leaves no column behind */
    sm_matrix_t* A = make_matrix({{4, 1}, {4, 2}, {4, 8}});
    // The three columns each lose their sole element, so their headers go one after another while
    // the row is being taken apart.
    sm_delrow(A, 4);
    EXPECT_EQ(elements(A), Pairs{});
    EXPECT_EQ(A->ncols, 0);
    EXPECT_EQ(A->first_col, nullptr);
    // The index keeps its size, but entry 4 is cleared, so a later lookup of row 4 cannot reach
    // the removed header.
    EXPECT_EQ(A->rows[4], nullptr);
    sm_free_space(A);
}

TEST(Sparse, SizesDuplicatesAndLongestLines) {
    // The arguments are the highest row and column numbers to make room for, not counts. Thus 4
    // gives 5 entries, and -1 asks for none.
    sm_matrix_t* A = sm_alloc_size(4, -1);
    EXPECT_EQ(A->rows_size, 5);
    EXPECT_EQ(A->cols_size, 0);
    EXPECT_EQ(sm_longest_row(A), nullptr);
    EXPECT_EQ(sm_longest_col(A), nullptr);
    // Resizing does not shrink: the 5 row entries already cover row 2, while column 3 needs 4
    // entries.
    sm_resize(A, 2, 3); // covered already for rows
    EXPECT_EQ(A->rows_size, 5);
    EXPECT_EQ(A->cols_size, 4);
    sm_free_space(A);

    A = make_matrix({{1, 0}, {1, 4}, {3, 2}, {6, 0}, {6, 2}, {2, 7}});
    A->rows[1]->flag = 5;
    A->rows[1]->user_word = A;
    sm_find(A, 1, 0)->user_word = A;
    sm_matrix_t* B = sm_dup(A);
    EXPECT_EQ(elements(B), elements(A));
    // The copy is sized by the last row and column in use, 6 and 7, which gives 7 and 8 entries.
    // It does not take over spare room that the original gained by doubling.
    EXPECT_EQ(B->rows_size, 7);
    EXPECT_EQ(B->cols_size, 8);
    // The flag and user words set on the original are not carried over. A copy starts with the
    // same cleared fields as freshly inserted records.
    EXPECT_EQ(B->rows[1]->flag, 0);
    EXPECT_EQ(B->rows[1]->user_word, nullptr);
    EXPECT_EQ(sm_find(B, 1, 0)->user_word, nullptr);

    /* the first of equal lengths in number order */
    EXPECT_EQ(sm_longest_row(A), A->rows[1]);
    EXPECT_EQ(sm_longest_col(A), A->cols[0]);
    EXPECT_EQ(sm_num_elements(A), 6);
    sm_free_space(A);
    sm_free_space(B);

    sm_matrix_t* empty = sm_allocate();
    sm_matrix_t* empty_copy = sm_dup(empty);
    // An empty matrix has no last row or column to take a size from, so the copy's indexes stay at
    // 0.
    EXPECT_EQ(empty_copy->rows_size, 0);
    EXPECT_EQ(elements(empty_copy), Pairs{});
    sm_free_space(empty);
    sm_free_space(empty_copy);
}

// Builds a row that belongs to no matrix. The numbers may come in any order and may repeat. The
// caller releases the row with sm_row_free.
sm_row_t* row_of(const std::vector<int>& cols) {
    sm_row_t* prow = sm_row_alloc();
    for (int c : cols)
        sm_row_insert(prow, c);
    return prow;
}

// Checks the back links, the end pointer and the length of a lone row. It does not check the order
// itself; that is left to the callers, which compare against sorted lists.
std::vector<int> numbers_of(sm_row_t* prow) {
    std::vector<int> numbers;
    sm_element_t* prev = nullptr;
    for (sm_element_t* e = prow->first_col; e; e = e->next_col) {
        EXPECT_EQ(e->prev_col, prev);
        numbers.push_back(e->col_num);
        prev = e;
    }
    EXPECT_EQ(prow->last_col, prev);
    EXPECT_EQ(prow->length, (int)numbers.size());
    return numbers;
}

TEST(Sparse, LoneRowsAsSortedSets) {
    sm_row_t* prow = row_of({7, 3, 9, 3, 5});
    EXPECT_EQ(numbers_of(prow), (std::vector<int>{3, 5, 7, 9}));
    // Inserting a number that is present hands back the existing element, so both sides are the
    // same pointer.
    EXPECT_EQ(sm_row_insert(prow, 5), sm_row_find(prow, 5));
    EXPECT_EQ(sm_row_find(prow, 6), nullptr);
    sm_row_remove(prow, 7);
    // 8 is not in the row, so this call must leave it alone. The two removals around it take out 7
    // and 3, which leaves 5 and 9.
    sm_row_remove(prow, 8);
    sm_row_remove_element(prow, sm_row_find(prow, 3));
    EXPECT_EQ(numbers_of(prow), (std::vector<int>{5, 9}));
    sm_row_t* copy = sm_row_dup(prow);
    EXPECT_EQ(numbers_of(copy), (std::vector<int>{5, 9}));
    EXPECT_EQ(copy->row_num, 0);
    // The printer puts a space before each number and adds no newline.
    EXPECT_EQ(stream_text([&](FILE* fp) { sm_row_print(fp, copy); }), " 5 9");
    sm_row_free(prow);
    sm_row_free(copy);

    struct Case {
        std::vector<int> a, b;
        int compare, contains, intersects;
        std::vector<int> common;
    };
    // The comparison yields the difference at the first place where the numbers differ: 3 - 4 = -1
    // in the first case and 8 - 2 = 6 for {8} and {2}. When one row is the beginning of the other,
    // the shorter one gives -1 and the longer one 1. The empty row is contained in any row, itself
    // included, yet intersects none.
    const Case cases[] = {
        {{1, 3}, {1, 4}, -1, 0, 1, {1}},
        {{1, 3}, {1, 3, 7}, -1, 1, 1, {1, 3}},
        {{1, 3, 7}, {1, 3}, 1, 0, 1, {1, 3}},
        {{}, {}, 0, 1, 0, {}},
        {{}, {2}, -1, 1, 0, {}},
        {{8}, {2}, 6, 0, 0, {}},
        {{2, 4, 6}, {2, 4, 6}, 0, 1, 1, {2, 4, 6}},
        {{0, 5}, {1, 2, 3, 4, 5}, -1, 0, 1, {5}},
    };
    for (const Case& c : cases) {
        sm_row_t* a = row_of(c.a);
        sm_row_t* b = row_of(c.b);
        EXPECT_EQ(sm_row_compare(a, b), c.compare);
        // The question is whether b holds all of a, not the reverse: {1, 3} against {1, 3, 7}
        // gives 1, and the swapped pair gives 0.
        EXPECT_EQ(sm_row_contains(a, b), c.contains);
        EXPECT_EQ(sm_row_intersects(a, b), c.intersects);
        sm_row_t* common = sm_row_and(a, b);
        EXPECT_EQ(numbers_of(common), c.common);
        sm_row_free(a);
        sm_row_free(b);
        sm_row_free(common);
    }

    sm_row_t* hashed = row_of({3, 5});
    // The hash runs through the numbers in order, multiplying by 17 and adding the next: 3 * 17 +
    // 5 = 56. Modulo 7 that is 0, and modulo 1000 it stays 56.
    EXPECT_EQ(sm_row_hash(hashed, 7), 0);
    EXPECT_EQ(sm_row_hash(hashed, 1000), 56);
    sm_row_free(hashed);
}

TEST(Sparse, LoneColumnsMirrorRows) {
    sm_col_t* a = sm_col_alloc();
    sm_col_t* b = sm_col_alloc();
    for (int r : {4, 1, 3})
        sm_col_insert(a, r);
    for (int r : {1, 3})
        sm_col_insert(b, r);
    EXPECT_EQ(a->length, 3);
    EXPECT_EQ(a->first_row->row_num, 1);
    EXPECT_EQ(a->last_row->row_num, 4);
    // The argument order is as for rows: {1, 3} lies within {1, 3, 4}, so b comes first in the
    // call that yields 1.
    EXPECT_EQ(sm_col_contains(b, a), 1);
    EXPECT_EQ(sm_col_contains(a, b), 0);
    EXPECT_EQ(sm_col_intersects(a, b), 1);
    EXPECT_EQ(sm_col_compare(a, b), 1);
    // Written out, 1 * 17 + 3 = 20 leaves 6, and 6 * 17 + 4 = 106 leaves 1.
    EXPECT_EQ(sm_col_hash(a, 7), (((1 * 17 + 3) % 7) * 17 + 4) % 7);
    sm_col_t* common = sm_col_and(a, b);
    sm_col_t* copy = sm_col_dup(a);
    // Two prints go to one stream, so the numbers of the intersection, 1 3, are followed directly
    // by those of the copy, 1 3 4.
    EXPECT_EQ(stream_text([&](FILE* fp) {
                  sm_col_print(fp, common);
                  sm_col_print(fp, copy);
              }),
              " 1 3 1 3 4");
    sm_col_remove(copy, 3);
    sm_col_remove_element(copy, sm_col_find(copy, 1));
    EXPECT_EQ(sm_col_find(copy, 3), nullptr);
    EXPECT_EQ(stream_text([&](FILE* fp) { sm_col_print(fp, copy); }), " 4");

    /* copies into a matrix */
    sm_matrix_t* A = sm_allocate();
    // Copying adds to what the target line already holds. Column 2 first receives rows 1, 3 and 4,
    // so row 3 has column 2 before the lone row brings 0 and 6, and it ends with 0, 2 and 6.
    sm_copy_col(A, 2, a);
    sm_row_t* prow = row_of({0, 6});
    sm_copy_row(A, 3, prow);
    // Source and target share the matrix, so the insertions relink its columns while row 3 is
    // being walked. Row 3's own list is not altered, and row 5 ends up with the same three
    // columns.
    sm_copy_row(A, 5, A->rows[3]); // a row of the same matrix
    EXPECT_EQ(elements(A), (Pairs{{1, 2}, {3, 0}, {3, 2}, {3, 6}, {4, 2}, {5, 0}, {5, 2}, {5, 6}}));
    sm_free_space(A);
    sm_row_free(prow);
    for (sm_col_t* pcol : {a, b, common, copy})
        sm_col_free(pcol);
}

TEST(Sparse, PrintAndWriteByteForByte) {
    struct Case {
        Pairs pairs;
        const char* print_fixture;
    };
    const Case cases[] = {
        {{{0, 3}, {4, 3}, {4, 12}}, "print_columns_3_and_12.txt"},
        {{{1, 5}, {1, 107}, {12, 42}, {100, 5}, {100, 42}, {100, 107}}, "print_hundreds.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.print_fixture);
        sm_matrix_t* A = make_matrix(c.pairs);
        EXPECT_EQ(stream_text([&](FILE* fp) { sm_print(fp, A); }), fixture_text(c.print_fixture));
        sm_free_space(A);
    }

    /* the last column number decides which digit lines appear */
    struct Small {
        Pairs pairs;
        const char* text;
    };
    const Small small[] = {
        {{{2, 7}, {0, 7}}, "    7\n    -\n  0:1\n  2:1\n"},
        {{{0, 9}}, "    9\n    -\n  0:1\n"},
        {{{0, 9}, {1, 10}}, "    01\n    90\n    --\n  0:1.\n  1:.1\n"},
        {{{0, 99}}, "    9\n    9\n    -\n  0:1\n"},
        {{{0, 100}}, "    1\n    0\n    0\n    -\n  0:1\n"},
    };
    for (const Small& c : small) {
        SCOPED_TRACE(c.text);
        sm_matrix_t* A = make_matrix(c.pairs);
        EXPECT_EQ(stream_text([&](FILE* fp) { sm_print(fp, A); }), c.text);
        sm_free_space(A);
    }
    sm_matrix_t* A;
    /* without columns: an empty units line and rule */
    A = sm_allocate();
    EXPECT_EQ(stream_text([&](FILE* fp) { sm_print(fp, A); }), "    \n    \n");
    EXPECT_EQ(stream_text([&](FILE* fp) { sm_write(fp, A); }), "");
    sm_free_space(A);

    // The pairs go in shuffled, so matching the fixture shows that the output follows row and
    // column order rather than insertion order.
    A = make_matrix({{100, 107}, {12, 42}, {1, 5}, {100, 5}, {1, 107}, {100, 42}});
    EXPECT_EQ(stream_text([&](FILE* fp) { sm_write(fp, A); }),
              fixture_text("pairs_three_rows.txt"));
    sm_free_space(A);
}

TEST(Sparse, DumpTitlesAndPrintsSmallMatrices) {
    sm_matrix_t* A = make_matrix({{0, 3}, {4, 3}, {4, 12}});
    testing::internal::CaptureStdout();
    // The last argument is a limit that is itself excluded: this matrix has 2 rows and 2 columns,
    // so 3 prints it and 2 gives the title alone. The title counts the lines in use, not the index
    // sizes. Standard output is captured because sm_dump takes no stream.
    sm_dump(A, "cover", 3);
    sm_dump(A, "small", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "cover 2 rows by 2 cols\n" + fixture_text("print_columns_3_and_12.txt") +
                  "small 2 rows by 2 cols\n");
    sm_free_space(A);
}

// Reads a fixture and writes it back unchanged, then tries short texts. The result is 1 when the
// whole text is made of usable pairs. Otherwise it is 0 and the pairs before the trouble are kept,
// so "1 2 3" leaves (1, 2), and the pair 5 5 after a refused one is not read.
TEST(Sparse, ReadPairs) {
    FILE* fp = fopen(fixture_path("pairs_three_rows.txt").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    sm_matrix_t* A = nullptr;
    EXPECT_EQ(sm_read(fp, &A), 1);
    fclose(fp);
    EXPECT_EQ(elements(A), (Pairs{{1, 5}, {1, 107}, {12, 42}, {100, 5}, {100, 42}, {100, 107}}));
    EXPECT_EQ(stream_text([&](FILE* out) { sm_write(out, A); }),
              fixture_text("pairs_three_rows.txt"));
    sm_free_space(A);

    struct Case {
        const char* text;
        int result;
        Pairs read;
    };
    const Case cases[] = {
        {"", 1, {}},
        {"  \n\n", 1, {}},
        {"3 4", 1, {{3, 4}}},
        {"3\t4 3 4\n0 0\n", 1, {{0, 0}, {3, 4}}},
        {"1 2 3", 0, {{1, 2}}},
        {"1 x\n", 0, {}},
        {"0 1\nend\n", 0, {{0, 1}}},
        /* numbers that cannot be indices are refused, not used */
        {"0 1\n-1 2\n5 5\n", 0, {{0, 1}}},
        {"3 -4\n", 0, {}},
        {"2147483647 0\n", 0, {}},
        {"0 4294967296\n", 0, {}},
        {"99999999999999999999 1\n", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FILE* in = text_stream(c.text);
        sm_matrix_t* B = nullptr;
        // The oversized numbers matter because of wrapping: 4294967296 cut to 32 bits would become
        // column 0, and the reader must refuse it rather than store that element.
        EXPECT_EQ(sm_read(in, &B), c.result);
        fclose(in);
        // The reader hands over a matrix even when it reports failure, so a caller has to release
        // it in both cases.
        ASSERT_NE(B, nullptr);
        EXPECT_EQ(elements(B), c.read);
        sm_free_space(B);
    }
}

// The text starts with the row and column counts. Each row then has a leading value that adds no
// elements, followed by hexadecimal words of 32 columns, lowest bit first. In "1 3 ffff 5" the
// word 5 is binary 101, which gives columns 0 and 2.
TEST(Sparse, ReadCompressedRows) {
    FILE* fp = fopen(fixture_path("compressed_two_rows.txt").c_str(), "r");
    ASSERT_NE(fp, nullptr);
    sm_matrix_t* A = nullptr;
    EXPECT_EQ(sm_read_compressed(fp, &A), 1);
    fclose(fp);
    EXPECT_EQ(elements(A), (Pairs{{0, 0}, {1, 39}}));
    EXPECT_GE(A->rows_size, 2);
    EXPECT_GE(A->cols_size, 40);
    sm_free_space(A);

    struct Case {
        const char* text;
        int result;
        Pairs read;
    };
    const Case cases[] = {
        {"1 3 ffff 5", 1, {{0, 0}, {0, 2}}},
        {"3 1\n0 1\n0 0\n0 1\n", 1, {{0, 0}, {2, 0}}},
        {"1 33 0 80000000 3", 1, {{0, 31}, {0, 32}, {0, 33}}},
        {"0 0", 1, {}},
        {"1 3 0", 0, {}},
        {"2 3 0 1 0", 0, {{0, 0}}},
        {"1 3 0 zz", 0, {}},
        {"4", 0, {}},
        /* counts that cannot be row or column numbers are refused */
        {"-1 5", 0, {}},
        {"2 -3 0 1 0 1", 0, {}},
        {"2147483647 1", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FILE* in = text_stream(c.text);
        sm_matrix_t* B = nullptr;
        // The column count decides how many words a row has: 33 columns take two. In that case
        // 80000000 sets bit 31, and 3 sets the first two bits of the second word, columns 32 and
        // 33. A text that ends early gives 0 but keeps the finished rows, as with (0, 0) in "2 3 0
        // 1 0".
        EXPECT_EQ(sm_read_compressed(in, &B), c.result);
        fclose(in);
        ASSERT_NE(B, nullptr);
        EXPECT_EQ(elements(B), c.read);
        sm_free_space(B);
    }
}

} // namespace

// Every operation that makes or drops elements and headers keeps the pools'
// counts of records in use exact: the clean-up releases a pool only at a
// count of zero, so a record made uncounted would be released while held.
TEST(Sparse, PoolsCountEveryRecordInUse) {
    using sparse_internal::col_pool;
    using sparse_internal::element_pool;
    using sparse_internal::row_pool;
    // The pools are shared by the whole program, so the test measures changes from these starting
    // values instead of assuming that they are zero.
    const long elements0 = element_pool.in_use, rows0 = row_pool.in_use, cols0 = col_pool.in_use;

    sm_matrix_t* A = make_matrix({{0, 0}, {0, 3}, {2, 1}, {2, 3}, {5, 5}});
    sm_matrix_t* B = nullptr;
    sm_row_t* lone_row = sm_row_alloc();
    sm_col_t* lone_col = sm_col_alloc();

    /* the counts the live records call for */
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        long elements = sm_num_elements(A) + lone_row->length + lone_col->length;
        // The extra 1 on both sides is the header of the lone row and of the lone column, which
        // live outside the matrices.
        long rows = A->nrows + 1, cols = A->ncols + 1;
        if (B) {
            elements += sm_num_elements(B);
            rows += B->nrows;
            cols += B->ncols;
        }
        EXPECT_EQ(element_pool.in_use - elements0, elements);
        EXPECT_EQ(row_pool.in_use - rows0, rows);
        EXPECT_EQ(col_pool.in_use - cols0, cols);
    };

    // The steps depend on their order, since each starts from what the one before left. A goes
    // from five elements to (7, 2) by the whole column step, and B is then copied from it. The
    // lambdas capture by reference, so they see B once it has been set.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"new and repeated elements",
         [&] {
             sm_insert(A, 7, 2);
             sm_insert(A, 0, 3);
         }},
        {"removal emptying a row and a column", [&] { sm_remove(A, 5, 5); }},
        {"removal of one element", [&] { sm_remove_element(A, sm_find(A, 2, 1)); }},
        {"whole row", [&] { sm_delrow(A, 0); }},
        {"whole column", [&] { sm_delcol(A, 3); }},
        {"copy", [&] { B = sm_dup(A); }},
        {"copied row and column",
         [&] {
             // A holds just (7, 2) by now, so these calls add (9, 2) and (7, 8) to B: two
             // elements, one row header and one column header.
             sm_copy_row(B, 9, A->first_row);
             sm_copy_col(B, 8, A->first_col);
         }},
        {"clean-up while matrices are held", [&] { sm_cleanup(); }},
        {"lone lines",
         [&] {
             sm_row_insert(lone_row, 4);
             // The repeat must not be counted. The lone row ends with 4 and the lone column with
             // 2, one element apiece.
             sm_row_insert(lone_row, 4);
             sm_row_insert(lone_row, 6);
             sm_col_insert(lone_col, 1);
             sm_col_remove(lone_col, 1);
             sm_col_insert(lone_col, 2);
             sm_row_remove(lone_row, 6);
         }},
        {"lone copies and intersections",
         [&] {
             sm_row_t* copy = sm_row_dup(lone_row);
             sm_row_t* common = sm_row_and(copy, lone_row);
             sm_col_t* column_copy = sm_col_dup(lone_col);
             sm_col_t* column_common = sm_col_and(column_copy, lone_col);
             sm_row_remove_element(copy, copy->first_col);
             sm_row_free(copy);
             sm_row_free(common);
             sm_col_free(column_copy);
             sm_col_free(column_common);
         }},
        {"release of a copy",
         [&] {
             sm_free_space(B);
             // The check counts B as long as the pointer is set, so it has to be cleared together
             // with the release.
             B = nullptr;
         }},
    };
    for (const auto& [step, change] : steps) {
        change();
        check(step);
    }

    /* the clean-up left the held matrix whole */
    EXPECT_EQ(elements(A), (Pairs{{7, 2}}));

    /* with nothing held the pools are released, and serve again afterwards */
    sm_free_space(A);
    sm_row_free(lone_row);
    sm_col_free(lone_col);
    EXPECT_EQ(element_pool.in_use, elements0);
    EXPECT_EQ(row_pool.in_use, rows0);
    EXPECT_EQ(col_pool.in_use, cols0);
    sm_cleanup();
    sm_matrix_t* C = make_matrix({{1, 2}, {3, 4}});
    EXPECT_EQ(elements(C), (Pairs{{1, 2}, {3, 4}}));
    sm_free_space(C);
}
