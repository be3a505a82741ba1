// Readers of the two text formats of matrices: pairs of numbers, and rows
// of hexadecimal bit words. Numbers that cannot be row or column numbers
// end the reading as unreadable input.
#include <climits>

#include "sparse/sparse.h"

namespace {

// A row or column number (or count) that a matrix can index.
bool in_range(long n) { return n >= 0 && n < INT_MAX; }

} // namespace

int sm_read(FILE* fp, sm_matrix_t** A) {
    *A = sm_allocate();
    while (!feof(fp)) {
        long row, col;
        int got = fscanf(fp, "%ld %ld", &row, &col);
        if (got == EOF)
            break;
        if (got != 2 || !in_range(row) || !in_range(col))
            return 0;
        sm_insert(*A, (int)row, (int)col);
    }
    return 1;
}

int sm_read_compressed(FILE* fp, sm_matrix_t** A) {
    *A = sm_allocate();

    /* row and column counts */
    long nrows, ncols;
    if (fscanf(fp, "%ld %ld", &nrows, &ncols) != 2 || !in_range(nrows) || !in_range(ncols))
        return 0;
    sm_resize(*A, (int)nrows, (int)ncols);

    /* per row: one unused word, then the column bits 32 to a word */
    long words = (ncols + 31) / 32;
    for (int row = 0; row < nrows; row++) {
        unsigned long bits;
        if (fscanf(fp, "%lx", &bits) != 1)
            return 0;
        for (long j = 0; j < words; j++) {
            if (fscanf(fp, "%lx", &bits) != 1)
                return 0;
            for (long k = 0; bits != 0; k++, bits >>= 1) {
                if (!(bits & 1))
                    continue;
                long col = 32 * j + k;
                if (!in_range(col))
                    return 0;
                sm_insert(*A, row, (int)col);
            }
        }
    }
    return 1;
}
