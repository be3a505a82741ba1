// Writers of matrices: the pair format, the picture of ones and dots under
// the column numbers, and the titled dump.
#include "sparse/sparse.h"

void sm_write(FILE* fp, sm_matrix_t* A) {
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row)
        for (sm_element_t* e = prow->first_col; e; e = e->next_col)
            fprintf(fp, "%d %d\n", e->row_num, e->col_num);
}

namespace {

// One header line: a digit of every present column number.
void print_digit_line(FILE* fp, sm_matrix_t* A, int divisor) {
    fputs("    ", fp);
    for (sm_col_t* pcol = A->first_col; pcol; pcol = pcol->next_col)
        fputc('0' + (pcol->col_num / divisor) % 10, fp);
    fputc('\n', fp);
}

} // namespace

void sm_print(FILE* fp, sm_matrix_t* A) {
    /* column numbers: hundreds and tens only where the last column needs them */
    int last_col = A->last_col ? A->last_col->col_num : 0;
    if (last_col > 99)
        print_digit_line(fp, A, 100);
    if (last_col > 9)
        print_digit_line(fp, A, 10);
    print_digit_line(fp, A, 1);

    /* the rule */
    fputs("    ", fp);
    for (sm_col_t* pcol = A->first_col; pcol; pcol = pcol->next_col)
        fputc('-', fp);

    /* one line per row, walking the row's elements along the columns */
    for (sm_row_t* prow = A->first_row; prow; prow = prow->next_row) {
        fprintf(fp, "\n%3d:", prow->row_num);
        sm_element_t* e = prow->first_col;
        for (sm_col_t* pcol = A->first_col; pcol; pcol = pcol->next_col) {
            if (e && e->col_num == pcol->col_num) {
                fputc('1', fp);
                e = e->next_col;
            } else {
                fputc('.', fp);
            }
        }
    }
    fputc('\n', fp);
}

void sm_dump(sm_matrix_t* A, const char* title, int max_rows) {
    printf("%s %d rows by %d cols\n", title, A->nrows, A->ncols);
    if (A->nrows < max_rows)
        sm_print(stdout, A);
}
