// The reduced off-set of a cube inside its overexpanded cube: the complement
// of the cubes of F + D that can matter for it, computed down the cofactor
// tree and through binate splits of the leaf lists, region by region.
#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// The leaf rule: the complement of the listed cubes that contain c, within
// OC; the whole space when none does (consumes the list).
set_family_t* leaf_offset(const unsigned int* c, const unsigned int* OC, cubelist_t list) {
    nc_rem_noncov_cubes(c, list);
    if (cubelist_count(list) == 0) {
        free_cubelist(list);
        is_taut = 1;
        return nc_full_cover();
    }
    is_taut = 0;
    set_t outside = set_diff(new_cube(), cube.full_cube, OC);
    set_or(list[0], list[0], outside);
    free_cube(outside);
    return nc_compl_special_cases(list);
}

// A cover restricted to the half of split cube h in v: no longer the whole
// space.
set_family_t* restrict_to(set_family_t* BB, const unsigned int* h, int v) {
    nc_sf_multiply(BB, h, v);
    is_taut = 0;
    return BB;
}

// The off-set of both halves of a split on v from the left half's off-set
// BB1 and the right half's BB2 (is_taut telling whether BB2 is the whole
// space): when c reaches into the right half, BB2 alone if whole, else both;
// otherwise BB2 restricted to its half (both consumed).
set_family_t* join_right_half(set_family_t* BB1, set_family_t* BB2, const unsigned int* c,
                              const unsigned int* cr, int v) {
    if (cdist0v(c, cr, v)) {
        if (is_taut) {
            sf_free(BB1);
            return BB2;
        }
        return sf_append(BB1, BB2);
    }
    if (BB2->count > 0)
        return sf_append(BB1, restrict_to(BB2, cr, v));
    sf_free(BB2);
    is_taut = 0;
    return BB1;
}

// The off-set of an inner tree node, from those of its children.
set_family_t* inner_offset(const unsigned int* c, const unsigned int* OC, nc_tree_node_t* node,
                           int level) {
    int v = node->var;
    const unsigned int *cl = node->cl, *cr = node->cr;

    /* only the right half lies in OC */
    if (!cdist0v(OC, cl, v)) {
        set_family_t* BB = setupBB(c, OC, node->right, level + 1);
        if (!cdist0v(c, cr, v) && BB->count > 0)
            BB = restrict_to(BB, cr, v);
        return BB;
    }

    /* the left half */
    set_family_t* BB1 = setupBB(c, OC, node->left, level + 1);
    if (cdist0v(c, cl, v)) {
        if (is_taut || !cdist0v(OC, cr, v))
            return BB1;
    } else {
        BB1 = restrict_to(BB1, cl, v);
        if (!cdist0v(OC, cr, v))
            return BB1;
    }

    /* the right half */
    return join_right_half(BB1, setupBB(c, OC, node->right, level + 1), c, cr, v);
}

// The off-set of a list split on binary variable v into L and R.
set_family_t* binary_halves(const unsigned int* c, const unsigned int* OC, cubelist_t L,
                            cubelist_t R, const unsigned int* cl, const unsigned int* cr, int v,
                            int depth) {
    int meets_left = cdist0v(c, cl, v), meets_right = cdist0v(c, cr, v);

    /* c void in v: both halves, each in its own half */
    if (!meets_left && !meets_right) {
        set_family_t* BB1 = setupBB_dyn(c, OC, L, depth);
        int left_taut = is_taut;
        set_family_t* BB2 = setupBB_dyn(c, OC, R, depth);
        if (left_taut && is_taut) {
            sf_free(BB2);
            return BB1;
        }
        BB1 = restrict_to(BB1, cl, v);
        return sf_append(BB1, restrict_to(BB2, cr, v));
    }

    /* the half c meets first (the left one when c holds v's first part) */
    cubelist_t first = meets_left ? L : R, other = meets_left ? R : L;
    const unsigned int* other_cube = meets_left ? cr : cl;
    set_family_t* BB1 = setupBB_dyn(c, OC, first, depth);
    if (is_taut) {
        free_cubelist(other);
        return BB1;
    }
    set_family_t* BB2 = setupBB_dyn(c, OC, other, depth);
    if (!cdist0v(c, other_cube, v)) {
        if (BB2->count == 0) {
            sf_free(BB2);
            is_taut = 0;
            return BB1;
        }
        return sf_append(BB1, restrict_to(BB2, other_cube, v));
    }
    if (is_taut) {
        sf_free(BB1);
        return BB2;
    }
    return sf_append(BB1, BB2);
}

// The off-set of a list split on multiple-valued variable v into L and R.
set_family_t* mv_halves(const unsigned int* c, const unsigned int* OC, cubelist_t L, cubelist_t R,
                        const unsigned int* cl, const unsigned int* cr, int v, int depth) {
    set_family_t* BB1 = setupBB_dyn(c, OC, L, depth);
    if (cdist0v(c, cl, v)) {
        if (is_taut) {
            free_cubelist(R);
            return BB1;
        }
    } else if (BB1->count > 0) {
        BB1 = restrict_to(BB1, cl, v);
    }

    return join_right_half(BB1, setupBB_dyn(c, OC, R, depth), c, cr, v);
}

} // namespace

set_family_t* get_ROS1(const unsigned int* c, const unsigned int* OC, nc_tree_node_t* node) {
    int start = trace_clock();

    /* the binary variables c fixes, and the multiple-valued variables */
    set_t with_mv = set_or(new_cube(), c, cube.mv_parts);
    Num_act_vars = cube.num_parts + cube.num_vars - set_ord(with_mv) - cube.num_binary_vars;
    free_cube(with_mv);

    set_family_t* R = sf_contain(setupBB(c, OC, node, 1));
    if (trace) {
        ROS_count++;
        if (R->count > Max_ROS_size)
            Max_ROS_size = R->count;
        ROS_time += util_cpu_time() - start;
    }
    return R;
}

set_family_t* setupBB(const unsigned int* c, const unsigned int* OC, nc_tree_node_t* node,
                      int level) {
    set_family_t* R;
    if (BB_special_cases(&R, c, OC, node, level))
        return R;
    return inner_offset(c, OC, node, level);
}

int BB_special_cases(set_family_t** result, const unsigned int* c, const unsigned int* OC,
                     nc_tree_node_t* node, int level) {
    /* now and then: a region that c fills has no off-set */
    if (level % N_level == 0 && Num_act_vars < level &&
        nc_outside_within(cube.full_cube, node->cof, c)) {
        *result = nc_new_cover(1);
        is_taut = 0;
        return 1;
    }
    if (node->list == nullptr)
        return 0;

    /* a leaf above the depth limit holds a unate list */
    if (level < Max_level) {
        *result = leaf_offset(c, OC, nc_copy_cubelist(node->list));
        return 1;
    }

    /* at the limit its list is split further */
    cubelist_t list = nc_outside_within(cube.full_cube, node->cof, OC)
                          ? nc_copy_cubelist(node->list)
                          : cofactor(node->list, OC);
    *result = setupBB_dyn(c, OC, list, level + 1);
    return 1;
}

set_family_t* setupBB_dyn(const unsigned int* c, const unsigned int* OC, cubelist_t list,
                          int depth) {
    set_family_t* R;
    if (BB_dyn_special_cases(&R, c, OC, list, depth))
        return R;

    /* split on the most binate variable */
    massive_count(list);
    set_t cl = new_cube(), cr = new_cube();
    int v = binate_split_select(list, cl, cr, COMPL_DEBUG);
    cubelist_t L, RL;
    nc_split_list(list, cl, cr, v, &L, &RL);
    free_cubelist(list);
    R = v < cube.num_binary_vars ? binary_halves(c, OC, L, RL, cl, cr, v, depth + 1)
                                 : mv_halves(c, OC, L, RL, cl, cr, v, depth + 1);
    free_cube(cl);
    free_cube(cr);
    return R;
}

int BB_dyn_special_cases(set_family_t** result, const unsigned int* c, const unsigned int* OC,
                         cubelist_t list, int depth) {
    /* now and then: a region that c fills has no off-set */
    if (depth % N_level == 0 && Num_act_vars < depth &&
        nc_outside_within(cube.full_cube, list[0], c)) {
        free_cubelist(list);
        *result = nc_new_cover(1);
        is_taut = 0;
        return 1;
    }
    if (depth % N_level == 0)
        nc_rem_unnec_cubes(c, list);

    /* a binate list is split, unless it falls into independent parts */
    if (cubelist_count(list) >= 2) {
        massive_count(list);
        if (cdata.active_vars != cdata.unate_vars)
            return depth % N_level != 0 && partition_ROS(c, OC, depth, list, result);
    }
    *result = leaf_offset(c, OC, list);
    return 1;
}

int partition_ROS(const unsigned int* c, const unsigned int* OC, int depth, cubelist_t list,
                  set_family_t** result) {
    if (cubelist_count(list) < 2)
        return 0;

    /* the variables where every cube holds the same literal do not join cubes */
    set_t k = set_copy(new_cube(), cube.full_cube);
    for (set_t* p = list + 2; *p; p++)
        set_and(k, k, *p);
    set_or(k, k, list[0]);
    set_t t = set_copy(new_cube(), cube.mv_parts);
    for (int v = 0; v < cube.num_binary_vars; v++) {
        int value = nc_binary_value(k, v);
        if (value == 1)
            set_insert(t, 2 * v);
        else if (value == 2)
            set_insert(t, 2 * v + 1);
        else
            set_or(t, t, cube.var_parts[v]);
    }
    set_t saved = set_save(list[0]);
    set_t outside = set_diff(k, cube.full_cube, t);
    set_or(list[0], list[0], outside);

    cubelist_t A, B;
    int split = nc_cubelist_partition(list, &A, &B, 0);
    set_copy(list[0], saved);
    set_free(saved);
    free_cube(k);
    free_cube(t);
    if (!split)
        return 0;

    /* the complement of a union of independent parts: their product */
    set_copy(A[0], list[0]);
    set_copy(B[0], list[0]);
    free_cubelist(list);
    set_family_t* BB = setupBB_dyn(c, OC, A, depth);
    if (BB->count == 0) {
        free_cubelist(B);
        is_taut = 0;
    } else if (is_taut) {
        sf_free(BB);
        BB = setupBB_dyn(c, OC, B, depth);
    } else {
        BB = multiply2_sf(BB, setupBB_dyn(c, OC, B, depth));
        is_taut = 0;
    }
    *result = BB;
    return 1;
}
