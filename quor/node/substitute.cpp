// Re-expressing a node with another node as a new fanin: f divided by g
// (and by g's complement) becomes quotient g + remainder.
#include "node/node_internal.h"
#include "util/util.h"

namespace {

const char substitute_source[] = "node/substitute";

// quotient AND the literal of g in `phase`, OR remainder; the three nodes
// given are released.
node_t* recombined(node_t* quotient, node_t* g, int phase, node_t* remainder) {
    node_t* literal = node_literal(g, phase);
    node_t* product = node_and(quotient, literal);
    node_t* sum = node_or(product, remainder);
    node_free(literal);
    node_free(product);
    node_free(quotient);
    node_free(remainder);
    return sum;
}

// h divided by the complement of g: the new function with g' as a fanin,
// or null when the quotient is 0.
node_t* divided_by_complement(node_t* h, node_t* g) {
    node_t* not_g = node_not(g);
    node_t* remainder;
    node_t* quotient = node_div(h, not_g, &remainder);
    node_free(not_g);
    if (node_is_constant_zero(quotient)) {
        node_free(quotient);
        node_free(remainder);
        return nullptr;
    }
    return recombined(quotient, g, 0, remainder);
}

} // namespace

int node_substitute(node_t* f, node_t* g, int use_complement) {
    if (node_is_terminal(f) || node_is_terminal(g) || f == g)
        return 0;
    node_require_function(f, substitute_source, 34,
                          "node_substitute: node does not have a function");
    node_require_function(g, substitute_source, 34,
                          "node_substitute: node does not have a function");
    if (!node_base_contain(f, g))
        return 0;

    /* f by g */
    node_t* remainder;
    node_t* quotient = node_div(f, g, &remainder);
    int divided = !node_is_constant_zero(quotient);
    node_t* h;
    if (divided) {
        h = recombined(quotient, g, 1, remainder);
    } else {
        node_free(quotient);
        h = remainder;
    }

    /* then, when asked, by g's complement */
    node_t* with_complement = use_complement ? divided_by_complement(h, g) : nullptr;
    if (with_complement) {
        node_free(h);
        h = with_complement;
        divided = 1;
    }

    /* f takes the new function when either division found a quotient */
    if (divided)
        node_replace(f, h);
    else
        node_free(h);
    return divided;
}
