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

// 1 when some cube of A is not covered by B + C, with the message of the
// check; with verbose_debug the check goes on and prints every such cube.
int uncovered(const set_family_t* A, const set_family_t* B, const set_family_t* C,
              const char* message) {
    cubelist_t BC = cube2list(B, C);
    int failed = 0;
    for (int i = 0; i < A->count; i++) {
        const unsigned int* c = sf_set(A, i);
        if (cube_is_covered(BC, c))
            continue;
        printf("%s\n", message);
        failed = 1;
        if (!verbose_debug)
            break;
        printf("%s\n", pc1(c));
    }
    free_cubelist(BC);
    return failed;
}

// 1 when F and Fold differ modulo Dold: the result check of the
// simplification, in the form of the library's cover verification.
int covers_differ(const set_family_t* F, const set_family_t* Fold, const set_family_t* Dold) {
    int failed = uncovered(F, Fold, Dold, "some minterm in F is not covered by Fold u Dold");
    failed |= uncovered(Fold, F, Dold, "some minterm in Fold is not covered by F u Dold");
    return failed;
}

} // namespace

set_family_t* dcsimp(set_family_t* F, set_family_t* D) {
    set_family_t* F1 = sf_save(F);
    set_family_t* D1 = sf_save(D);
    init_ROS(F1, D1, 1, 3, cube.num_parts);
    cost_t cost;

    /* the essential primes leave F1 and join D1 */
    for (int i = 0; i < F1->count; i++) {
        set_t p = sf_set(F1, i);
        set_flag(p, RELESSEN_FLAG);
        reset_flag(p, NONESSEN_FLAG);
    }
    int start = util_cpu_time();
    set_family_t* E = essential(&F1, &D1);
    totals(start, ESSEN_TIME, E, &cost);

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
    if (DC_DEBUG && covers_differ(R, F, D1)) {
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
