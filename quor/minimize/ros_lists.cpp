// Cube-list helpers of the reduced off-sets: dropping the cubes that cannot
// matter for a cube, splitting a list into independent parts, the union of
// the cubes containing a cube, and list copies.
#include <cstdio>

#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// k = the intersection of every listed cube, ORed with the cofactor cube.
set_t common_parts(const cubelist_t list, set_t k) {
    set_copy(k, cube.full_cube);
    for (set_t* p = list + 2; *p; p++)
        set_and(k, k, *p);
    return set_or(k, k, list[0]);
}

// Keeps the listed cubes that contain t, in order.
void keep_containing(cubelist_t list, const unsigned int* t) {
    set_t* kept = list + 2;
    for (set_t* p = list + 2; *p; p++)
        if (setp_implies(t, *p))
            *kept++ = *p;
    nc_close_list(list, kept);
}

// c AND NOT the list's cofactor cube, into t.
set_t inside_cofactor(const unsigned int* c, const cubelist_t list, set_t t) {
    return set_diff(t, c, list[0]);
}

} // namespace

int cdist0v(const unsigned int* a, const unsigned int* b, int var) {
    if (var < cube.num_binary_vars)
        return nc_binary_value(a, var) & nc_binary_value(b, var);
    const unsigned int* mask = cube.var_parts[var];
    for (int w = cube.var_first_word[var]; w <= cube.var_last_word[var]; w++)
        if (a[w] & b[w] & mask[w])
            return 1;
    return 0;
}

void nc_rem_noncov_cubes(const unsigned int* c, cubelist_t list) {
    set_t t = inside_cofactor(c, list, new_cube());
    keep_containing(list, t);
    free_cube(t);
}

void nc_rem_unnec_cubes(const unsigned int* c, cubelist_t list) {
    if (cubelist_count(list) < 2)
        return;
    set_t k = common_parts(list, new_cube());
    set_t t = new_cube();

    /* c's literals where every cube holds the same single literal */
    for (int v = 0; v < cube.num_binary_vars; v++) {
        int value = nc_binary_value(k, v);
        if (value == 1 || value == 2)
            for (int part = 2 * v; part <= 2 * v + 1; part++)
                if (is_in_set(c, part))
                    set_insert(t, part);
    }
    /* c's part where exactly one part is missing from some cube */
    for (int v = cube.num_binary_vars; v < cube.num_vars; v++) {
        int missing = -1, missing_count = 0;
        for (int part = cube.var_first_part[v]; part <= cube.var_last_part[v]; part++)
            if (!is_in_set(k, part)) {
                missing = part;
                missing_count++;
            }
        if (missing_count == 1 && is_in_set(c, missing))
            set_insert(t, missing);
    }

    if (!setp_implies(t, k))
        keep_containing(list, t);
    free_cube(k);
    free_cube(t);
}

int nc_cubelist_partition(cubelist_t list, cubelist_t* A_out, cubelist_t* B_out, int show_split) {
    const unsigned int* cof = list[0];
    int count = cubelist_count(list);
    for (set_t* p = list + 2; *p; p++)
        reset_flag(*p, COVERED_FLAG);

    /* the first cube that is not full with the cofactor seeds the group */
    set_t* seed = list + 2;
    while (*seed && full_row(*seed, cof))
        seed++;
    if (*seed == nullptr)
        return 0;
    set_t g = set_save(*seed);
    set_flag(*seed, COVERED_FLAG);
    int in_group = 1;

    /* cubes sharing an active variable join until none does */
    for (bool joined = true; joined;) {
        joined = false;
        for (set_t* p = list + 2; *p; p++) {
            if (test_flag(*p, COVERED_FLAG) || !ccommon(g, *p, cof))
                continue;
            set_and(g, g, *p);
            set_flag(*p, COVERED_FLAG);
            in_group++;
            joined = true;
        }
    }
    set_free(g);
    if (show_split)
        printf("COMPONENT_REDUCTION: split into %d %d\n", in_group, count - in_group);

    /* the group and the rest, in order */
    if (in_group < count) {
        cubelist_t A = ALLOC(set_t, count + 3), B = ALLOC(set_t, count + 3);
        A[0] = set_save(cof);
        B[0] = set_save(cof);
        set_t *a = A + 2, *b = B + 2;
        for (set_t* p = list + 2; *p; p++) {
            if (test_flag(*p, COVERED_FLAG))
                *a++ = *p;
            else
                *b++ = *p;
        }
        nc_close_list(A, a);
        nc_close_list(B, b);
        *A_out = A;
        *B_out = B;
    }
    for (set_t* p = list + 2; *p; p++)
        reset_flag(*p, COVERED_FLAG);
    return count - in_group;
}

void nc_or_unnec(const unsigned int* c, const cubelist_t list, set_t result) {
    set_t t = inside_cofactor(c, list, nc_tmp_cube[NC_TEMP_T1]);
    set_copy(result, list[0]);
    bool any = false;
    for (set_t* p = list + 2; *p; p++)
        if (setp_implies(t, *p)) {
            set_or(result, result, *p);
            any = true;
        }
    if (!any)
        set_copy(result, cube.full_cube);
}

int nc_is_nec(const unsigned int* c, const cubelist_t list) {
    set_t t = inside_cofactor(c, list, nc_tmp_cube[NC_TEMP_T1]);
    for (set_t* p = list + 2; *p; p++)
        if (setp_implies(t, *p))
            return 1;
    return 0;
}

cubelist_t nc_copy_cubelist(const cubelist_t list) {
    int count = cubelist_count(list);
    cubelist_t copy = ALLOC(set_t, count + 3);
    copy[0] = set_save(list[0]);
    set_t* out = copy + 2;
    for (set_t* p = list + 2; *p; p++)
        *out++ = *p;
    nc_close_list(copy, out);
    return copy;
}
