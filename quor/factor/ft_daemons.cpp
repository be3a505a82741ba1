// The factored-form slot's node daemons: a new node has no form, a freed or
// changed node drops it, a copied node receives a deep copy.
#include "factor/factor.h"
#include "node/node.h"
#include "util/util.h"

namespace {

// A copy of a tree node with its operands and siblings.
ft_t* ft_dup(const ft_t* ft) {
    if (!ft)
        return nullptr;
    ft_t* copy = ALLOC(ft_t, 1);
    *copy = *ft;
    copy->child = ft_dup(ft->child);
    copy->sibling = ft_dup(ft->sibling);
    return copy;
}

} // namespace

void ft_free(ft_t* ft) {
    if (!ft)
        return;
    ft_free(ft->child);
    ft_free(ft->sibling);
    FREE(ft);
}

void factor_alloc(node_t* node, node_t*) { node->factor_slot = nullptr; }

void factor_free(node_t* node, node_t*) {
    ft_free((ft_t*)node->factor_slot);
    node->factor_slot = nullptr;
}

void factor_invalid(node_t* node, node_t*) { factor_free(node); }

void factor_dup(node_t* old, node_t* copy) {
    ft_free((ft_t*)copy->factor_slot);
    copy->factor_slot = ft_dup((ft_t*)old->factor_slot);
}
