// Factored-form trees built from factoring's intermediate node trees,
// traversed, counted in literals and turned back into AND, OR and inverter
// nodes.
#include "factor/factor.h"
#include "network/network.h"
#include "node/node.h"
#include "util/util.h"

namespace {

const char ft_util_source[] = "factor/ft_util";

ft_t* ft_alloc(int type, int index) {
    ft_t* ft = ALLOC(ft_t, 1);
    ft->type = type;
    ft->index = index;
    ft->len = 0;
    ft->child = nullptr;
    ft->sibling = nullptr;
    return ft;
}

// Chains `piece` after *last (or as *first when the chain is empty).
void chain(ft_t** first, ft_t** last, ft_t* piece) {
    if (*last)
        (*last)->sibling = piece;
    else
        *first = piece;
    *last = piece;
}

// The tree of intermediate node n relative to the factored node root.
ft_t* nt_to_ft(node_t* root, node_t* n) {
    /* a fanin of the factored node is a leaf */
    if (n->type != NODE_UNASSIGNED)
        return ft_alloc(FT_LEAF, node_get_fanin_index(root, n));

    /* each cube, last first: its literals in fanin order */
    if (!n->F || n->F->count == 0)
        fail(ft_util_source, __LINE__, "Error: function is not SCC minimum");
    ft_t *cubes = nullptr, *last_cube = nullptr;
    int count = 0;
    for (int c = n->F->count - 1; c >= 0; c--) {
        set_t cube = node_get_cube(n, c);
        ft_t *pieces = nullptr, *last_piece = nullptr;
        int length = 0;
        for (int i = 0; i < n->nin; i++) {
            int literal = node_get_literal(cube, i);
            if (literal == 2)
                continue;
            ft_t* piece = nt_to_ft(root, n->fanin[i]);
            if (literal == 0) {
                ft_t* inverter = ft_alloc(FT_INV, -1);
                inverter->child = piece;
                piece = inverter;
            }
            chain(&pieces, &last_piece, piece);
            length++;
        }
        if (length == 0)
            fail(ft_util_source, __LINE__, "Error: function is not SCC minimum");
        if (length > 1) {
            ft_t* product = ft_alloc(FT_AND, -1);
            product->child = pieces;
            pieces = product;
        }
        chain(&cubes, &last_cube, pieces);
        count++;
    }

    /* one cube is the result, several an OR */
    if (count == 1)
        return cubes;
    ft_t* sum = ft_alloc(FT_OR, -1);
    sum->child = cubes;
    return sum;
}

// The number of literals in cube c of node n.
int literals_in(node_t* n, int c) {
    int literals = 0;
    for (int i = 0; i < n->nin; i++)
        literals += node_get_literal(node_get_cube(n, c), i) != 2;
    return literals;
}

// 1 when the node is a buffer of its only fanin.
bool is_buffer(node_t* n) {
    return n->nin == 1 && n->F && n->F->count == 1 && node_get_literal(node_get_cube(n, 0), 0) == 1;
}

// Pre-order (0) or post-order (1) visit; 1 once the callback asked to stop.
int traverse(node_t* node, ft_t* ft, ft_traverse_fn_t fn, void* arg, int order) {
    if (!ft)
        return 0;
    if (order == 0 && fn(node, ft, arg) == 1)
        return 1;
    if (traverse(node, ft->child, fn, arg, order) || traverse(node, ft->sibling, fn, arg, order))
        return 1;
    return order == 1 && fn(node, ft, arg) == 1;
}

int count_leaf(node_t*, ft_t* ft, void* arg) {
    if (ft->type == FT_LEAF)
        ++*(int*)arg;
    return 0;
}

struct use_count_t {
    int index;
    int count;
};

int count_use(node_t*, ft_t* ft, void* arg) {
    use_count_t* use = (use_count_t*)arg;
    if (ft->type == FT_LEAF && ft->index == use->index)
        use->count++;
    return 0;
}

// The nodes of subtree ft appended to `nodes`; returns the node computing it.
node_t* conv(node_t* node, ft_t* ft, array_t* nodes) {
    switch (ft->type) {
    case FT_ZERO:
    case FT_ONE: {
        node_t* constant = node_constant(ft->type == FT_ONE);
        array_store_last(node_t*, nodes, constant);
        return constant;
    }
    case FT_LEAF:
        return node_get_fanin(node, ft->index);
    case FT_INV: {
        int at = array_length(nodes);
        array_store_last(node_t*, nodes, (node_t*)nullptr);
        node_t* inverter = node_literal(conv(node, ft->child, nodes), 0);
        array_store(node_t*, nodes, at, inverter);
        return inverter;
    }
    case FT_AND:
    case FT_OR: {
        /* q starts as the neutral constant and takes in every operand */
        bool is_and = ft->type == FT_AND;
        int at = array_length(nodes);
        array_store_last(node_t*, nodes, (node_t*)nullptr);
        node_t* q = node_constant(is_and ? 1 : 0);
        for (ft_t* operand = ft->child; operand; operand = operand->sibling) {
            node_t* literal = node_literal(conv(node, operand, nodes), 1);
            node_t* next = is_and ? node_and(q, literal) : node_or(q, literal);
            node_free(q);
            node_free(literal);
            q = next;
        }
        array_store(node_t*, nodes, at, q);
        return q;
    }
    default:
        fail(ft_util_source, __LINE__, "factor_to_nodes: wrong node type");
    }
}

} // namespace

ft_t* factor_nt_to_ft(node_t* node, node_t* nt) {
    if (nt->F && nt->F->count == 0)
        return ft_alloc(FT_ZERO, -1);
    if (nt->F && nt->F->count == 1 && literals_in(nt, 0) == 0)
        return ft_alloc(FT_ONE, -1);
    return nt_to_ft(node, nt);
}

void factor_nt_free(node_t* nt) {
    if (nt->type != NODE_UNASSIGNED)
        return;
    for (int i = 0; i < nt->nin; i++)
        factor_nt_free(nt->fanin[i]);
    node_free(nt);
}

void factor_traverse(node_t* node, ft_traverse_fn_t fn, void* arg, int order) {
    factor(node);
    if (order == 0 || order == 1)
        traverse(node, (ft_t*)node->factor_slot, fn, arg, order);
}

int factor_num_literal(node_t* node) {
    if (node->type == NODE_PI || node->type == NODE_PO)
        return 0;
    int count = 0;
    factor_traverse(node, count_leaf, &count, 0);
    return count;
}

int network_factored_literals(network_t* network) {
    int literals = 0;
    if (!network)
        return literals;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) literals += factor_num_literal(node);
    return literals;
}

int factor_num_used(node_t* node, node_t* fanin) {
    use_count_t use = {node_get_fanin_index(node, fanin), 0};
    factor_traverse(node, count_use, &use, 0);
    return use.count;
}

array_t* factor_to_nodes(node_t* node) {
    factor(node);
    array_t* nodes = array_make(node_t*, 0);
    if (is_buffer(node))
        array_store_last(node_t*, nodes, node_literal(node_get_fanin(node, 0), 1));
    else
        conv(node, (ft_t*)node->factor_slot, nodes);
    return nodes;
}
