// Minimisation of a node's function by one of the two-level minimisers,
// optionally against the don't cares computed by another node.
#include "minimize/minimize.h"
#include "node/node_internal.h"
#include "util/util.h"

namespace {

// Minimisation without complement; the on-set as it was (free of contained
// cubes) when its reduced off-sets grew past their bound.
set_family_t* minimize_or_keep(set_family_t* on, set_family_t* dc, int type) {
    set_family_t* input = sf_save(on);
    set_family_t* result = minimize(on, dc, type);
    if (!minimize_gave_up()) {
        sf_free(input);
        return result;
    }
    sf_free(result);
    return sf_contain(input);
}

// The new on-set by the method's minimiser; the on-set is consumed and the
// don't-care cover kept. The cube space fits both.
set_family_t* minimised_onset(set_family_t* on, set_family_t* dc, int method) {
    set_family_t* result;
    switch (method) {
    case SIM_SCC:
        return sf_contain(on);
    case SIM_SIMPCOMP:
        result = simplify(cube1list(on));
        break;
    case SIM_ESPRESSO: {
        set_family_t* off = complement(cube2list(on, dc));
        result = espresso(on, dc, off);
        sf_free(off);
        return result;
    }
    case SIM_EXACT:
        result = minimize_exact(on, dc, nullptr, 1);
        break;
    case SIM_EXACT_LITS:
        result = minimize_exact_literals(on, dc, nullptr, 1);
        break;
    case SIM_DCSIMP:
        return minimize_or_keep(on, dc, 2);
    case SIM_NOCOMP:
        return minimize_or_keep(on, dc, 0);
    case SIM_SNOCOMP:
        return minimize_or_keep(on, dc, 1);
    default:
        fail(node_source, 552, "node_simplify: bad mode\n");
    }
    sf_free(on);
    return result;
}

} // namespace

node_t* node_simplify(node_t* f, node_t* dc, int method) {
    node_require_function(f, node_source, 501, "node_simplify: node does not have a function");

    /* nothing to minimise */
    if (f->F->count == 0 || f->nin == 0)
        return node_nameless_copy(f);

    /* f and the don't cares over one base */
    node_t* no_dc = dc ? nullptr : node_constant(0);
    node_t** fanin;
    int nin;
    set_family_t *on, *dc_cover;
    make_common_base(f, dc ? dc : no_dc, &fanin, &nin, &on, &dc_cover);
    node_free(no_dc);
    define_cube_size(nin);

    /* the minimised on-set over the common fanins */
    set_family_t* F = minimised_onset(on, dc_cover, method);
    sf_free(dc_cover);
    return node_from_cover(F, fanin, nin, 1);
}

int node_simplify_replace(node_t* f, node_t* dc, int method) {
    node_t* g = node_simplify(f, dc, method);
    if (node_num_literal(g) < node_num_literal(f)) {
        node_replace(f, g);
        return 1;
    }
    node_free(g);
    return 0;
}
