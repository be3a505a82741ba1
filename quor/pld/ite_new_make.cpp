// The ITE of a node shaped for the logic module: direct matches converted,
// cube chains, orthogonal cubes interleaved so that two cubes share a block,
// unate covers by a minimum cover, and otherwise a split on a chosen
// variable with the cubes without it joined by OR.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mincov/mincov.h"
#include "pld/ite_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The arguments read if, then, else: ite3(x, ite_1, y) is x OR y, ite3(x, y, ite_0) is x AND y,
// and ite3(x, y, ite_1) is x' OR y. The last form absorbs an inverted x without a vertex for the
// inverter.
ite_vertex_t* ite3(ite_vertex_t* i, ite_vertex_t* t, ite_vertex_t* e) {
    return my_shannon_ite(i, t, e);
}

// The ITE of another node (a cofactor or part) with the current constants;
// the node's record lets go of it.
ite_vertex_t* ite_of(node_t* node, act_map_options_t* options) {
    act_ite_new_make_ite(node, options);
    ite_cost_t* record = ite_record_of(node);
    ite_vertex_t* v = record->ite;
    // With the record cleared the caller alone holds the DAG, and can free a temporary cofactor
    // node while keeping its ITE.
    record->ite = nullptr;
    return v;
}

// A complemented literal or an inverter form, made positive in place.
void make_positive(ite_vertex_t* v) {
    // The vertex itself changes, so whatever else points to it sees the positive form too. The
    // caller must make up for the lost inversion, as ite3(v, y, ite_1) does for v' OR y. The
    // inverter form (x, ite_0, ite_1) becomes (x, ite_1, ite_0).
    if (v->value == ITE_LITERAL) {
        v->phase = 1;
    } else {
        ite_vertex_t* then_child = v->then_child;
        v->then_child = v->else_child;
        v->else_child = then_child;
    }
}

// The chain of the literals of a unate node over `order` (freed here), from
// its last variable up: the innermost literal alone, each later one joined
// to the rest by AND, or by OR when `is_or`; a binate or unknown phase ends
// the process with the message for the innermost or a later literal.
ite_vertex_t* literal_chain(node_t* node, array_t* order, bool is_or, const char* innermost,
                            const char* later) {
    // A null G marks the innermost literal, both for the choice of message and for the builders.
    // For a b' with a first in the order, b gives (b, ite_0, ite_1) and a then gives (a, that,
    // ite_0). The order must hold at least one variable, since G->size is written at the end.
    ite_vertex_t* G = nullptr;
    for (int i = array_length(order) - 1; i >= 0; i--) {
        node_t* fanin = array_item(node_t*, order, i);
        input_phase_t phase = node_input_phase(node, fanin);
        if (phase != PHASE_POS_UNATE && phase != PHASE_NEG_UNATE)
            act_construction_fault(G ? later : innermost);
        int complemented = phase == PHASE_NEG_UNATE;
        G = is_or ? ite_new_ite_or(G, fanin, complemented)
                  : ite_new_ite_and(G, fanin, complemented);
    }
    array_free(order);
    G->size = node_num_fanin(node);
    return G;
}

// The three of o, t, u joined by OR, by which of them are inverted (those
// written X+ below are made positive first).
ite_vertex_t* join_three(ite_vertex_t* o, ite_vertex_t* t, ite_vertex_t* u) {
    // The three flags are read before positive() changes a vertex. An inverted operand is moved to
    // an if input: with u = x', ite3(x, t, ite_1) is u OR t. With two inverted, the second such
    // form becomes the then child of the first.
    bool io = ite_is_inv(o), it = ite_is_inv(t), iu = ite_is_inv(u);
    auto positive = [](ite_vertex_t* v) {
        make_positive(v);
        return v;
    };
    if (!io && !it && !iu)
        return ite3(ite3(t, ite_1, u), ite_1, o);
    if (iu && !io && !it)
        return ite3(ite3(positive(u), t, ite_1), ite_1, o);
    if (io && !it && !iu)
        return ite3(ite3(positive(o), t, ite_1), ite_1, u);
    if (it && !io && !iu)
        return ite3(ite3(positive(t), u, ite_1), ite_1, o);
    if (iu && io && !it)
        return ite3(positive(o), ite3(positive(u), t, ite_1), ite_1);
    if (iu && it && !io)
        return ite3(positive(t), ite3(positive(u), o, ite_1), ite_1);
    if (io && it && !iu)
        return ite3(positive(t), ite3(positive(o), u, ite_1), ite_1);
    return ite3(positive(o), ite3(positive(u), t, ite_1), ite_1); // t stays inverted
}

// The ITE of the cubes without the split variable joined to v by OR.
ite_vertex_t* join_rest(node_t* fd, ite_vertex_t* v, act_map_options_t* options) {
    node_function_t function = node_function(fd);
    if (function == FUNC_ZERO)
        return v;
    if (function == FUNC_BUF)
        return ite3(ite_new_literal(node_get_fanin(fd, 0)), ite_1, v);
    if (function == FUNC_INV)
        return ite3(ite_new_literal(node_get_fanin(fd, 0)), v, ite_1);
    // For fd = a'b' the two inversions are saved by testing a OR b: when either is 1 the result is
    // v, and when both are 0 the cube holds and the result is 1.
    if (node_num_cube(fd) == 1 && node_num_fanin(fd) == 2 &&
        node_input_phase(fd, node_get_fanin(fd, 0)) == PHASE_NEG_UNATE &&
        node_input_phase(fd, node_get_fanin(fd, 1)) == PHASE_NEG_UNATE) {
        ite_vertex_t* either = ite3(ite_buffer(node_get_fanin(fd, 0)), ite_1,
                                    ite_buffer(node_get_fanin(fd, 1)));
        return ite3(either, v, ite_1);
    }
    return ite3(ite_of(fd, options), ite_1, v);
}

// The splitting variable of rule 7, or null with a factored-form ITE.
node_t* splitting_variable(node_t* node, act_map_options_t* options, ite_vertex_t** built) {
    /* the constants of this DAG are kept aside while others are built */
    ite_vertex_t* saved_0 = ite_0;
    ite_vertex_t* saved_1 = ite_1;
    st_table_t* saved_table = ite_end_table;
    node_t* x = nullptr;
    *built = nullptr;
    // Only the last selector can hand back a finished ITE through built; with the other two
    // settings built stays null and the split is made on x.
    if (options->var_select_lit_count == -1)
        x = ite_minimum_cost_variable(node, options);
    else if (options->var_select_lit_count == 0)
        x = node_most_binate_variable(node);
    else
        x = node_most_binate_variable_new(node, options, built);
    // Put back before anything more is built, or the rest of this DAG would point to the constants
    // of another one.
    ite_0 = saved_0;
    ite_1 = saved_1;
    ite_end_table = saved_table;

    /* a factored form that saves nothing: split on the most binate variable */
    if (!x && !*built)
        x = node_most_binate_variable(node);
    return x;
}

} // namespace

// The entry for a whole node: it opens one pair of constants, builds, and closes the pair with the
// finished root. The recursion in ite_of enters act_ite_new_make_ite instead, so that cofactors
// and parts share the pair opened here. A constant node needs no pair and gets a single vertex of
// its own.
void act_ite_intermediate_new_make_ite(node_t* node, act_map_options_t* options) {
    node_type_t type = node_type(node);
    if (type == NODE_PI || type == NODE_PO)
        return;
    node_function_t function = node_function(node);
    if (function == FUNC_ZERO || function == FUNC_ONE) {
        ite_record_of(node)->ite = ite_new_constant(function == FUNC_ZERO ? ITE_ZERO : ITE_ONE);
        return;
    }
    ite_open_constants(&ite_0, &ite_1);
    act_ite_new_make_ite(node, options);
    ite_close_constants(ite_record_of(node)->ite, ite_0, ite_1);
}

// Tries the rules in order and stops at the first that applies, leaving the result in record->ite;
// the returned 0 carries no cost. The current ite_0 and ite_1 must be open. Parts are built by
// recursion through ite_of.
int act_ite_new_make_ite(node_t* node, act_map_options_t* options) {
    ite_cost_t* record = ite_record_of(node);
    node_type_t type = node_type(node);
    if (type == NODE_PI || type == NODE_PO)
        return 0;

    /* constants and buffers */
    node_function_t function = node_function(node);
    if (function == FUNC_ZERO || function == FUNC_ONE) {
        record->ite = function == FUNC_ZERO ? ite_0 : ite_1;
        return 0;
    }
    if (function == FUNC_BUF) {
        record->ite = ite3(ite_new_literal(node_get_fanin(node, 0)), ite_1, ite_0);
        return 0;
    }

    /* cube chains */
    int cubes = node_num_cube(node), literals = node_num_literal(node);
    // An inverter is caught here too, as a cube of one complemented literal, and becomes (x,
    // ite_0, ite_1).
    if (cubes == 1) {
        record->ite = ite_new_ite_for_cubenode(node);
        return 0;
    }
    // Constants are gone by now, so each cube has at least one literal, and equal counts mean that
    // each has exactly one.
    if (cubes == literals && node_num_binate_variables(node) == 0) {
        /* (a variable in both phases, as in x + x' + y, is left to the
           rules below: the OR chain takes each variable in one phase) */
        record->ite = ite_new_ite_for_single_literal_cubes(node);
        return 0;
    }

    /* one block */
    act_match_t* match = act_is_act_function(node, options->partial_matching, act_is_or_used);
    if (match) {
        // The conversion reads the nodes held by the match, so it has to come before the match is
        // freed.
        record->ite = ite_convert_match_to_ite(node, match);
        act_free_match(match);
        act_free_match(record->match);
        record->match = nullptr;
        return 0;
    }

    /* orthogonal cubes; a unate cover by a minimum cover */
    if (literals == node_num_fanin(node)) {
        record->ite = ite_create_ite_for_orthogonal_cubes(node);
        return 0;
    }
    if (UNATE_SELECT && node_num_binate_variables(node) == 0) {
        // A null result means that no cover was found, and the node falls through to the split.
        ite_vertex_t* v = ite_new_ite_for_unate_cover(node, options);
        if (v) {
            record->ite = v;
            return 0;
        }
    }

    /* the split on a chosen variable */
    ite_vertex_t* built;
    node_t* x = splitting_variable(node, options, &built);
    if (built) {
        record->ite = built;
        return 0;
    }
    node_t *f1, *f0, *fd;
    // The node equals x f1 + x' f0 + fd. Splitting ab + a'c + de on a gives f1 = b, f0 = c and fd
    // = de, so v is (a, b, c) and join_rest adds de by OR. None of the three parts contains x,
    // which is what makes the recursion end. They are freed only after join_rest has read fd.
    node_algebraic_cofactor(node, x, &f1, &f0, &fd);
    ite_vertex_t* positive = ite_of(f1, options);
    ite_vertex_t* negative = ite_of(f0, options);
    ite_vertex_t* v = ite3(ite_new_literal(x), positive, negative);
    record->ite = join_rest(fd, v, options);
    node_free(f1);
    node_free(f0);
    node_free(fd);
    return 0;
}

ite_vertex_t* ite_convert_match_to_ite(node_t* node, act_match_t* m) {
    switch (node_function(node)) {
    case FUNC_ZERO:
        return ite_0;
    case FUNC_ONE:
        return ite_1;
    case FUNC_BUF:
        return ite3(ite_new_literal(node_get_fanin(node, 0)), ite_1, ite_0);
    case FUNC_INV:
        return ite3(ite_new_literal(node_get_fanin(node, 0)), ite_0, ite_1);
    default:
        break;
    }
    // The block computes (S0 OR S1) ? (SB ? B1 : B0) : (SA ? A1 : A0). Each inner multiplexer is
    // simplified on its own, then the OR of the two selects, so that constant inputs leave no
    // needless vertices.
    ite_vertex_t* B = ite_for_muxnode(m->SB, m->B0, m->B1);
    ite_vertex_t* A = ite_for_muxnode(m->SA, m->A0, m->A1);
    node_function_t s0 = node_function(m->S0), s1 = node_function(m->S1);
    ite_vertex_t* select;
    if (s0 == FUNC_ONE || s1 == FUNC_ONE)
        select = ite_1;
    else if (s0 == FUNC_ZERO)
        select = ite_get_vertex(m->S1);
    else if (s1 == FUNC_ZERO)
        select = ite_get_vertex(m->S0);
    else
        select = ite3(ite_get_vertex(m->S0), ite_1, ite_get_vertex(m->S1));
    return ite3(select, B, A);
}

ite_vertex_t* ite_for_muxnode(node_t* sel, node_t* in0, node_t* in1) {
    // The temporary node serves only to find out what the multiplexer reduces to. With select x,
    // in0 = 0 and in1 = 1 it is a buffer of x, and with the inputs exchanged an inverter. In the
    // general case in1 is the then child although it is the last parameter.
    node_t* mux = act_mux_node(sel, in0, in1);
    ite_vertex_t* v;
    switch (node_function(mux)) {
    case FUNC_ONE:
        v = ite_1;
        break;
    case FUNC_ZERO:
        v = ite_0;
        break;
    case FUNC_BUF:
        v = ite3(ite_new_literal(node_get_fanin(mux, 0)), ite_1, ite_0);
        break;
    case FUNC_INV:
        v = ite3(ite_new_literal(node_get_fanin(mux, 0)), ite_0, ite_1);
        break;
    default:
        v = ite3(ite_get_vertex(sel), ite_get_vertex(in1), ite_get_vertex(in0));
    }
    node_free(mux);
    return v;
}

// literal_chain frees the order array made here. In a single cube a variable has one phase, so its
// check on phases holds.
ite_vertex_t* ite_new_ite_for_cubenode(node_t* node) {
    return literal_chain(node, single_cube_order(node), false,
                         "error in new_my_ite_and():phase is binate or unknown\n",
                         "error in new_my_and act, phase is binate or unknown\n");
}

ite_vertex_t* ite_new_ite_for_single_literal_cubes(node_t* node) {
    return literal_chain(node, OR_literal_order(node), true,
                         "error in new_my_ite_or():phase is binate or unknown\n",
                         "error in new_my_or act, phase is binate or unknown\n");
}

// Meant for a single cube, where each fanin is in one phase; a binate or unknown phase ends the
// process. The counts feed ite_find_mux_remaining.
int pld_find_pos_neg_litcount_in_cube(node_t* node, int* pos, int* neg) {
    *pos = *neg = 0;
    for (int i = 0; i < node_num_fanin(node); i++) {
        input_phase_t phase = node_input_phase(node, node_get_fanin(node, i));
        if (phase == PHASE_POS_UNATE) {
            (*pos)++;
        } else if (phase == PHASE_NEG_UNATE) {
            (*neg)++;
        } else {
            printf("pld_find_pos_neg_litcount_in_cube(): variable type binate?\n");
            fflush(stdout);
            exit(1);
        }
    }
    return 0;
}

ite_vertex_t* ite_create_ite_for_orthogonal_cubes(node_t* node) {
    /* each cube's chain, sorted by whether it leaves a multiplexer input free */
    array_t* cubes = pld_nodes_from_cubes(node);
    // For ab + cde the counts are 2 and 3 positive literals, for which ite_find_mux_remaining
    // gives 1 and 0, so ab goes to muxfree and cde to full. The interleaving then appends the OR
    // of both to full.
    array_t* muxfree = array_make(ite_vertex_t*, 0);
    array_t* full = array_make(ite_vertex_t*, 0);
    for (int i = 0; i < array_length(cubes); i++) {
        node_t* cube = array_item(node_t*, cubes, i);
        ite_vertex_t* chain = ite_new_ite_for_cubenode(cube);
        int pos, neg;
        pld_find_pos_neg_litcount_in_cube(cube, &pos, &neg);
        if (ite_find_mux_remaining(pos, neg, 0) == 1)
            array_store_last(ite_vertex_t*, muxfree, chain);
        else
            array_store_last(ite_vertex_t*, full, chain);
    }

    /* their OR, the last of the full list */
    ite_interleave_muxfree_and_full(muxfree, full, 0, 0);
    // The interleaving appends each join at the end and stops when one unread entry is left, which
    // is therefore the last. This needs a node with at least one cube.
    ite_vertex_t* root = array_item(ite_vertex_t*, full, array_length(full) - 1);
    for (int i = 0; i < array_length(cubes); i++)
        node_free(array_item(node_t*, cubes, i));
    array_free(cubes);
    array_free(muxfree);
    array_free(full);
    return root;
}

// Returns 1 when a cube with these literal counts leaves a multiplexer input free, else 0. With 3
// positive and 2 negative literals no case applies at first; two of each are taken off, and the
// remaining 1 and 0 with flag 1 give 1 % 2 = 1.
int ite_find_mux_remaining(int pos, int neg, int flag) {
    for (;;) {
        if (pos == 0 && neg == 0)
            return 0;
        if (flag == 0) {
            if (pos == 1 && neg == 0)
                return 0;
            // Two literals need a case of their own, as (2 - 3) % 2 is -1 in C++ and the caller
            // compares with 1. From 3 up the remainder is 0 or 1. The test for one positive
            // literal beside one negative below is there for the same reason.
            if (neg == 0)
                return pos == 2 ? 1 : (pos - 3) % 2;
            if (pos == 0)
                return neg % 3 == 1 ? 1 : 0;
            if (neg == 1)
                return pos == 1 ? 1 : (pos - 2) % 2;
            if (pos == 1)
                return neg % 3 == 1 ? 1 : 0;
            pos -= 2;
            neg -= 2;
            flag = 1;
        } else {
            if (neg == 0)
                return pos % 2;
            if (pos == 0)
                return neg % 3 == 1 ? 1 : 0;
            if (neg == 1)
                return (pos - 1) % 2;
            int next_pos = neg - 2;
            neg = pos - 1;
            pos = next_pos;
        }
    }
}

// F serves as a queue: entries before f are used up, and each join is appended at its end to be
// taken up again later. M is only read, from m on. The result is the last entry of F, not a return
// value.
void ite_interleave_muxfree_and_full(array_t* M, array_t* F, int m, int f) {
    auto item = [](array_t* list, int i) { return array_item(ite_vertex_t*, list, i); };
    auto append = [&](ite_vertex_t* v) { array_store_last(ite_vertex_t*, F, v); };

    /* each mux-free chain fills the free input beside the others */
    while (m < array_length(M)) {
        // With M = m0, m1 and F = f0, f1, f2, the first pass joins f0, f1 and m0 and appends r0;
        // the second joins f2, r0 and m1 and appends r1, the only unread entry. Since a pass
        // appends one join, left can be 0 only on the first pass.
        int left = array_length(F) - f;
        if (left == 0) {
            int remaining = array_length(M) - m;
            if (remaining == 1) {
                append(item(M, m++));
                break;
            }
            if (remaining == 2) {
                ite_vertex_t* X = item(M, m);
                ite_vertex_t* Y = item(M, m + 1);
                m += 2;
                // If both are inverted only X is made positive; Y stays inverted as the then
                // child, where its value is used as it stands.
                if (ite_is_inv(X)) {
                    make_positive(X);
                    append(ite3(X, Y, ite_1));
                } else if (ite_is_inv(Y)) {
                    make_positive(Y);
                    append(ite3(Y, X, ite_1));
                } else {
                    append(ite3(Y, ite_1, X));
                }
                break;
            }
            append(join_three(item(M, m), item(M, m + 1), item(M, m + 2)));
            m += 3;
            continue;
        }
        ite_vertex_t* L;
        if (left == 1) {
            L = item(F, f);
            f += 1;
        } else {
            L = ite3(item(F, f), ite_1, item(F, f + 1));
            f += 2;
        }
        ite_vertex_t* X = item(M, m++);
        // An inverted X = x' becomes the select, since (x, L, ite_1) is x' OR L; otherwise L
        // selects and X takes the else input.
        if (ite_is_inv(X)) {
            make_positive(X);
            append(ite3(X, L, ite_1));
        } else {
            append(ite3(L, ite_1, X));
        }
    }

    /* the remaining full chains joined */
    while (array_length(F) - f > 1) {
        // Taking up to four at a time keeps the OR tree shallow. Six chains become three, as four
        // are used and one is appended, and the next pass joins these three into one.
        int left = array_length(F) - f;
        ite_vertex_t* joined;
        if (left == 2) {
            joined = ite3(item(F, f), ite_1, item(F, f + 1));
            f += 2;
        } else if (left == 3) {
            joined = ite3(item(F, f + 2), ite_1, ite3(item(F, f), ite_1, item(F, f + 1)));
            f += 3;
        } else {
            joined = ite3(ite3(item(F, f + 2), ite_1, item(F, f + 3)), ite_1,
                          ite3(item(F, f), ite_1, item(F, f + 1)));
            f += 4;
        }
        append(joined);
    }
}

ite_vertex_t* ite_new_ite_for_unate_cover(node_t* node, act_map_options_t* options) {
    /* the literals of the cover, rows the cubes from the last */
    int cubes = node_num_cube(node), nin = node_num_fanin(node);
    // Rows are cubes and columns are fanins, with an entry where the fanin occurs in the cube. A
    // column cover is thus a set of literals such that each cube contains at least one of them.
    sm_matrix_t* R = sm_allocate();
    std::vector<int> phase(nin, -1);
    bool complemented = false;
    for (int c = cubes - 1, row = 0; c >= 0; c--, row++) {
        set_t cube = node_get_cube(node, c);
        for (int j = 0; j < nin; j++) {
            // The two bits are 1 for a complemented literal, 2 for a positive one and 3 for an
            // absent one. One phase per fanin is enough because the caller admits only nodes
            // without binate variables.
            unsigned int bits = pld_cube_literal(cube, j);
            if (bits == 0) {
                fputs("error in F construction \n", quorout);
                continue;
            }
            if (bits == 3)
                continue;
            sm_insert(R, row, j);
            phase[j] = bits == 2 ? 1 : 0;
            complemented = complemented || bits == 1;
        }
    }

    /* a minimum cover, complemented variables lighter */
    int n = R->ncols;
    std::vector<int> weights(nin > 0 ? nin : 1, 0);
    for (int j = 0; j < nin; j++)
        weights[j] = phase[j] == 0 ? n : n + 1;
    sm_row_t* cover = sm_minimum_cover(R, complemented ? weights.data() : nullptr, 0, 0);
    sm_free_space(R);
    if (!cover)
        return nullptr;

    /* each chosen literal over its untaken cubes, joined by OR */
    std::vector<bool> taken(cubes, false);
    ite_vertex_t* result = nullptr;
    // A cube goes to the first chosen literal it contains. For ab + ac + bd with cover a, b and a
    // first, a takes ab and ac, leaving b + c, and b takes only bd, leaving d; the result is a(b +
    // c) + bd.
    for (sm_element_t* e = cover->first_col; e; e = e->next_col) {
        int j = e->col_num;
        node_t* fanin = node_get_fanin(node, j);
        node_t* g = node_constant(0);
        for (int c = cubes - 1, row = 0; c >= 0; c--, row++) {
            set_t cube = node_get_cube(node, c);
            unsigned int bits = pld_cube_literal(cube, j);
            if (taken[row] || bits == 3 || bits == 0)
                continue;
            taken[row] = true;
            node_t* product = pld_make_node_from_cube(node, cube);
            node_t* sum = node_or(g, product);
            node_free(g);
            node_free(product);
            g = sum;
        }
        node_t* literal = node_literal(fanin, phase[j]);
        node_t* h = node_cofactor(g, literal);
        // Drops the fanins h no longer depends on. act_ite_new_make_ite compares the literal count
        // with the fanin count, and a leftover fanin would upset that test.
        node_minimum_base(h);
        node_free(literal);
        node_free(g);
        ite_vertex_t* rest = ite_of(h, options);
        node_free(h);
        ite_vertex_t* x = ite_new_literal(fanin);
        // Here phase 1 means positive, the reverse of the phase argument of ite_new_ite_and and
        // ite_new_ite_or, where 0 does.
        ite_vertex_t* t = phase[j] ? ite3(x, rest, ite_0) : ite3(x, ite_0, rest);
        result = result ? ite3(result, ite_1, t) : t;
    }
    sm_row_free(cover);
    return result;
}

// Phase 0 takes x positive, and 1 to 3 take it complemented. A null G starts a chain with the
// literal alone; otherwise x' AND G is (x, ite_0, G).
ite_vertex_t* ite_new_ite_and(ite_vertex_t* G, node_t* x, int phase) {
    if (phase > 3)
        return nullptr;
    ite_vertex_t* literal = ite_new_literal(x);
    if (!G)
        return phase == 0 ? ite3(literal, ite_1, ite_0) : ite3(literal, ite_0, ite_1);
    return phase == 0 ? ite3(literal, G, ite_0) : ite3(literal, ite_0, G);
}

// The first literal has the same form as in ite_new_ite_and; only the joining differs, with x' OR
// G as (x, G, ite_1).
ite_vertex_t* ite_new_ite_or(ite_vertex_t* G, node_t* x, int phase) {
    if (phase > 3)
        return nullptr;
    ite_vertex_t* literal = ite_new_literal(x);
    if (!G)
        return phase == 0 ? ite3(literal, ite_1, ite_0) : ite3(literal, ite_0, ite_1);
    return phase == 0 ? ite3(literal, ite_1, G) : ite3(literal, G, ite_1);
}
