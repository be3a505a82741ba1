// Printing of a function's nodes and of the manager's statistics.
#include <cinttypes>

#include "bdd/bdd_internal.h"
#include "util/util.h"

// Writes a function as text, one line per node with children before their parents, and the
// manager's figures as labelled lines. Nodes are named by number, and a "!" marks a complemented
// edge, so "else !7" means the complement of node 7's function. The root line comes last because
// only it carries the complement of f itself.
void dd_print(dd_manager_t* m, dd_edge_t f, FILE* file) {
    uint32_t* order;
    int count = dd_collect_nodes(m, f, &order);
    for (int i = 0; i < count; i++) {
        dd_edge_t node = order[i] << 1;
        if (dd_is_constant(node)) {
            fprintf(file, "%u: constant 1\n", order[i]);
            continue;
        }
        dd_edge_t e = dd_raw_else(m, node);
        fprintf(file, "%u: index %d, then %u, else %s%u\n", order[i], dd_index(m, node),
                dd_raw_then(m, node) >> 1, dd_is_complement(e) ? "!" : "", e >> 1);
    }
    fprintf(file, "root %s%u\n", dd_is_complement(f) ? "!" : "", f >> 1);
    FREE(order);
}

long dd_collection_count(const dd_manager_t* m) { return m->collections; }

void dd_print_info(dd_manager_t* m, FILE* file) {
    fprintf(file, "variables: %d\n", m->var_count);
    // Can be less than table nodes minus dead nodes, as projections held only by the manager are
    // not counted.
    fprintf(file, "live nodes: %ld\n", dd_live_node_count(m));
    fprintf(file, "peak live nodes: %ld\n", m->peak_live);
    fprintf(file, "nodes in the unique table: %u\n", m->keys);
    fprintf(file, "dead nodes: %u\n", m->dead);
    fprintf(file, "node storage: %u\n", m->node_capacity);
    fprintf(file, "cache entries: %u\n", m->cache_entries);
    fprintf(file, "garbage collections: %ld\n", m->collections);
    fprintf(file, "automatic garbage collection: %s\n", m->collection_disabled ? "off" : "on");
    fprintf(file, "memory in use: %ld bytes\n", m->memory_in_use);
    fprintf(file, "peak memory: %ld bytes\n", m->peak_memory);
}
