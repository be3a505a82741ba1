// Cofactors of a node: by a single cube (a literal or a product of
// literals), and the algebraic split of its cubes by one fanin.
#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char cofactor_source[] = "node/cofct";

// A new node over a copy of f's fanins, brought to minimum base.
node_t* over_fanins_of(node_t* f, set_family_t* F, int cover_minimal = 0) {
    return node_from_cover(F, nodevec_dup(f->fanin, f->nin), f->nin, f->fanins_distinct,
                           cover_minimal);
}

void require_function(node_t* f) {
    node_require_function(f, cofactor_source, 84, "node_cofactor: node does not have a function");
}

// The cofactor by one literal of fanin x (pattern 2 positive, 1
// complemented): the cubes that agree with it, x freed.
node_t* literal_cofactor(node_t* f, node_t* x, unsigned int literal) {
    require_function(f);
    int position = node_get_fanin_index(f, x);
    set_family_t* F = sf_new(f->F->count, 2 * f->nin);
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* cube = sf_set(f->F, c);
        if (position < 0) {
            F = sf_addset(F, cube);
            continue;
        }
        unsigned int bits = node_variable_bits(cube, position);
        if (bits == 0)
            fail(cofactor_source, 103, "node_cofactor: bad cube");
        if (bits == literal || bits == 3)
            F = node_add_cube_freed(F, cube, position);
    }
    return over_fanins_of(f, F);
}

// The cofactor by a cube of several literals: the cubes that meet it, its
// variables freed.
node_t* cube_cofactor(node_t* f, node_t* c) {
    require_function(f);
    node_t** fanin;
    int nin;
    set_family_t *Ff, *Fc;
    make_common_base(f, c, &fanin, &nin, &Ff, &Fc);
    define_cube_size(nin);
    const unsigned int* by = sf_set(Fc, 0);
    set_t outside = node_parts_outside(by, nin);

    set_family_t* F = sf_new(Ff->count, 2 * nin);
    for (int i = 0; i < Ff->count; i++) {
        const unsigned int* cube = sf_set(Ff, i);
        if (cdist0(cube, by)) {
            F = sf_addset(F, cube);
            set_or(sf_set(F, F->count - 1), cube, outside);
        }
    }
    set_free(outside);
    sf_free(Ff);
    sf_free(Fc);
    return node_from_cover(F, fanin, nin, 1, 0);
}

} // namespace

node_t* node_cofactor(node_t* f, node_t* c) {
    switch (node_function(c)) {
    case FUNC_ZERO:
        fail(cofactor_source, 127, "node_cofactor: not defined for the 0 function");
    case FUNC_ONE:
        return node_dup(f);
    case FUNC_BUF:
    case FUNC_INV:
        return literal_cofactor(f, c->fanin[0], node_variable_bits(sf_set(c->F, 0), 0));
    case FUNC_AND:
        return cube_cofactor(f, c);
    default:
        fail(cofactor_source, 174, "node_cofactor: defined for a single cube only");
    }
}

namespace {

// The split of f's cubes by fanin g. With `keep_order`, the cubes that read
// g in a containment-free f stay containment-free with g freed, and keep
// f's order rather than being sorted by the containment removal.
void split_by_fanin(node_t* f, node_t* g, node_t** pos, node_t** neg, node_t** rest,
                    bool keep_order) {
    int position = node_get_fanin_index(f, g);

    /* the size of each part */
    int count[4] = {0, 0, 0, 0};
    for (int c = 0; c < f->F->count; c++) {
        unsigned int bits = position < 0 ? 3 : node_variable_bits(sf_set(f->F, c), position);
        if (bits == 0)
            fail(cofactor_source, 48, "node_algebraic_cofactor: bad cube");
        count[bits]++;
    }
    set_family_t* P = sf_new(count[2], 2 * f->nin);
    set_family_t* N = sf_new(count[1], 2 * f->nin);
    set_family_t* R = sf_new(count[3], 2 * f->nin);

    /* each cube by the pattern of g in it */
    for (int c = 0; c < f->F->count; c++) {
        const unsigned int* cube = sf_set(f->F, c);
        unsigned int bits = position < 0 ? 3 : node_variable_bits(cube, position);
        set_family_t*& part = bits == 2 ? P : bits == 1 ? N : R;
        part = bits == 3 ? sf_addset(part, cube) : node_add_cube_freed(part, cube, position);
    }

    /* freeing g in cubes that agree on it keeps them containment-free */
    int minimal = keep_order && f->cover_minimal;
    *pos = over_fanins_of(f, P, minimal);
    *neg = over_fanins_of(f, N, minimal);
    *rest = over_fanins_of(f, R);
}

} // namespace

void node_algebraic_cofactor(node_t* f, node_t* g, node_t** pos, node_t** neg, node_t** rest) {
    split_by_fanin(f, g, pos, neg, rest, false);
}

void node_cofactor_parts(node_t* f, node_t* g, node_t** pos, node_t** neg, node_t** rest) {
    split_by_fanin(f, g, pos, neg, rest, true);
}
