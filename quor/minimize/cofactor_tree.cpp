// The cofactor tree of the reduced off-set machinery: splitting a cube list
// into its two halves (binary variables with containment between the halves,
// others through single-variable cofactors), building and freeing the tree.
#include "minimize/minimize_internal.h"
#include "util/util.h"

namespace {

// A new list with room for `cubes` cubes and the cofactor cube
// cof OR (full_cube AND NOT c): the parts outside c's half.
cubelist_t new_half(const unsigned int* cof, const unsigned int* c, int cubes) {
    cubelist_t H = ALLOC(set_t, cubes + 3);
    set_t half_cof = H[0] = new_cube();
    set_diff(half_cof, cube.full_cube, c);
    set_or(half_cof, half_cof, cof);
    return H;
}

// Adds to the half the cubes still in the list whose parts in w no cube
// placed first into the half contains.
set_t* add_uncontained(set_t* out, set_t* placed, set_t* placed_end, const cubelist_t list,
                       const unsigned int* w, set_t pw) {
    for (set_t* p = list + 2; *p; p++) {
        set_and(pw, *p, w);
        bool contained = false;
        for (set_t* q = placed; q < placed_end && !contained; q++)
            contained = setp_implies(pw, *q);
        if (!contained)
            *out++ = *p;
    }
    return out;
}

bool is_binate(const cubelist_t list) {
    if (cubelist_count(list) < 2)
        return false;
    massive_count(list);
    return cdata.active_vars != cdata.unate_vars;
}

// A child at `level`: a leaf holding its list, or split again.
void grow_child(nc_tree_node_t* child, cubelist_t list, int level) {
    if (level == Max_level || !is_binate(list)) {
        child->list = list;
        child->cof = list[0];
    } else {
        nc_generate_cof_tree(child, list, level);
    }
}

} // namespace

nc_tree_node_t* nc_new_tree_node() {
    nc_tree_node_t* node = ALLOC(nc_tree_node_t, 1);
    node->left = node->right = nullptr;
    node->cl = node->cr = nullptr;
    node->list = nullptr;
    node->cof = nullptr;
    node->var = -1;
    return node;
}

void nc_bin_cof(cubelist_t list, cubelist_t* L_out, cubelist_t* R_out, const unsigned int* cl,
                const unsigned int* cr, int var) {
    int count = cubelist_count(list);
    cubelist_t L = new_half(list[0], cl, count), R = new_half(list[0], cr, count);

    /* cubes holding exactly the left or the right literal go there */
    int left = nc_binary_value(cl, var), right = nc_binary_value(cr, var);
    set_t *l = L + 2, *r = R + 2, *kept = list + 2;
    for (set_t* p = list + 2; *p; p++) {
        int value = nc_binary_value(*p, var);
        if (value == left)
            *l++ = *p;
        else if (value == right)
            *r++ = *p;
        else
            *kept++ = *p;
    }
    nc_close_list(list, kept);

    /* the others go to each half where no cube placed there contains them */
    set_t w = new_cube(), pw = new_cube();
    set_diff(w, cube.full_cube, list[0]);
    set_diff(w, w, cube.var_parts[var]);
    set_t *l_placed = l, *r_placed = r;
    l = add_uncontained(l, L + 2, l_placed, list, w, pw);
    r = add_uncontained(r, R + 2, r_placed, list, w, pw);
    free_cube(w);
    free_cube(pw);

    nc_close_list(L, l);
    nc_close_list(R, r);
    *L_out = L;
    *R_out = R;
}

void nc_cof_contain(cubelist_t list) {
    int count = cubelist_count(list);
    set_t* cubes = list + 2;
    char* removed = ALLOC(char, count + 1);
    for (int i = 0; i < count; i++)
        removed[i] = 0;

    /* each remaining cube removes the others it contains */
    set_t s = new_cube();
    for (int i = 0; i < count; i++) {
        if (removed[i])
            continue;
        set_or(s, cubes[i], list[0]);
        for (int j = 0; j < count; j++)
            if (j != i && !removed[j] && setp_implies(cubes[j], s))
                removed[j] = 1;
    }
    free_cube(s);

    set_t* kept = cubes;
    for (int i = 0; i < count; i++)
        if (!removed[i])
            *kept++ = cubes[i];
    nc_close_list(list, kept);
    FREE(removed);
}

void nc_split_list(cubelist_t list, const unsigned int* cl, const unsigned int* cr, int var,
                   cubelist_t* L, cubelist_t* R) {
    if (var < cube.num_binary_vars) {
        nc_bin_cof(list, L, R, cl, cr, var);
        return;
    }
    *L = scofactor(list, cl, var);
    nc_cof_contain(*L);
    *R = scofactor(list, cr, var);
    nc_cof_contain(*R);
}

void nc_generate_cof_tree(nc_tree_node_t* node, cubelist_t list, int level) {
    node->cof = set_save(list[0]);

    /* split on the most binate variable */
    massive_count(list);
    node->cl = new_cube();
    node->cr = new_cube();
    node->var = binate_split_select(list, node->cl, node->cr, COMPL_DEBUG);
    cubelist_t L, R;
    nc_split_list(list, node->cl, node->cr, node->var, &L, &R);
    free_cubelist(list);

    node->left = nc_new_tree_node();
    node->right = nc_new_tree_node();
    grow_child(node->left, L, level + 1);
    grow_child(node->right, R, level + 1);
}

void nc_free_unate_tree(nc_tree_node_t* node) {
    if (node == nullptr)
        return;
    nc_free_unate_tree(node->left);
    nc_free_unate_tree(node->right);
    if (node->list) {
        free_cubelist(node->list); // its cofactor cube with it
    } else {
        free_cube(node->cof);
        free_cube(node->cl);
        free_cube(node->cr);
    }
    FREE(node);
}
