// The consistency check of a manager's nodes, for clients hunting faults.
#include <cstdio>

#include "bdd/bdd_internal.h"
#include "bdd/node_map.h"

namespace {

// The first fault of the nodes in storage, or NULL.
const char* first_fault(dd_manager_t* m, uint32_t* where) {
    uint32_t keys = 0, dead = 0;
    dd_node_map_t<long> parents; // references from alive parents
    // Starts at DD_FIRST_NODE, so the nodes below it are neither checked nor counted in keys.
    for (uint32_t id = DD_FIRST_NODE; id < m->unused_from; id++) {
        const dd_node_t* n = &m->nodes[id];
        if (n->level == DD_FREE_LEVEL)
            continue;
        *where = id;
        if (id == m->add.zero || id == m->add.plus_infinity)
            continue; // kept for good, outside the counts
        keys++;
        if (n->level == DD_CONSTANT_LEVEL) {
            /* an ADD terminal: no children of its own */
            if (n->then_edge != DD_ONE || n->else_edge != DD_ONE)
                return "terminal with children";
            // A dead terminal counts in both keys and dead, as a dead inner node does further
            // down.
            if (n->ref == 0)
                dead++;
            continue;
        }
        // The tag on the then-edge tells the two kinds of node apart; each has its own variable
        // count to bound the level.
        int zdd = n->then_edge & DD_ZDD_TAG;
        if (n->level >= (zdd ? m->zdd_var_count : m->var_count))
            return "level out of range";
        if (zdd && (n->then_edge & ~DD_ZDD_TAG) == m->add.zero << 1)
            return "ZDD node with an empty then-child";
        // Equal children are a fault only in an untagged node; a ZDD node may have them, since its
        // reduction rule is the one tested above.
        if (!zdd && n->then_edge == n->else_edge)
            return "redundant node";
        if (m->nodes[n->then_edge >> 1].level <= n->level ||
            m->nodes[n->else_edge >> 1].level <= n->level)
            return "child not below its parent";
        // A dead node's children are not counted: only the edges of alive parents are held against
        // the reference counts below.
        if (n->ref == 0) {
            dead++;
            continue;
        }
        // The shift drops the complement bit, so a node whose children are x and NOT x counts
        // twice for x's node.
        for (uint32_t child : {n->then_edge >> 1, n->else_edge >> 1}) {
            long* count = parents.find(child);
            if (count)
                (*count)++;
            else
                parents.insert(child, 1);
        }
    }
    *where = 0;
    // The totals belong to no single node, so these two faults are reported with node 0.
    if (keys != m->keys)
        return "node count differs from the table's";
    if (dead != m->dead)
        return "dead count differs from the table's";
    for (uint32_t slot = 0; slot <= parents.mask; slot++) {
        uint32_t id = parents.keys[slot];
        // Key 0 marks an empty slot; children below DD_FIRST_NODE were not checked above and are
        // passed over here too.
        if (!id || id < DD_FIRST_NODE)
            continue;
        const dd_node_t* n = &m->nodes[id];
        *where = id;
        // Clients hold references as well, so a count above the parents found is fine: with 3
        // alive parents, 5 passes and 2 is a fault. A saturated count is no longer exact and is
        // not compared.
        if (n->ref != DD_REF_SATURATED && n->ref < parents.values[slot])
            return "fewer references than alive parents";
    }
    return nullptr;
}

} // namespace

// Returns 0 when the nodes are consistent; otherwise prints only the first fault to stderr and
// returns 1.
int dd_debug_check(dd_manager_t* m) {
    uint32_t where = 0;
    const char* fault = first_fault(m, &where);
    if (!fault)
        return 0;
    fprintf(stderr, "BDD manager fault at node %u: %s\n", where, fault);
    return 1;
}
