// The overexpanded cube of a cube: an upper bound of every prime containing
// it, found by descending the cofactor tree (and splitting the leaf lists
// further) and keeping only the parts the cubes containing it can reach.
#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// Visits the halves of a split on v with splitting cubes cl and cr:
// visit(half, restriction, flag, var) with half 0 left, 1 right. A half that
// c meets is visited unrestricted; a half that only OC meets is visited
// restricted to the other half's splitting cube.
template <typename Visit>
void visit_halves(const unsigned int* c, const unsigned int* OC, const unsigned int* cl,
                  const unsigned int* cr, int v, const unsigned int* restriction, int flag, int var,
                  Visit visit) {
    if (!flag) {
        if (cdist0v(c, cl, v)) {
            visit(0, nullptr, 0, 0);
        } else if (cdist0v(OC, cl, v)) {
            d1_active = 1;
            visit(0, cr, 1, v);
        }
        if (cdist0v(c, cr, v)) {
            visit(1, nullptr, 0, 0);
        } else if (cdist0v(OC, cr, v)) {
            d1_active = 1;
            visit(1, cl, 1, v);
        }
    } else if (var == v) {
        visit(0, restriction, flag, var);
        visit(1, restriction, flag, var);
    } else {
        if (cdist0v(c, cl, v))
            visit(0, restriction, flag, var);
        if (cdist0v(c, cr, v) && d1_active)
            visit(1, restriction, flag, var);
    }
}

// The leaf rules: OC keeps what the cubes containing c can reach.
void oc_leaf_rules(const unsigned int* c, set_t OC, const cubelist_t list,
                   const unsigned int* restriction, int flag, int var) {
    set_t U = nc_tmp_cube[NC_TEMP_T2];
    if (!flag) {
        nc_or_unnec(c, list, U);
        set_and(OC, OC, U);
    } else if (var >= cube.num_binary_vars) {
        /* within the restricting variable only */
        nc_or_unnec(c, list, U);
        const unsigned int* mask = cube.var_parts[var];
        for (int w = cube.var_first_word[var]; w <= cube.var_last_word[var]; w++)
            OC[w] &= U[w] | ~mask[w];
    } else if (!nc_is_nec(c, list)) {
        d1_active = 0;
        set_and(OC, OC, restriction);
    }
}

} // namespace

void get_OC(const unsigned int* c, set_t OC, const unsigned int* mask) {
    int start = trace_clock();
    if (mask) {
        set_diff(OC, cube.full_cube, mask);
        set_or(OC, OC, c);
    } else {
        set_copy(OC, cube.full_cube);
    }
    find_overexpanded_cube(c, OC, root, nullptr, 0, 0, 1);
    if (mask)
        set_or(OC, OC, mask);
    if (trace) {
        OC_count++;
        OC_time += util_cpu_time() - start;
    }
}

void find_overexpanded_cube(const unsigned int* c, set_t OC, nc_tree_node_t* node,
                            const unsigned int* restriction, int flag, int var, int level) {
    if (find_oc_special_cases(c, OC, node, restriction, flag, var, level))
        return;
    visit_halves(c, OC, node->cl, node->cr, node->var, restriction, flag, var,
                 [&](int half, const unsigned int* r, int f, int v) {
                     find_overexpanded_cube(c, OC, half ? node->right : node->left, r, f, v,
                                            level + 1);
                 });
}

int find_oc_special_cases(const unsigned int* c, set_t OC, nc_tree_node_t* node,
                          const unsigned int* restriction, int flag, int var, int level) {
    /* nothing left to remove */
    if (!flag && nc_outside_within(OC, node->cof, c))
        return 1;
    if (node->list == nullptr)
        return 0;

    /* a leaf above the depth limit holds a unate list */
    if (level < Max_level) {
        oc_leaf_rules(c, OC, node->list, restriction, flag, var);
        return 1;
    }

    /* at the limit its list is split further */
    cubelist_t e;
    if (nc_outside_within(cube.full_cube, node->cof, OC)) {
        e = nc_copy_cubelist(node->list);
    } else {
        e = cofactor(node->list, OC);
        nc_cof_contain(e);
    }
    find_overexpanded_cube_dyn(c, OC, e, restriction, flag, var, level + 1);
    free_cubelist(e);
    return 1;
}

void find_overexpanded_cube_dyn(const unsigned int* c, set_t OC, cubelist_t list,
                                const unsigned int* restriction, int flag, int var, int depth) {
    if (find_oc_dyn_special_cases(c, OC, list, restriction, flag, var, depth))
        return;

    /* a binate list: split as the tree is */
    set_t cl = new_cube(), cr = new_cube();
    int v = binate_split_select(list, cl, cr, COMPL_DEBUG);
    cubelist_t L, R;
    nc_split_list(list, cl, cr, v, &L, &R);
    visit_halves(c, OC, cl, cr, v, restriction, flag, var,
                 [&](int half, const unsigned int* r, int f, int rv) {
                     find_overexpanded_cube_dyn(c, OC, half ? R : L, r, f, rv, depth + 1);
                 });
    free_cubelist(L);
    free_cubelist(R);
    free_cube(cl);
    free_cube(cr);
}

int find_oc_dyn_special_cases(const unsigned int* c, set_t OC, cubelist_t list,
                              const unsigned int* restriction, int flag, int var, int depth) {
    if (!flag && nc_outside_within(OC, list[0], c))
        return 1;
    if (depth % N_level == 0)
        nc_rem_unnec_cubes(c, list);

    /* a binate list is split by the caller (the column counts stay in cdata) */
    if (cubelist_count(list) >= 2) {
        massive_count(list);
        if (cdata.active_vars != cdata.unate_vars)
            return 0;
    }
    oc_leaf_rules(c, OC, list, restriction, flag, var);
    return 1;
}
