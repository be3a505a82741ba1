// The consistency check of a single node: an internal node needs a cover in
// minimum base, free of contained cubes and bad literals, and a cached
// off-set that is disjoint from the on-set and completes it.
#include <string>

#include "error/error.h"
#include "node/node_internal.h"
#include "util/util.h"

namespace {

int inconsistent(node_t* node, const char* message) {
    std::string text = std::string("node_check: inconsistency detected at ") + node_name(node) +
                       " -- " + message + "\n";
    error_append(text.c_str());
    return 0;
}

// 1 when some cube of the cover has a variable without either part.
int has_bad_literal(const set_family_t* cover, int nin) {
    for (int c = 0; c < cover->count; c++)
        for (int i = 0; i < nin; i++)
            if (node_variable_bits(sf_set(cover, c), i) == 0)
                return 1;
    return 0;
}

// 1 when some fanin is absent from every cube.
int has_unused_fanin(node_t* node) {
    node_common_parts_t common(node->F);
    for (int i = 0; i < node->nin; i++)
        if (common.variable_bits(i) == 3)
            return 1;
    return 0;
}

// 1 when some cube is contained in another cube (an equal one included).
int has_contained_cube(const set_family_t* cover) {
    for (int c = 0; c < cover->count; c++)
        for (int d = 0; d < cover->count; d++)
            if (c != d && setp_implies(sf_set(cover, c), sf_set(cover, d)))
                return 1;
    return 0;
}

// 1 when a cube of F meets a cube of R; the cube space must fit them.
int covers_meet(const set_family_t* F, const set_family_t* R) {
    for (int c = 0; c < F->count; c++)
        for (int d = 0; d < R->count; d++)
            if (cdist0(sf_set(F, c), sf_set(R, d)))
                return 1;
    return 0;
}

} // namespace

int node_check(node_t* node) {
    if (node->type != NODE_INTERNAL)
        return 1;

    /* the cover and its cubes */
    if (!node->F)
        return inconsistent(node, "internal node does not have a logic function");
    if (has_unused_fanin(node))
        return inconsistent(node, "node is not minimum base");
    if (has_contained_cube(node->F))
        return inconsistent(node, "node is not SCC-minimal");
    if (has_bad_literal(node->F, node->nin))
        return inconsistent(node, "node cube has a bad literal");

    /* the cached off-set against the on-set */
    if (node->R) {
        if (has_bad_literal(node->R, node->nin))
            return inconsistent(node, "node offset cube has a bad literal");
        define_cube_size(node->nin);
        if (covers_meet(node->F, node->R))
            return inconsistent(node, "node onset and offset are not disjoint");
        if (!tautology(cube2list(node->F, node->R)))
            return inconsistent(node, "missing minterms from onset union offset");
    }
    return 1;
}
