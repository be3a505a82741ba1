// Applying input pairs to a PLA: each pair of binary inputs becomes one
// four-valued variable (a two-bit decoder), in the covers, the cube space
// and the labels.
#include <cstdio>

#include "espresso/espresso.h"
#include "espresso/espresso_internal.h"
#include "util/util.h"

namespace {

// Longest label text of a paired variable's part.
constexpr int pair_label_length = 999;

// The label of each part of pair (a, b), inputs numbered from 0: both plain,
// a plain and b complemented, a complemented and b plain, both complemented.
void pair_labels(char** labels, char* const* old_labels, int a, int b) {
    const int first_part[4] = {2 * a + 1, 2 * a + 1, 2 * a, 2 * a};
    const int second_part[4] = {2 * b + 1, 2 * b, 2 * b + 1, 2 * b};
    char text[pair_label_length + 1];
    for (int k = 0; k < 4; k++) {
        snprintf(text, sizeof text, "%s+%s", old_labels[first_part[k]], old_labels[second_part[k]]);
        labels[k] = util_strsav(text);
    }
}

// The label array of the paired layout; the old labels are released.
char** paired_labels(PLA_t* PLA, const int* paired, int new_parts) {
    const pla_pairing_t* pairing = PLA->pairing;
    char** old_labels = PLA->labels;
    char** labels = ALLOC(char*, new_parts);
    int next = 0;

    /* the unpaired inputs */
    for (int v = 0; v < cube.num_binary_vars; v++)
        if (!paired[v])
            for (int i = 2 * v; i <= 2 * v + 1; i++) {
                labels[next++] = old_labels[i];
                old_labels[i] = nullptr;
            }

    /* the pairs */
    for (int k = 0; k < pairing->pair_count; k++, next += 4)
        pair_labels(labels + next, old_labels, pairing->first_vars[k] - 1,
                    pairing->second_vars[k] - 1);

    /* the other variables */
    for (int i = 2 * cube.num_binary_vars; i < cube.num_parts; i++) {
        labels[next++] = old_labels[i];
        old_labels[i] = nullptr;
    }

    for (int i = 0; i < cube.num_parts; i++)
        FREE(old_labels[i]);
    FREE(old_labels);
    return labels;
}

} // namespace

set_family_t* pairvar(set_family_t* A, const pla_pairing_t* pairing) {
    int insert = 2 * cube.num_binary_vars;
    A = sf_delcol(A, insert, -4 * pairing->pair_count);
    for (int i = 0; i < A->count; i++) {
        set_t p = sf_set(A, i);
        for (int k = 0; k < pairing->pair_count; k++) {
            int base = insert + 4 * k;
            int a = pairing->first_vars[k] - 1, b = pairing->second_vars[k] - 1;
            int b0 = is_in_set(p, 2 * b), b1 = is_in_set(p, 2 * b + 1);
            if (is_in_set(p, 2 * a)) {
                if (b0)
                    set_insert(p, base + 3);
                if (b1)
                    set_insert(p, base + 2);
            }
            if (is_in_set(p, 2 * a + 1)) {
                if (b0)
                    set_insert(p, base + 1);
                if (b1)
                    set_insert(p, base);
            }
        }
    }
    return A;
}

set_family_t* delvar(set_family_t* A, const int* paired) {
    int deleted = 0;
    for (int v = 0; v < cube.num_binary_vars;) {
        if (!paired[v]) {
            v++;
            continue;
        }
        /* a run of adjacent marked inputs goes at once */
        int end = v;
        while (end < cube.num_binary_vars && paired[end])
            end++;
        A = sf_delcol(A, 2 * v - deleted, 2 * (end - v));
        deleted += 2 * (end - v);
        v = end;
    }
    return A;
}

void set_pair(PLA_t* PLA) { set_pair1(PLA, 1); }

void set_pair1(PLA_t* PLA, int relabel) {
    const pla_pairing_t* pairing = PLA->pairing;
    if (relabel)
        makeup_labels(PLA);

    /* the paired inputs */
    int* paired = ALLOC(int, cube.num_binary_vars);
    for (int v = 0; v < cube.num_binary_vars; v++)
        paired[v] = 0;
    for (int k = 0; k < pairing->pair_count; k++) {
        int a = pairing->first_vars[k], b = pairing->second_vars[k];
        if (a < 1 || a > cube.num_binary_vars || b < 1 || b > cube.num_binary_vars)
            fatal("can only pair binary-valued variables");
        paired[a - 1] = paired[b - 1] = 1;
    }

    /* the new layout: unpaired inputs, pairs, the other variables; the
       covers pass through a width with both the pairs and their inputs */
    if ((long long)cube.num_parts + 4LL * pairing->pair_count > SET_MAX_ELEMENTS)
        fatal("cube size is silly, error in .i/.o or .mv");
    int unpaired = 0;
    for (int v = 0; v < cube.num_binary_vars; v++)
        unpaired += !paired[v];
    int others = cube.num_vars - cube.num_binary_vars;
    int num_vars = unpaired + pairing->pair_count + others;
    int* var_size = ALLOC(int, num_vars);
    int new_parts = 0;
    for (int v = 0; v < num_vars; v++) {
        if (v < unpaired)
            var_size[v] = 2;
        else if (v < unpaired + pairing->pair_count)
            var_size[v] = 4;
        else
            var_size[v] = cube.var_size[cube.num_binary_vars + v - unpaired - pairing->pair_count];
        new_parts += var_size[v];
    }

    /* the covers */
    PLA->on_set = delvar(pairvar(PLA->on_set, pairing), paired);
    PLA->off_set = delvar(pairvar(PLA->off_set, pairing), paired);
    PLA->dc_set = delvar(pairvar(PLA->dc_set, pairing), paired);

    /* labels and phase follow the layout */
    if (relabel)
        PLA->labels = paired_labels(PLA, paired, new_parts);
    int old_first_output = cube.output_var != -1 ? cube.var_first_part[cube.output_var] : 0;
    set_up_space(num_vars, unpaired, var_size);
    if (PLA->phase)
        carry_phase_unchanged_outputs(PLA, old_first_output);
    for (int k = 0; k < pairing->pair_count; k++)
        cube.var_sparse[unpaired + k] = 0;
    FREE(paired);
}
