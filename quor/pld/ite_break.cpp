// Breaking mapped nodes into basic blocks: every block output a chosen
// pattern makes becomes a node, shared vertices become shared nodes, and the
// mapped node keeps the root block's function; ACT records by the ACT
// patterns, block networks spliced in.
#include <cstdio>
#include <cstdlib>

#include "pld/ite_internal.h"

namespace {

// Turns the ITE or ACT of a mapped node into basic blocks, one network node per chosen pattern.
// act_ite_break_node picks the way: splice in a ready block network, break the ACT, break the ITE,
// or leave the node alone. In both DAG cases a recursive walk returns each vertex's function as a
// literal, adds every block but the root's to the network and keeps the literals of shared
// vertices on the vertices. A second walk with the mark roles swapped then frees those kept
// literals. PRESENT_ITE or PRESENT_ACT must name the root through both walks.
[[noreturn]] void break_fault(const char* message) {
    puts(message);
    fflush(stdout);
    exit(1);
}

[[noreturn]] void unknown_pattern(const char* format, int pattern) {
    printf(format, pattern);
    fflush(stdout);
    exit(1);
}

// The function of a child, then released unless shared.
struct child_function_t {
    node_t* node;
    // Null for a node built for this one block, which is then released regardless of sharing.
    ite_vertex_t* vertex;
};

// mux(s, a, b) = s ? b : a over function nodes; the inputs are released
// when possible.
node_t* block_mux(child_function_t s, child_function_t a, child_function_t b) {
    // The inputs are released only after act_mux_node has combined them.
    node_t* out = act_mux_node(s.node, a.node, b.node);
    for (child_function_t c : {s, a, b})
        ite_free_node_if_possible(c.node, c.vertex);
    return out;
}

child_function_t f(network_t* network, node_t* node, ite_vertex_t* v) {
    return {act_ite_get_function(network, node, v), v};
}

// The inner multiplexer of an absorbed vertex X: X.IF ? X.THEN : X.ELSE.
child_function_t absorbed(network_t* network, node_t* node, ite_vertex_t* x) {
    // An absorbed vertex never passes through act_ite_get_function, so it is marked here. The
    // freeing walk enters only vertices marked by the build and would otherwise stop at X and miss
    // shared literals below it.
    x->mark = MARK_COMPLEMENT_VALUE;
    // block_mux takes the 0 input before the 1 input, hence ELSE before THEN.
    node_t* inner = block_mux(f(network, node, x->if_child), f(network, node, x->else_child),
                              f(network, node, x->then_child));
    return {inner, nullptr};
}

// ACT side.
bool act_constant(act_vertex_t* v) { return v->value == ACT_ZERO || v->value == ACT_ONE; }

struct act_function_t {
    node_t* node;
    act_vertex_t* vertex;
};

node_t* act_block_mux(act_function_t s, act_function_t a, act_function_t b) {
    node_t* out = act_mux_node(s.node, a.node, b.node);
    for (act_function_t c : {s, a, b}) {
        // An input without a vertex belongs to this block alone and is freed outright; for the
        // others the vertex is passed along to decide.
        if (c.vertex)
            free_node_if_possible(c.node, c.vertex);
        else
            node_free(c.node);
    }
    return out;
}

act_function_t g(network_t* network, node_t* node, act_vertex_t* v) {
    return {act_new_act_get_function(network, node, v), v};
}

act_function_t lit(network_t* network, act_vertex_t* v) {
    return {get_node_literal_of_vertex(v, network), nullptr};
}

} // namespace

/* ITE vertices */

void ite_free_node_if_possible(node_t* node, ite_vertex_t* v) {
    // Constants are made anew on each visit and never stored on the vertex, so they are freed even
    // when the vertex is shared. Any other node of a shared vertex is also held in its node field
    // and must survive until the freeing walk.
    bool constant = node_num_fanin(node) == 0 && pld_constant_value(node) >= 0;
    if (!constant && v && v->multiple_fo)
        return;
    node_free(node);
}

// Returns a literal for the function of v, after building the blocks below it. The first visit to
// a shared vertex stores the literal in v->node and later visits return that same node, so callers
// release results only through ite_free_node_if_possible.
node_t* act_ite_get_function(network_t* network, node_t* node, ite_vertex_t* v) {
    /* constants; vertices met before */
    if (ite_is_constant(v)) {
        v->mark = MARK_COMPLEMENT_VALUE;
        return node_constant(v->value == ITE_ONE);
    }
    if (v->mark == MARK_COMPLEMENT_VALUE) {
        // A second visit is legal only for a shared vertex. For an unshared one the literal was
        // not kept and may already be freed, so the program ends.
        if (v->multiple_fo)
            return v->node;
        break_fault("error: act_ite_get_function()");
    }
    v->mark = MARK_COMPLEMENT_VALUE;

    /* literals and buffer forms */
    node_t* result = nullptr;
    if (v->value == ITE_LITERAL) {
        result = node_literal(v->fanin, v->phase);
    } else if (ite_is_buffer(v)) {
        // The children of a buffer are not visited, so they are marked by hand to keep the marks
        // uniform for the freeing walk.
        for (ite_vertex_t* child : {v->if_child, v->then_child, v->else_child})
            child->mark = MARK_COMPLEMENT_VALUE;
        result = node_literal(v->if_child->fanin, 1);
    }
    if (result) {
        if (v->multiple_fo)
            v->node = result;
        return result;
    }

    /* the block of the chosen pattern */
    ite_vertex_t* I = v->if_child;
    ite_vertex_t* T = v->then_child;
    ite_vertex_t* E = v->else_child;
    int pattern = v->pattern_num;
    // Patterns 4 to 9 need the OR gate; the count covers one run of act_ite_break_network.
    if (pattern > 3)
        num_or_patterns++;
    node_t* out;
    switch (pattern) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7: {
        /* the bits 4, 2 and 1 tell whether IF, ELSE and THEN are absorbed */
        auto input = [&](ite_vertex_t* x, int bit) {
            // Pattern 5 is 4 + 1: IF and THEN are absorbed and ELSE enters as a finished function.
            // The covering sets bit 4 only where the THEN of IF is constant 1, so that inner
            // multiplexer is the OR of its IF and ELSE.
            return pattern & bit ? absorbed(network, node, x) : f(network, node, x);
        };
        out = block_mux(input(I, 4), input(E, 2), input(T, 1));
        break;
    }
    case 8: {
        /* (I + J) ? T : K */
        E->mark = MARK_COMPLEMENT_VALUE;
        child_function_t select = f(network, node, I);
        // The covering allows this pattern only when E's THEN equals T, so T stands in for it.
        // With I = 0 and J = 1 this lower multiplexer delivers T, with both 0 it delivers K.
        node_t* lower = block_mux(f(network, node, E->if_child), f(network, node, E->else_child),
                                  f(network, node, T));
        // T is fetched a second time. That works because T is either shared, so its stored literal
        // comes back and was not released above, or constant, so a fresh node is made.
        out = block_mux(select, {lower, nullptr}, f(network, node, T));
        break;
    }
    case 9: {
        ite_vertex_t* K = E->else_child;
        E->mark = MARK_COMPLEMENT_VALUE;
        child_function_t select = f(network, node, I);
        child_function_t j = f(network, node, E->if_child);
        // Pattern 9 is pattern 8 with K taken into an input multiplexer as well, so K's three
        // children are fetched instead of K.
        child_function_t k = absorbed(network, node, K);
        node_t* lower = block_mux(j, k, f(network, node, T));
        out = block_mux(select, {lower, nullptr}, f(network, node, T));
        break;
    }
    default:
        unknown_pattern(" act_ite_get_function(): unknown pattern_num %d found\n", pattern);
    }

    /* the block joins the network, the root's block goes into the node */
    if (v != PRESENT_ITE)
        network_add_node(network, out);
    // Parents get a literal of the block, which makes the block their fanin instead of merging its
    // function into theirs.
    result = node_literal(out, 1);
    if (v->multiple_fo)
        v->node = result;
    return result;
}

void ite_free_nodes_in_multiple_fo_ite(ite_vertex_t* v) {
    while (v->mark == MARK_VALUE) {
        v->mark = MARK_COMPLEMENT_VALUE;
        // The root is skipped because the caller has already freed its literal; freeing it here
        // too would be a double free when the root is shared.
        if (v->multiple_fo && v->node && !ite_is_constant(v) && v != PRESENT_ITE) {
            node_free(v->node);
            v->node = nullptr;
        }
        if (v->value != ITE_VERTEX)
            return;
        ite_free_nodes_in_multiple_fo_ite(v->if_child);
        ite_free_nodes_in_multiple_fo_ite(v->then_child);
        // The ELSE side is followed by looping, so long ELSE chains add no stack depth.
        v = v->else_child;
    }
}

// Makes the root's present mark the unvisited one. After a build that left the marks at 1,
// MARK_VALUE becomes 1 and the next walk sets the vertices back to 0.
int ite_set_MARK_VALUE_ite(ite_vertex_t* v) {
    MARK_VALUE = v->mark;
    MARK_COMPLEMENT_VALUE = !v->mark;
    return MARK_COMPLEMENT_VALUE;
}

void ite_reset_mark_ite(ite_vertex_t* root) {
    st_table_t* vertices = ite_my_traverse_ite(root);
    st_generator_t* gen = st_init_gen(vertices);
    char *key, *value;
    while (st_gen(gen, &key, &value))
        ((ite_vertex_t*)key)->mark = 0;
    st_free_gen(gen);
    st_free_table(vertices);
}

int ite_check_ite(ite_vertex_t* root, node_t* node) {
    st_table_t* vertices = ite_my_traverse_ite(root);
    st_generator_t* gen = st_init_gen(vertices);
    char *key, *value;
    int wrong = 0;
    while (st_gen(gen, &key, &value)) {
        ite_vertex_t* v = (ite_vertex_t*)key;
        // Cost 0 without a pattern is normal for constants, positive literals and buffers; a
        // positive cost needs a block and so a pattern.
        if (v->pattern_num < 0 && v->cost > 0)
            wrong = 1;
    }
    st_free_gen(gen);
    st_free_table(vertices);
    if (wrong) {
        printf("ite of node %s has wrong pattern num\n", node_long_name(node));
        fflush(stdout);
        exit(1);
    }
    return 0;
}

/* ACT vertices */

node_t* act_new_act_get_function(network_t* network, node_t* node, act_vertex_t* v) {
    if (act_constant(v)) {
        v->mark = MARK_COMPLEMENT_VALUE;
        return node_constant(v->value == ACT_ONE);
    }
    if (v->mark == MARK_COMPLEMENT_VALUE) {
        if (v->multiple_fo)
            return v->node;
        break_fault("error: act_get_function()");
    }
    v->mark = MARK_COMPLEMENT_VALUE;
    act_vertex_t* L = v->low;
    act_vertex_t* H = v->high;
    node_t* result;
    // The vertex is just its own variable, so no block is made.
    if (L->value == ACT_ZERO && H->value == ACT_ONE) {
        result = get_node_literal_of_vertex(v, network);
    } else {
        int pattern = v->pattern_num;
        if (pattern > 7)
            unknown_pattern(" act_get_function(): unknown pattern_num %d found\n", pattern);
        if (pattern > 3)
            num_or_patterns++;
        act_function_t x = lit(network, v);
        // Builds the multiplexer of an absorbed vertex w on w's own variable. It marks w, which
        // gets no visit of its own, and returns no vertex so that the outer multiplexer frees the
        // result.
        auto inner = [&](act_vertex_t* w, act_function_t low, act_function_t high) {
            w->mark = MARK_COMPLEMENT_VALUE;
            return act_function_t{act_block_mux(lit(network, w), low, high), nullptr};
        };
        node_t* out = nullptr;
        switch (pattern) {
        case 0:
            out = act_block_mux(x, g(network, node, L), g(network, node, H));
            break;
        case 1:
            out = act_block_mux(x, inner(L, g(network, node, L->low), g(network, node, L->high)),
                                g(network, node, H));
            break;
        case 2:
            out = act_block_mux(x, g(network, node, L),
                                inner(H, g(network, node, H->low), g(network, node, H->high)));
            break;
        case 3:
            out = act_block_mux(x, inner(L, g(network, node, L->low), g(network, node, L->high)),
                                inner(H, g(network, node, H->low), g(network, node, H->high)));
            break;
        case 4: {
            act_vertex_t* LL = L->low;
            act_function_t deep = inner(LL, g(network, node, LL->low), g(network, node, LL->high));
            // H stands in for L's high child, giving (v + L) ? H : LL over the vertices'
            // variables. H is fetched twice, so it must be shared or constant.
            out = act_block_mux(x, inner(L, deep, g(network, node, H)), g(network, node, H));
            break;
        }
        case 5:
        case 6: {
            act_vertex_t* HL = H->low;
            act_function_t deep = inner(HL, g(network, node, HL->low), g(network, node, HL->high));
            // On the high side this is (H + HL) ? HL->high : HL->low, with HL->high fetched twice
            // under the same condition.
            out = act_block_mux(x, g(network, node, L),
                                inner(H, deep, g(network, node, HL->high)));
            break;
        }
        default: {
            act_vertex_t* LL = L->low;
            act_function_t deep = inner(LL, g(network, node, LL->low), g(network, node, LL->high));
            // The mirror of patterns 5 and 6 on the low side, with LL->high fetched twice.
            out = act_block_mux(x, inner(L, deep, g(network, node, LL->high)), g(network, node, H));
            break;
        }
        }
        if (v != PRESENT_ACT)
            network_add_node(network, out);
        result = node_literal(out, 1);
    }
    if (v->multiple_fo)
        v->node = result;
    return result;
}

void act_free_nodes_in_multiple_fo_act(act_vertex_t* v) {
    if (v->mark != MARK_VALUE)
        return;
    v->mark = MARK_COMPLEMENT_VALUE;
    if (v->multiple_fo && v->node && !act_constant(v) && v != PRESENT_ACT) {
        node_free(v->node);
        v->node = nullptr;
    }
    if (v->value != ACT_DECISION)
        return;
    act_free_nodes_in_multiple_fo_act(v->low);
    act_free_nodes_in_multiple_fo_act(v->high);
}

/* nodes and networks */

int act_new_act_break_node(node_t* node) {
    ite_cost_t* record = ite_record_of(node);
    act_vertex_t* root = record->act;
    PRESENT_ACT = root;
    // Both walks compare marks with the MARK_VALUE pair, so this call precedes each of them.
    set_mark_act(root);
    if (ACT_ITE_DEBUG)
        act_check(root);
    node_t* r = act_new_act_get_function(node_network(node), node, root);
    // r is a literal whose fanin 0 is the root's block, and it must be read before r is freed.
    node_t* b = node_get_fanin(r, 0);
    node_free(r);
    set_mark_act(root);
    act_free_nodes_in_multiple_fo_act(root);
    PRESENT_ACT = nullptr;
    my_free_act(root);
    record->act = nullptr;
    node_replace(node, b);
    return 1;
}

int act_ite_break_node(node_t* node, act_map_options_t* options) {
    node_type_t type = node_type(node);
    if (type == NODE_PI || type == NODE_PO)
        return 0;
    ite_cost_t* record = ite_record_of(node);

    /* block networks of methods 2 and 3 */
    if (options->map_method == 2 || options->map_method == 3) {
        if (!record->network)
            return 0;
        // A network of cost 1 is not spliced in, since the node already is that one block, but it
        // is still released below.
        if (record->cost != 1)
            pld_replace_node_by_network(node, record->network);
        network_free(record->network);
        record->network = nullptr;
        return 1;
    }

    /* one block or none: the node stays */
    if (record->cost <= 1)
        return 0;
    if (record->act)
        return act_new_act_break_node(node);
    if (!record->ite)
        return 0;

    /* the ITE's blocks */
    ite_vertex_t* root = record->ite;
    PRESENT_ITE = root;
    // Clearing the marks and setting the pair to 0 and 1 makes every vertex unvisited before the
    // build.
    ite_reset_mark_ite(root);
    MARK_VALUE = 0;
    MARK_COMPLEMENT_VALUE = 1;
    if (ACT_ITE_DEBUG)
        ite_check_ite(root, node);
    node_t* r = act_ite_get_function(node_network(node), node, root);
    node_t* b = node_get_fanin(r, 0);
    node_free(r);
    ite_set_MARK_VALUE_ite(root);
    ite_free_nodes_in_multiple_fo_ite(root);
    // Cleared only now, since the freeing walk recognises the root by it.
    PRESENT_ITE = nullptr;
    ite_my_free(root);
    record->ite = nullptr;
    node_replace(node, b);
    return 1;
}

void act_ite_break_network(network_t* network, act_map_options_t* options) {
    num_or_patterns = 0;
    // The order is fixed before any breaking, so blocks added during the loop are not visited
    // themselves.
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_INTERNAL)
            act_ite_break_node(node, options);
    }
    array_free(order);
    if (ACT_ITE_DEBUG > 4)
        network_check(network);
}
