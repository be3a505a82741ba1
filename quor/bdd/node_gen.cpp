// The node generator: every node of a function once, children first.
#include "bdd/bdd_internal.h"
#include "util/util.h"

// Collects the nodes of a function once at the start and then steps a position through that array.
// The loop is start, has_node, node, next, and finally free, which gives back both the array and
// the reference on the function.
struct dd_node_gen_t {
    dd_manager_t* manager;
    dd_edge_t f; // referenced while the generator lives
    uint32_t* nodes;
    int count;
    int position;
};

dd_node_gen_t* dd_node_gen_start(dd_manager_t* m, dd_edge_t f) {
    dd_node_gen_t* gen = ALLOC(dd_node_gen_t, 1);
    gen->manager = m;
    gen->f = f;
    dd_ref(m, f);
    gen->count = dd_collect_nodes(m, f, &gen->nodes);
    gen->position = 0;
    return gen;
}

int dd_node_gen_has_node(const dd_node_gen_t* gen) {
    return gen->position < gen->count;
}

dd_edge_t dd_node_gen_node(const dd_node_gen_t* gen) {
    // Turns a node number into its uncomplemented edge, 5 into 10. Valid only while has_node
    // holds.
    return gen->nodes[gen->position] << 1;
}

int dd_node_gen_next(dd_node_gen_t* gen) {
    if (gen->position < gen->count) gen->position++;
    return gen->position < gen->count;
}

void dd_node_gen_free(dd_node_gen_t* gen) {
    dd_release(gen->manager, gen->f);
    dd_free(gen->nodes);
    FREE(gen);
}
