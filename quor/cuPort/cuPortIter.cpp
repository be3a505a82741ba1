// Generators of the cubes and of the nodes of a function.
#include "cuPort/cuPort_internal.h"
#include "util/util.h"

struct bdd_gen_t {
    bdd_manager_t* manager;
    dd_cube_gen_t* cubes; // the engine's generator: of cubes or of nodes
    dd_node_gen_t* nodes;
    array_t* cube; // int per variable index, refilled per cube; NULL for nodes
    int variables; // the cube's length: the variable count at the start
};

namespace {

bdd_gen_t* new_generator(bdd_manager_t* mgr) {
    bdd_gen_t* gen = ALLOC(bdd_gen_t, 1);
    if (!gen)
        return nullptr;
    gen->manager = mgr;
    gen->cubes = nullptr;
    gen->nodes = nullptr;
    gen->cube = nullptr;
    gen->variables = dd_var_count(mgr);
    return gen;
}

// Copies the generator's current cube into its array and hands it out.
void hand_out_cube(bdd_gen_t* gen, array_t** cube) {
    const int* literals = dd_cube_gen_cube(gen->cubes);
    for (int i = 0; i < gen->variables; i++)
        array_store(int, gen->cube, i, literals[i]);
    *cube = gen->cube;
}

} // namespace

bdd_gen_t* bdd_first_cube(bdd_t* f, array_t** cube) {
    bdd_gen_t* gen = new_generator(f->mgr);
    if (!gen)
        return nullptr;
    gen->cube = array_make(int, dd_var_count(f->mgr));
    if (!gen->cube)
        bdd_iter_fail(__LINE__, "Bdd Package: Out of memory in bdd_first_cube");
    gen->cubes = dd_cube_gen_start(f->mgr, bdd_edge(f));
    if (!gen->cubes)
        bdd_iter_fail(__LINE__, "Cudd Package: Out of memory in bdd_first_cube");
    if (dd_cube_gen_has_cube(gen->cubes))
        hand_out_cube(gen, cube);
    return gen;
}

int bdd_next_cube(bdd_gen_t* gen, array_t** cube) {
    int more = dd_cube_gen_next(gen->cubes);
    if (more)
        hand_out_cube(gen, cube);
    return more;
}

bdd_gen_t* bdd_first_node(bdd_t* f, bdd_node_t** node) {
    bdd_gen_t* gen = new_generator(f->mgr);
    if (!gen)
        return nullptr;
    gen->nodes = dd_node_gen_start(f->mgr, bdd_edge(f));
    if (!gen->nodes)
        bdd_iter_fail(__LINE__, "Cudd Package: Out of memory in bdd_first_node");
    if (dd_node_gen_has_node(gen->nodes))
        *node = bdd_edge_node(dd_node_gen_node(gen->nodes));
    return gen;
}

int bdd_next_node(bdd_gen_t* gen, bdd_node_t** node) {
    int more = dd_node_gen_next(gen->nodes);
    if (more)
        *node = bdd_edge_node(dd_node_gen_node(gen->nodes));
    return more;
}

int bdd_gen_read_status(bdd_gen_t* gen) {
    return gen->cubes ? dd_cube_gen_has_cube(gen->cubes) : dd_node_gen_has_node(gen->nodes);
}

int bdd_gen_free(bdd_gen_t* gen) {
    if (gen->cube)
        array_free(gen->cube);
    if (gen->cubes)
        dd_cube_gen_free(gen->cubes);
    if (gen->nodes)
        dd_node_gen_free(gen->nodes);
    FREE(gen);
    return 0;
}
