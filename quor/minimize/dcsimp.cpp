// Don't-care simplification: the essential primes set aside, the rest
// simplified recursively against the don't-cares, merged greedily and
// expanded against one reduced off-set, and the result checked against the
// input.
#include <cstdio>

#include "minimize/minimize_internal.h"
#include "util/util.h"

int DC_DEBUG = 1;

namespace {

// Covers with more cubes than this are merged in two rounds.
constexpr int two_round_merge = 20;

} // namespace

set_family_t* dcsimp(set_family_t* F, set_family_t* D) {
    set_family_t* F1 = sf_save(F);
    set_family_t* D1 = sf_save(D);
    init_ROS(F1, D1, 1, 3, cube.num_parts);
    cost_t cost;

    /* the essential primes leave F1 and join D1 */
    set_family_t* E = nc_essentials(&F1, &D1, &cost);

    /* the rest simplified against D1, merged and expanded */
    set_family_t* G = dc_simplify(cube1list(F1), cube1list(D1));
    if (G->count > 0) {
        set_family_t* BB = get_ROS(0, G, nullptr);
        int binary = cube.num_binary_vars;
        if (G->count > two_round_merge) {
            G = myexpand(G, (binary + 1) / 3);
            G = reduce(G, D1);
            if (G->count > 1)
                G = myexpand(G, binary);
        } else if (G->count > 1) {
            G = myexpand(G, binary);
        }
        G = expand_to_largest(G, BB);
    }
    set_family_t* R = sf_append(G, E);

    /* a result that differs from the input gives way to the input */
    if (DC_DEBUG && verify(R, F, D1)) {
        sf_free(R);
        R = sf_save(F);
    }

    sf_free(F);
    sf_free(F1);
    sf_free(D1);
    close_ROS();
    return R;
}

set_family_t* dc_simplify(cubelist_t FL, cubelist_t DL) {
    /* nothing to simplify */
    if (FL[2] == nullptr) {
        free_cubelist(FL);
        free_cubelist(DL);
        return nc_new_cover(1);
    }

    /* a unate list: its largest cubes, reduced against the don't-cares */
    massive_count(FL);
    if (cdata.active_vars == cdata.unate_vars) {
        set_family_t* C = sf_contain(cubeunlist(FL));
        if (DL[2] != nullptr) {
            set_family_t* Dunlisted = cubeunlist(DL);
            C = reduce(C, Dunlisted);
            sf_free(Dunlisted);
        }
        free_cubelist(FL);
        free_cubelist(DL);
        return C;
    }

    /* otherwise both halves of a split chosen from FL, each kept in its half */
    set_t cl = new_cube(), cr = new_cube();
    int var = binate_split_select(FL, cl, cr, COMPL_DEBUG);
    set_family_t* GL = dc_simplify(scofactor(FL, cl, var), scofactor(DL, cl, var));
    set_family_t* GR = dc_simplify(scofactor(FL, cr, var), scofactor(DL, cr, var));
    for (int i = 0; i < GL->count; i++)
        set_and(sf_set(GL, i), sf_set(GL, i), cl);
    for (int i = 0; i < GR->count; i++)
        set_and(sf_set(GR, i), sf_set(GR, i), cr);
    free_cube(cl);
    free_cube(cr);
    free_cubelist(FL);
    free_cubelist(DL);
    return sf_append(GR, GL);
}
