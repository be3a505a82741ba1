// Global and local BDDs of network nodes: the expansion through the
// transitive fanin down to the leaves, and the walk over a node's cover.
#include "ntbdd/ntbdd_internal.h"
#include "util/util.h"

namespace {

const char* const source = "ntbdd/node_to_bdd";

// A new handle on the variable of a listed node's index (NULL when the
// engine gives none).
bdd_t* variable_of(node_t* node, bdd_manager_t* manager, st_table_t* leaves) {
    int index;
    if (!st_lookup_int(leaves, (const char*)node, &index))
        fail(source, __LINE__, "variable not listed in the leaves table");
    return bdd_get_variable(manager, (unsigned int)index);
}

// A constant node's BDD, or NULL for a node that is no constant.
bdd_t* constant_bdd(node_t* node, bdd_manager_t* manager) {
    if (node->type == NODE_PI || node->type == NODE_PO)
        return nullptr;
    node_function_t function = node_function(node);
    if (function == FUNC_ZERO)
        return bdd_zero(manager);
    if (function == FUNC_ONE)
        return bdd_one(manager);
    return nullptr;
}

// Literal code of fanin j in a cube: 1 complemented, 2 positive, 0 and 3
// absent.
int literal_code(set_t cube, int j) {
    return (int)node_variable_bits(cube, j);
}

// The literal of fanin j (code 1 or 2) as a new handle: the fanin's global
// BDD or its variable, taken as it is or complemented.
bdd_t* literal_bdd(node_t* node, int j, int code, int kind, bdd_manager_t* manager,
                   st_table_t* leaves) {
    node_t* fanin = node->fanin[j];
    if (kind == NTBDD_GLOBAL) {
        bdd_t* f = ntbdd_node_to_bdd(fanin, manager, leaves);
        if (!f)
            return nullptr;
        return code == 1 ? bdd_not(f) : bdd_dup(f);
    }
    bdd_t* var = variable_of(fanin, manager, leaves);
    if (!var)
        return nullptr;
    bdd_t* literal = code == 1 ? bdd_not(var) : bdd_dup(var);
    bdd_free(var);
    return literal;
}

// One step of the walk: *into = *into op operand, both freed; 0 when the
// engine gave up (then *into is NULL).
int combine(bdd_t** into, bdd_t* operand, bool conjoin) {
    bdd_t* next = conjoin ? bdd_and(*into, operand, 1, 1) : bdd_or(*into, operand, 1, 1);
    bdd_free(*into);
    bdd_free(operand);
    *into = next;
    return next != nullptr;
}

// The cube's BDD: the conjunction of its literals.
bdd_t* cube_bdd(node_t* node, set_t cube, int kind, bdd_manager_t* manager, st_table_t* leaves) {
    bdd_t* product = bdd_one(manager);
    for (int j = 0; j < node->nin; j++) {
        int code = literal_code(cube, j);
        if (code == 0 || code == 3)
            continue;
        bdd_t* literal = literal_bdd(node, j, code, kind, manager, leaves);
        if (!literal) {
            bdd_free(product);
            return nullptr;
        }
        if (!combine(&product, literal, true))
            return nullptr;
    }
    return product;
}

// The node's on-set cover as a BDD: the disjunction of its cubes.
bdd_t* cover_walk(node_t* node, int kind, bdd_manager_t* manager, st_table_t* leaves) {
    if (kind != NTBDD_LOCAL && kind != NTBDD_GLOBAL)
        fail(source, __LINE__, "get_node_bdd: unknown bdd_type");
    bdd_t* result = bdd_zero(manager);
    int cubes = node->F ? node->F->count : 0;
    for (int i = 0; i < cubes; i++) {
        bdd_t* product = cube_bdd(node, sf_set(node->F, i), kind, manager, leaves);
        if (!product) {
            bdd_free(result);
            return nullptr;
        }
        if (!combine(&result, product, false))
            return nullptr;
    }
    return result;
}

// The global BDD built afresh from the node's fanins.
bdd_t* build_global(node_t* node, bdd_manager_t* manager, st_table_t* leaves) {
    if (node->nin == 0) {
        bdd_t* constant = constant_bdd(node, manager);
        if (!constant)
            fail(source, __LINE__, "variable not listed in the leaves table");
        return constant;
    }
    if (node->type == NODE_PO && node->nin == 1) {
        bdd_t* driver = ntbdd_node_to_bdd(node->fanin[0], manager, leaves);
        return driver ? bdd_dup(driver) : nullptr;
    }
    return cover_walk(node, NTBDD_GLOBAL, manager, leaves);
}

} // namespace

bdd_t* ntbdd_node_to_bdd(node_t* node, bdd_manager_t* manager, st_table_t* leaves) {
    bdd_t* stored = ntbdd_at_node(node);
    int index;
    bool leaf = st_lookup_int(leaves, (const char*)node, &index) != 0;

    /* step 1: a leaf takes its variable; a BDD of this manager is reused */
    if (leaf) {
        bdd_t* var = bdd_get_variable(manager, (unsigned int)index);
        if (!var)
            return nullptr;
        if (stored && bdd_get_manager(stored) == manager &&
            bdd_pointer(stored) == bdd_pointer(var)) {
            bdd_free(var);
            return stored;
        }
        ntbdd_set_at_node(node, var);
        return var;
    }
    if (stored && bdd_get_manager(stored) == manager)
        return stored;

    /* steps 3 and 4: built and stored (replacing another manager's) */
    bdd_t* built = build_global(node, manager, leaves);
    if (built)
        ntbdd_set_at_node(node, built);
    return built;
}

bdd_t* ntbdd_node_to_local_bdd(node_t* node, bdd_manager_t* manager, st_table_t* leaves) {
    if (node->nin == 0) {
        bdd_t* constant = constant_bdd(node, manager);
        return constant ? constant : variable_of(node, manager, leaves);
    }
    if (node->type == NODE_PO && node->nin == 1)
        return variable_of(node->fanin[0], manager, leaves);
    return cover_walk(node, NTBDD_LOCAL, manager, leaves);
}
