// The cube generator: the paths of a function to the constant one, depth
// first, else branch before then branch.
#include "bdd/bdd_internal.h"
#include "util/util.h"

struct dd_cube_gen_t {
    dd_manager_t* manager;
    dd_edge_t f; // referenced while the generator lives
    int* cube;   // literal per variable index: 0, 1, or 2 (absent)
    int cube_size;
    uint32_t* path; // edges of the current path; top bit set once the then branch is taken
    int depth;
    int has_cube;
};

namespace {

const uint32_t THEN_TAKEN = 0x80000000u;

int path_index(const dd_cube_gen_t* gen, uint32_t entry) {
    return dd_index(gen->manager, entry & ~THEN_TAKEN);
}

// Follows else branches from e down to a constant; 1 when that is one.
int descend(dd_cube_gen_t* gen, dd_edge_t e) {
    while (!dd_is_constant(e)) {
        gen->path[gen->depth++] = e;
        gen->cube[path_index(gen, e)] = 0;
        e = dd_else_fast(gen->manager, e);
    }
    return e == DD_ONE;
}

// Takes the then branch of the deepest node whose else branch was done, and
// descends from there; 0 when no such node is left.
int backtrack(dd_cube_gen_t* gen) {
    while (gen->depth > 0) {
        uint32_t entry = gen->path[gen->depth - 1];
        int index = path_index(gen, entry);
        if (!(entry & THEN_TAKEN)) {
            gen->path[gen->depth - 1] = entry | THEN_TAKEN;
            gen->cube[index] = 1;
            if (descend(gen, dd_then_fast(gen->manager, entry))) return 1;
            continue;
        }
        gen->cube[index] = 2;
        gen->depth--;
    }
    return 0;
}

} // namespace

dd_cube_gen_t* dd_cube_gen_start(dd_manager_t* m, dd_edge_t f) {
    dd_cube_gen_t* gen = ALLOC(dd_cube_gen_t, 1);
    gen->manager = m;
    gen->f = f;
    dd_ref(m, f);
    gen->cube_size = m->var_count;
    gen->cube = ALLOC(int, gen->cube_size);
    for (int i = 0; i < gen->cube_size; i++)
        gen->cube[i] = 2;
    gen->path = ALLOC(uint32_t, m->var_count + 1);
    gen->depth = 0;
    gen->has_cube = descend(gen, f) || backtrack(gen);
    return gen;
}

int dd_cube_gen_has_cube(const dd_cube_gen_t* gen) {
    return gen->has_cube;
}

const int* dd_cube_gen_cube(const dd_cube_gen_t* gen) {
    return gen->cube;
}

int dd_cube_gen_next(dd_cube_gen_t* gen) {
    if (gen->has_cube) gen->has_cube = backtrack(gen);
    return gen->has_cube;
}

void dd_cube_gen_free(dd_cube_gen_t* gen) {
    dd_release(gen->manager, gen->f);
    FREE(gen->cube);
    FREE(gen->path);
    FREE(gen);
}
