// Listings of the value groups the ON-set asks of each multiple-valued
// variable, with their weights, in numeric or symbolic form.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// The ON-set restricted to variable n, one column per part.
set_family_t* project_on_variable(const set_family_t* on_set, int n) {
    int size = cube.var_last_part[n] - cube.var_first_part[n] + 1;
    int* perm = ALLOC(int, size);
    for (int j = 0; j < size; j++)
        perm[j] = cube.var_first_part[n] + j;
    set_family_t* A = sf_permute(sf_save(on_set), perm, size);
    FREE(perm);
    return A;
}

// Removes the rows holding one value or every value; returns their number.
int remove_unconstrained(set_family_t* A, int size) {
    int removed = 0;
    for (int i = 0; i < A->count;) {
        int values = set_ord(sf_set(A, i));
        if (values == 1 || values == size) {
            sf_delset(A, i); // the last row moves here and is looked at next
            removed++;
        } else {
            i++;
        }
    }
    return removed;
}

// The weight of each row: 1 plus its later equal rows, which get 0.
int* row_weights(set_family_t* A) {
    int* weight = ALLOC(int, A->count > 0 ? A->count : 1);
    for (int i = 0; i < A->count; i++)
        reset_flag(sf_set(A, i), COVERED_FLAG);
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        weight[i] = 0;
        if (test_flag(p, COVERED_FLAG))
            continue;
        weight[i] = 1;
        for (int j = i + 1; j < A->count; j++) {
            set_t q = sf_set(A, j);
            if (!test_flag(q, COVERED_FLAG) && setp_equal(p, q)) {
                set_flag(q, COVERED_FLAG);
                weight[i]++;
            }
        }
    }
    return weight;
}

} // namespace

void output_symbolic_constraints(FILE* fp, PLA_t* PLA, int symbolic_form) {
    if (cube.num_vars - cube.num_binary_vars <= 1)
        return;
    makeup_labels(PLA);

    for (int n = cube.num_binary_vars; n < cube.num_vars - 1; n++) {
        int size = cube.var_last_part[n] - cube.var_first_part[n] + 1;
        set_family_t* A = project_on_variable(PLA->on_set, n);
        int unconstrained = remove_unconstrained(A, size);
        int* weight = row_weights(A);

        if (symbolic_form) {
            fprintf(fp, "# Symbolic constraints for variable %d (Symbolic form)\n", n);
        } else {
            fprintf(fp, "# Symbolic constraints for variable %d (Numeric form)\n", n);
            fprintf(fp, "# unconstrained weight = %d\n", unconstrained);
            fprintf(fp, "num_codes=%d\n", size);
        }
        for (int i = 0; i < A->count; i++) {
            if (weight[i] == 0)
                continue;
            set_t p = sf_set(A, i);
            fprintf(fp, symbolic_form ? "#   w=%d: (" : "weight=%d: ", weight[i]);
            for (int j = 0; j < size; j++) {
                if (!is_in_set(p, j))
                    continue;
                if (symbolic_form)
                    fprintf(fp, " %s", label_text(PLA, cube.var_first_part[n] + j));
                else
                    fprintf(fp, " %d", j);
            }
            fprintf(fp, symbolic_form ? " )\n" : "\n");
        }
        FREE(weight);
        sf_free(A);
    }
}
