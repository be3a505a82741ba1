// Elimination: nodes of low value collapsed into their fanouts while no
// fanout is estimated to grow past a cube limit, pass after pass.
#include <vector>

#include "factor/factor.h"
#include "network/network.h"
#include "node/node.h"
#include "simplify/simplify.h"
#include "st/st.h"

namespace {

// Cubes of the complement of a factored form, by De Morgan.
int complement_cubes(ft_t* ft) {
    switch (ft->type) {
    case FT_ZERO:
    case FT_LEAF:
    case FT_INV:
        return 1;
    case FT_ONE:
        return 0;
    case FT_AND: {
        int sum = 0;
        for (ft_t* operand = ft->child; operand; operand = operand->sibling)
            sum += complement_cubes(operand);
        return sum;
    }
    case FT_OR: {
        int product = 1;
        for (ft_t* operand = ft->child; operand; operand = operand->sibling)
            product *= complement_cubes(operand);
        return product;
    }
    default:
        return -1;
    }
}

// What substituting n gives in place of a fanout's leaf or inverted leaf.
struct collapse_t {
    int index;      // n's position among the fanout's fanins
    int cubes;      // cubes of n
    int complement; // cubes used for n's complement
};

int leaf_cubes(const collapse_t& n, ft_t* ft) {
    if (ft->type == FT_LEAF)
        return ft->index == n.index ? n.cubes : 1;
    return ft->child->type == FT_LEAF && ft->child->index == n.index ? n.complement : 1;
}

// Cubes of the fanout's subtree once n is substituted.
int collapse_cubes(const collapse_t& n, ft_t* ft) {
    bool is_and = ft->type == FT_AND;
    int total = is_and ? 1 : 0;
    for (ft_t* operand = ft->child; operand; operand = operand->sibling) {
        int cubes;
        if (operand->type == FT_AND || operand->type == FT_OR)
            cubes = collapse_cubes(n, operand);
        else if (operand->type == FT_LEAF || operand->type == FT_INV)
            cubes = leaf_cubes(n, operand);
        else
            cubes = is_and ? 0 : 1;
        total = is_and ? total * cubes : total + cubes;
    }
    return total;
}

// The root's estimate.
int collapse_estimate(const collapse_t& n, ft_t* ft) {
    switch (ft->type) {
    case FT_AND:
    case FT_OR:
        return collapse_cubes(n, ft);
    case FT_LEAF:
    case FT_INV:
        return leaf_cubes(n, ft);
    default:
        return 0;
    }
}

// 1 when n may be collapsed into every fanout within the cube limit.
bool fanouts_pass(node_t* n, int limit) {
    lsGen_t* gen;
    node_t* f;
    foreach_fanout(n, gen, f) {
        bool fails;
        input_phase_t phase = f->type == NODE_PO ? PHASE_NONE : node_input_phase(f, n);
        if (f->type == NODE_PO) {
            fails = true;
        } else if (phase == PHASE_NONE) {
            fails = node_num_cube(f) > limit;
        } else {
            factor(f);
            factor(n);
            collapse_t estimate = {node_get_fanin_index(f, n), node_num_cube(n), 0};
            if (phase != PHASE_POS_UNATE)
                estimate.complement = complement_cubes((ft_t*)n->factor_slot);
            fails = collapse_estimate(estimate, (ft_t*)f->factor_slot) > limit;
        }
        if (fails) {
            lsFinish(gen);
            return false;
        }
    }
    return true;
}

// Collapses n into the fanouts it has now; 1 when any collapse happened.
bool collapse_into_fanouts(node_t* n, st_table_t* rejected) {
    bool changed = false;
    for (node_t* fanout : node_fanouts(n)) {
        if (!node_collapse(fanout, n))
            continue;
        /* the fanout and its present fanins may now pass */
        for (int i = 0; i < fanout->nin; i++) {
            char* key = (char*)fanout->fanin[i];
            st_delete(rejected, &key, nullptr);
        }
        char* key = (char*)fanout;
        st_delete(rejected, &key, nullptr);
        changed = true;
    }
    return changed;
}

} // namespace

void eliminate(network_t* network, int threshold, int limit) {
    st_table_t* rejected = st_init_table(st_ptrcmp, st_ptrhash);
    for (bool changed = true; changed;) {
        /* the nodes in elimination order */
        network_cleanup(network);
        array_t* order = order_nodes_elim(network);
        if (array_length(order) == 0) {
            array_free(order);
            break;
        }

        /* the limit shrinks to twice the largest cube count */
        int most_cubes = 0;
        for (int i = 0; i < array_length(order); i++) {
            int cubes = node_num_cube(array_item(node_t*, order, i));
            most_cubes = cubes > most_cubes ? cubes : most_cubes;
        }
        if (2 * most_cubes < limit)
            limit = 2 * most_cubes;

        /* every node of low value that its fanouts can take */
        changed = false;
        for (int i = 0; i < array_length(order); i++) {
            node_t* n = array_item(node_t*, order, i);
            if (n->type == NODE_PI || node_value(n) > threshold ||
                st_lookup(rejected, (char*)n, nullptr))
                continue;
            if (!fanouts_pass(n, limit)) {
                st_insert(rejected, (char*)n, nullptr);
                continue;
            }
            if (collapse_into_fanouts(n, rejected))
                changed = true;
        }
        array_free(order);
    }
    st_free_table(rejected);
}
