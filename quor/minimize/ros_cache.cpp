// The reduced off-set machinery's open period and its cache: set-up of the
// cover and its cofactor tree, the cached request for a cube's reduced
// off-set, and the tear-down.
#include <cstdio>

#include "minimize/minimize_internal.h"
#include "util/util.h"

set_family_t* Tree_cover = nullptr;
nc_tree_node_t* root = nullptr;
int Max_level = 1;
int N_level = 3;
set_family_t* ROS = nullptr;
set_t ROS_cube = nullptr;
ros_entry_t* ROS_array = nullptr;
int N_ROS = 0;
int ROS_max_store = 0;
int ROS_max_size_store = 0;
int ROS_zeros = 0;
set_t* nc_tmp_cube = nullptr;
int Num_act_vars = 0;
int is_taut = 0;
int d1_active = 0;
int ROS_count = 0, ROS_time = 0, Max_ROS_size = 0;
int OC_count = 0, OC_time = 0;

namespace {

// 1 when the current off-set and its cube belong to a cache entry; an
// off-set that was not stored belongs to the module until it is replaced.
int ROS_stored = 0;

// The current off-set stops being current; one that no entry holds goes.
void release_current() {
    if (ROS && !ROS_stored) {
        sf_free(ROS);
        set_free(ROS_cube);
    }
    ROS = nullptr;
    ROS_cube = nullptr;
    ROS_stored = 0;
}

// The overexpanded cube of the off-set request for cube i: the whole space
// when the mask is; returns 1 when OC is a cube of F or RC itself, whose
// complement is then the whole off-set.
int request_OC(set_t OC, const unsigned int* mask, int i, const set_family_t* F,
               const set_family_t* RC) {
    if (setp_equal(mask, cube.full_cube)) {
        set_copy(OC, cube.full_cube);
        return 0;
    }
    get_OC(ROS_cube, OC, mask);
    return setp_equal(OC, sf_set(F, i)) || setp_equal(OC, sf_set(RC, i));
}

} // namespace

void nc_setup_tmp_cubes(int count) {
    nc_tmp_cube = ALLOC(set_t, count);
    for (int i = 0; i < count; i++)
        nc_tmp_cube[i] = new_cube();
}

void nc_free_tmp_cubes(int count) {
    for (int i = 0; i < count; i++)
        free_cube(nc_tmp_cube[i]);
    FREE(nc_tmp_cube);
}

void init_ROS(set_family_t* F, set_family_t* D, int level, int n_level, int zeros) {
    /* no off-set yet */
    ROS = nullptr;
    ROS_cube = nullptr;
    ROS_stored = 0;
    ROS_count = ROS_time = Max_ROS_size = OC_count = OC_time = N_ROS = 0;
    ROS_zeros = zeros;

    /* the cache: two entries per cube, off-sets of bounded size */
    int n = F->count;
    ROS_max_store = 2 * n;
    if (n > 0)
        ROS_max_size_store = 1000000 / (2 * n);
    ROS_array = ALLOC(ros_entry_t, ROS_max_store);

    nc_setup_tmp_cubes(NC_TMP_CUBE_COUNT);

    /* the cover, and its cofactor tree down to `level` */
    int start = trace_clock();
    Tree_cover = sf_append(sf_save(F), sf_save(D));
    cubelist_t list = cube1list(Tree_cover);
    Max_level = level;
    N_level = n_level;
    root = nc_new_tree_node();
    bool split = false;
    if (Max_level != 1 && cubelist_count(list) >= 2) {
        massive_count(list);
        split = cdata.active_vars != cdata.unate_vars;
    }
    if (split) {
        nc_generate_cof_tree(root, list, 1);
    } else {
        root->list = list;
        root->cof = list[0];
    }
    if (trace)
        printf("# COFACTOR TREE\tTime was %s, level=%d\n", util_print_time(util_cpu_time() - start),
               level);
}

void close_ROS() {
    if (trace) {
        printf("# OVEREXPANDED CUBES\tTime was %s, count=%d\n", util_print_time(OC_time), OC_count);
        printf("# REDUCED OFFSETS\tTime was %s, count=%d, maximum size=%d\n",
               util_print_time(ROS_time), ROS_count, Max_ROS_size);
    }
    nc_free_unate_tree(root);
    root = nullptr;
    sf_free(Tree_cover);
    Tree_cover = nullptr;
    nc_free_tmp_cubes(NC_TMP_CUBE_COUNT);

    release_current();
    for (int i = 0; i < N_ROS; i++) {
        sf_free(ROS_array[i].ROS);
        set_free(ROS_array[i].cube);
    }
    FREE(ROS_array);
    N_ROS = 0;
}

set_family_t* get_ROS(int i, set_family_t* F, set_family_t* RC) {
    const unsigned int* c = sf_set(F, i);
    if (RC == nullptr)
        RC = F;

    /* the current off-set serves every cube containing its cube */
    if (ROS && setp_implies(ROS_cube, c))
        return ROS;
    if (find_correct_ROS(c))
        return ROS;

    /* one off-set for c and the cubes after it, for as long as they share parts */
    release_current();
    ROS_cube = set_save(c);
    set_t mask = set_save(sf_set(RC, i));
    for (int j = i + 1; j < F->count && set_ord(ROS_cube) > cube.num_parts - ROS_zeros; j++) {
        set_and(ROS_cube, ROS_cube, sf_set(F, j));
        set_or(mask, mask, sf_set(RC, j));
    }

    /* inside the overexpanded cube, and all of its complement */
    set_t OC = new_cube();
    if (request_OC(OC, mask, i, F, RC)) {
        ROS = nc_compl_cube(OC);
    } else {
        ROS = get_ROS1(ROS_cube, OC, root);
        if (!setp_equal(OC, cube.full_cube))
            ROS = sf_append(ROS, nc_compl_cube(OC));
    }
    store_ROS();

    free_cube(OC);
    set_free(mask);
    return ROS;
}

set_family_t* find_correct_ROS(const unsigned int* c) {
    for (int k = 0; k < N_ROS; k++) {
        ros_entry_t* entry = &ROS_array[k];
        if (!setp_implies(entry->cube, c))
            continue;
        entry->hits++;
        release_current();
        ROS = entry->ROS;
        ROS_cube = entry->cube;
        ROS_stored = 1;
        return ROS;
    }
    return nullptr;
}

void store_ROS() {
    if (ROS == nullptr || ROS_stored)
        return;
    if (ROS->count > ROS_max_size_store || ROS_max_store == 0)
        return; // stays current, owned by the module

    /* the next free entry, else the least used one (the first of them) */
    int slot;
    if (N_ROS < ROS_max_store) {
        slot = N_ROS++;
    } else {
        slot = 0;
        for (int k = 1; k < N_ROS; k++)
            if (ROS_array[k].hits < ROS_array[slot].hits)
                slot = k;
        sf_free(ROS_array[slot].ROS);
        set_free(ROS_array[slot].cube);
    }
    ROS_array[slot].ROS = ROS;
    ROS_array[slot].cube = ROS_cube;
    ROS_array[slot].hits = 1;
    ROS_stored = 1;
}
