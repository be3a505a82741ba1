// Boolean matching of a node's whole function onto the logic module: the
// match and cofactor records, the single-multiplexer test, the one-select,
// equal-cofactor and complete matching stages, and the network report.
#include <cstdio>
#include <vector>

#include "io/io.h"
#include "pld/act_internal.h"
#include "pld/ite_internal.h"
#include "simplify/simplify.h"
#include "util/util.h"

namespace {

// Two-level minimisation without don't cares.
void simplify_plain(node_t* node) {
    simplify_node(node, SIM_METHOD_SNOCOMP, SIM_DCTYPE_NONE, SIM_ACCEPT_FCT_LITS,
                  SIM_FILTER_DISJ_SUPPORT, nullptr);
}

// f with fanin x set to `phase`, simplified.
node_t* cofactor_by(node_t* f, node_t* x, int phase) {
    // The literal serves only as the cube to cofactor by and goes at once; the simplified cofactor
    // is a new node that the caller frees.
    node_t* literal = node_literal(x, phase);
    node_t* cofactor = node_cofactor(f, literal);
    node_free(literal);
    simplify_plain(cofactor);
    return cofactor;
}

// f with xi = phase_i and xj = phase_j, simplified.
node_t* cofactor_by_two(node_t* f, node_t* xi, int phase_i, node_t* xj, int phase_j) {
    // With f = ab + a'c, setting a = 0 leaves c, and setting c = 1 in that leaves the constant 1.
    // The halfway cofactor is released here.
    node_t* first = cofactor_by(f, xi, phase_i);
    node_t* both = cofactor_by(first, xj, phase_j);
    node_free(first);
    return both;
}

// h + g (the parts stay), simplified.
node_t* simplified_or(node_t* h, node_t* g) {
    node_t* sum = node_or(h, g);
    simplify_plain(sum);
    return sum;
}

// The result doubles as the value to hand to node_constant; -1 means that the node is not
// constant.
int constant_of(node_t* node) {
    node_function_t function = node_function(node);
    return function == FUNC_ZERO ? 0 : function == FUNC_ONE ? 1 : -1;
}

int is_constant(node_t* node) { return constant_of(node) >= 0; }

// Sets the three multiplexer inputs: constants for c0, c1 (-1: the literal
// of fanin d0, d1) and the literal of the select.
void set_mux(node_t** in0, node_t** in1, node_t** sel, int c0, node_t* d0, int c1, node_t* d1,
             node_t* select) {
    *in0 = c0 >= 0 ? node_constant(c0) : node_literal(d0, 1);
    *in1 = c1 >= 0 ? node_constant(c1) : node_literal(d1, 1);
    *sel = node_literal(select, 1);
}

// The two-fanin multiplexers: ORs and ANDs with at least one positive fanin.
int two_fanin_mux(node_t* f, node_t** in0, node_t** in1, node_t** sel) {
    node_t* x = node_get_fanin(f, 0);
    node_t* y = node_get_fanin(f, 1);
    int x_positive = node_input_phase(f, x) == PHASE_POS_UNATE;
    int y_positive = node_input_phase(f, y) == PHASE_POS_UNATE;
    // A data input can only be a constant or a positive literal, so a'b' and a' + b' have no form
    // here. XOR leaves here too, both its fanins being binate.
    if (!x_positive && !y_positive)
        return 0;
    // Two cubes over two fanins are read as an OR. For x + y' the select is y: y = 0 gives the
    // constant 1, y = 1 gives x.
    if (node_num_cube(f) == 2) {
        if (x_positive && y_positive)
            set_mux(in0, in1, sel, -1, y, 1, nullptr, x); // x ? 1 : y
        else if (x_positive)
            set_mux(in0, in1, sel, 1, nullptr, -1, x, y); // y ? x : 1
        else
            set_mux(in0, in1, sel, 1, nullptr, -1, y, x); // x ? y : 1
        return 1;
    }
    // One cube is an AND. For xy' the select is the negative fanin y, which forces 0 when it is 1;
    // the last branch is left with both fanins positive.
    if (x_positive && node_input_phase(f, y) == PHASE_NEG_UNATE)
        set_mux(in0, in1, sel, -1, x, 0, nullptr, y); // y ? 0 : x
    else if (!x_positive)
        set_mux(in0, in1, sel, -1, y, 0, nullptr, x); // x ? 0 : y
    else
        set_mux(in0, in1, sel, 0, nullptr, -1, y, x); // x ? y : 0
    return 1;
}

// s ? d1 : d0 as two cubes of two literals, s binate and d0, d1 positive.
int three_fanin_mux(node_t* f, node_t** in0, node_t** in1, node_t** sel) {
    if (node_num_cube(f) != 2)
        return 0;
    int select = -1;
    // Exactly one fanin may be binate, and it becomes the select; a second binate fanin or a
    // negative one ends the test.
    for (int i = 0; i < 3; i++) {
        input_phase_t phase = node_input_phase(f, node_get_fanin(f, i));
        if (phase == PHASE_BINATE && select < 0)
            select = i;
        else if (phase != PHASE_POS_UNATE)
            return 0;
    }
    if (select < 0)
        return 0;
    node_t* data[2] = {nullptr, nullptr};
    // Each cube must pair the select with one data fanin. In s'a + sb the cube s'a has select
    // literal 0, so a lands in data[0], and sb puts b in data[1]. A binate select occurs in both
    // phases, so with two cubes each holds it once and the index is 0 or 1.
    for (int c = 0; c < 2; c++) {
        set_t cube = node_get_cube(f, c);
        int literals = 0, data_input = -1;
        for (int i = 0; i < 3; i++) {
            if (node_get_literal(cube, i) == 2)
                continue;
            literals++;
            if (i != select)
                data_input = i;
        }
        if (literals != 2 || data_input < 0)
            return 0;
        data[node_get_literal(cube, select)] = node_get_fanin(f, data_input);
    }
    if (!data[0] || !data[1])
        return 0;
    set_mux(in0, in1, sel, -1, data[0], -1, data[1], node_get_fanin(f, select));
    return 1;
}

// The match of the two multiplexers (copies of the B side) and the selects.
act_match_t* match_of(node_t* a0, node_t* a1, node_t* sa, node_t* b0, node_t* b1, node_t* sb,
                      node_t* s0, node_t* s1) {
    // The B side still belongs to a cofactor record that is freed with its table, while the match
    // outlives the table; hence the copies. The A side and the selects pass to the match as they
    // are.
    return act_alloc_match(a0, a1, sa, node_dup(b0), node_dup(b1), node_dup(sb), s0, s1);
}

// The cofactor records of the fanins whose positive cofactor has fewer
// than 4 fanins, keyed by the fanin.
st_table_t* cofactor_records(node_t* node) {
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    for (int i = 0; i < node_num_fanin(node); i++) {
        node_t* x = node_get_fanin(node, i);
        node_t* positive = cofactor_by(node, x, 1);
        // A multiplexer has at most three fanins, and where x is 1 the B side has to equal this
        // cofactor. A fanin without a record is passed over by all the matching stages.
        if (node_num_fanin(positive) >= 4) {
            node_free(positive);
            continue;
        }
        act_bool_cofc_t* record = ALLOC(act_bool_cofc_t, 1);
        *record = act_bool_cofc_t{positive, nullptr, 0, nullptr, nullptr, nullptr, node, x};
        // The three B nodes are set only when the test succeeds; otherwise they stay null and
        // freeing the record skips them. The negative cofactor is left null until a stage asks for
        // it.
        record->is_mux = act_is_mux_function(positive, &record->b0, &record->b1, &record->sb);
        st_insert(table, (char*)x, (char*)record);
    }
    return table;
}

act_bool_cofc_t* record_of(st_table_t* table, node_t* x) {
    char* record = nullptr;
    return st_lookup(table, (char*)x, &record) ? (act_bool_cofc_t*)record : nullptr;
}

// Step: one select, S1 = 0.
act_match_t* one_select_match(node_t* node, st_table_t* table) {
    // With S1 = 0 the fanin x alone chooses: the A side gives f at x = 0, the B side f at x = 1.
    // For f = xa + x'bc the B side is a ? 1 : 0 and the A side is a multiplexer for bc.
    for (int i = 0; i < node_num_fanin(node); i++) {
        act_bool_cofc_t* record = record_of(table, node_get_fanin(node, i));
        if (!record || !record->is_mux)
            continue;
        // Computed only now, so that fanins whose positive cofactor is no multiplexer never cost a
        // second cofactor.
        act_bool_set_cof_neg(record);
        node_t *a0, *a1, *sa;
        if (!act_is_mux_function(record->neg, &a0, &a1, &sa))
            continue;
        if (ACT_ITE_DEBUG)
            printf("found a match\n");
        return match_of(a0, a1, sa, record->b0, record->b1, record->sb,
                        node_literal(record->x, 1), node_constant(0));
    }
    return nullptr;
}

// Step: two selects whose positive cofactors are equal.
act_match_t* equal_cofactor_match(node_t* node, st_table_t* table) {
    int n = node_num_fanin(node);
    for (int i = 0; i < n; i++) {
        // Equal positive cofactors contain neither xi nor xj, so one B side serves wherever either
        // select is 1. For f = (a + b)c + a'b'd both cofactors are c, and the A side is d, the
        // value at a = b = 0. Only ri needs the multiplexer test, since rj has the same function.
        act_bool_cofc_t* ri = record_of(table, node_get_fanin(node, i));
        if (!ri || !ri->is_mux)
            continue;
        for (int j = i + 1; j < n; j++) {
            act_bool_cofc_t* rj = record_of(table, node_get_fanin(node, j));
            if (!rj || !my_node_equal(ri->pos, rj->pos))
                continue;
            node_t* f00 = cofactor_by_two(node, ri->x, 0, rj->x, 0);
            node_t *a0, *a1, *sa;
            int found = act_is_mux_function(f00, &a0, &a1, &sa);
            node_free(f00);
            if (found)
                return match_of(a0, a1, sa, ri->b0, ri->b1, ri->sb, node_literal(ri->x, 1),
                                node_literal(rj->x, 1));
        }
    }
    return nullptr;
}

// Step: two selects, the B side found among the completions of H.
act_match_t* complete_match(node_t* node, st_table_t* table) {
    int n = node_num_fanin(node);
    for (int i = 0; i < n; i++) {
        act_bool_cofc_t* ri = record_of(table, node_get_fanin(node, i));
        if (!ri)
            continue;
        for (int j = i + 1; j < n; j++) {
            // Only the presence of this record and its fanin are used: it shows that f with xj = 1
            // has few enough fanins for a B side. The record of xi need not be a multiplexer
            // either, as H has freedom that the cofactor alone lacks.
            act_bool_cofc_t* rj = record_of(table, node_get_fanin(node, j));
            if (!rj)
                continue;
            node_t* xi = ri->x;
            node_t* xj = rj->x;

            /* the A side: f with xi = xj = 0 */
            node_t* f00 = cofactor_by_two(node, xi, 0, xj, 0);
            // The A side does not depend on how H is completed, so testing it first spares the
            // work on H for a hopeless pair.
            node_t *a0, *a1, *sa;
            int found = act_is_mux_function(f00, &a0, &a1, &sa);
            node_free(f00);
            if (!found)
                continue;

            /* H = xi f|xi=1 + xi' xj f01, wanted wherever xi + xj = 1 */
            node_t* f01 = cofactor_by_two(node, xi, 0, xj, 1);
            node_t* f10 = cofactor_by_two(node, xi, 1, xj, 0);
            node_t* xi_pos = node_literal(xi, 1);
            node_t* xi_neg = node_literal(xi, 0);
            node_t* xj_pos = node_literal(xj, 1);
            node_t* xj_neg = node_literal(xj, 0);
            // The two products are disjoint: the first covers xi = 1, the second xi = 0 with xj =
            // 1. H is thus f itself wherever a select is 1, and 0 where both are 0, the region
            // act_find_H may fill freely.
            node_t* upper = node_and(xi_pos, ri->pos);
            node_t* selects = node_and(xi_neg, xj_pos);
            node_t* lower = node_and(selects, f01);
            node_t* H = node_or(upper, lower);
            simplify_plain(H);
            // The negative literals are kept, because act_find_H builds the free region from them.
            node_free_list(upper, selects, lower, xi_pos, xj_pos);

            node_t *b0, *b1, *sb;
            found = act_find_H(node, H, xi_neg, xj_neg, i, j, f01, f10, &b0, &b1, &sb);
            node_free_list(H, f01, f10, xi_neg, xj_neg);
            if (found)
                return act_alloc_match(a0, a1, sa, b0, b1, sb, node_literal(xi, 1),
                                       node_literal(xj, 1));
            // The A side was built for this pair only; without a B side no match takes it over, so
            // it is released before the next pair.
            node_free_list(a0, a1, sa, nullptr, nullptr);
        }
    }
    return nullptr;
}

} // namespace

/* records */

act_match_t* act_alloc_match(node_t* A0, node_t* A1, node_t* SA, node_t* B0, node_t* B1,
                             node_t* SB, node_t* S0, node_t* S1) {
    // The match takes over the eight nodes and act_free_match frees each of them, so no node may
    // stand in two fields or be freed elsewhere.
    act_match_t* match = ALLOC(act_match_t, 1);
    *match = act_match_t{A0, A1, SA, B0, B1, SB, S0, S1};
    return match;
}

void act_free_match(act_match_t* match) {
    if (!match)
        return;
    node_free_list(match->A0, match->A1, match->SA, match->B0, match->B1);
    node_free_list(match->SB, match->S0, match->S1, nullptr, nullptr);
    FREE(match);
}

void act_print_match_field(node_t* node, const char* label) {
    printf("%s = ", label);
    node_print_rhs(stdout, node);
    printf("\n");
}

void act_print_match(act_match_t* match) {
    act_print_match_field(match->A0, "A0");
    act_print_match_field(match->A1, "A1");
    act_print_match_field(match->SA, "SA");
    act_print_match_field(match->B0, "B0");
    act_print_match_field(match->B1, "B1");
    act_print_match_field(match->SB, "SB");
    act_print_match_field(match->S0, "S0");
    act_print_match_field(match->S1, "S1");
}

// Fills in the negative cofactor once; later calls keep the stored node, which is released with
// the record.
void act_bool_set_cof_neg(act_bool_cofc_t* record) {
    if (!record->neg)
        record->neg = cofactor_by(record->node, record->x, 0);
}

// Frees the cofactors and the B side but not the node and its fanin x, which the record only
// borrows from the network.
void act_bool_free_cofc(act_bool_cofc_t* record) {
    node_free_list(record->pos, record->neg, record->b0, record->b1, record->sb);
    FREE(record);
}

void act_bool_free_table(st_table_t* table) {
    // Only the records are freed; the keys are fanins of the node and stay. The entries point to
    // freed records until the table goes, so nothing may look them up in between.
    st_foreach(
        table,
        [](char*, char* record, char*) {
            act_bool_free_cofc((act_bool_cofc_t*)record);
            return 0;
        },
        nullptr);
    st_free_table(table);
}

// Null arguments are skipped, which lets callers pad short lists and pass fields never filled. A
// node given twice would be freed twice.
void node_free_list(node_t* a, node_t* b, node_t* c, node_t* d, node_t* e) {
    for (node_t* node : {a, b, c, d, e})
        if (node)
            node_free(node);
}

/* multiplexer tests */

int act_is_mux_function(node_t* f, node_t** in0, node_t** in1, node_t** sel) {
    // f must be simplified beforehand, since the tests go by cube count and input phases: ab +
    // ab', left unreduced, would be taken for the OR a + b'. The outputs are written only when the
    // result is 1, and the caller then owns three new nodes.
    int fanins = node_num_fanin(f);
    if (fanins > 3 || node_num_cube(f) > 2)
        return 0;
    switch (fanins) {
    case 0: {
        int value = constant_of(f);
        if (value < 0)
            return 0;
        *in0 = node_constant(value);
        *in1 = node_constant(value);
        *sel = node_constant(value);
        return 1;
    }
    // The fanin becomes the select between two constants: x ? 1 : 0 for a buffer, x ? 0 : 1 for an
    // inverter. This is why a lone negative fanin is accepted.
    case 1: {
        node_function_t function = node_function(f);
        if (function != FUNC_BUF && function != FUNC_INV)
            return 0;
        int buffer = function == FUNC_BUF;
        set_mux(in0, in1, sel, buffer ? 0 : 1, nullptr, buffer ? 1 : 0, nullptr,
                node_get_fanin(f, 0));
        return 1;
    }
    case 2:
        return two_fanin_mux(f, in0, in1, sel);
    default:
        return three_fanin_mux(f, in0, in1, sel);
    }
}

// Gives s ? b : a through three new literals, which the caller owns.
void act_map_mux(node_t** in0, node_t** in1, node_t** sel, node_t* a, node_t* b, node_t* s) {
    *in0 = node_literal(a, 1);
    *in1 = node_literal(b, 1);
    *sel = node_literal(s, 1);
}

// Accepts a single product of two fanins unless both are negative: ab and ab' pass, a'b' and a + b
// do not.
int act_is_two_input_H(node_t* node) {
    if (node_num_fanin(node) != 2 || node_num_cube(node) != 1)
        return 0;
    return !(node_input_phase(node, node_get_fanin(node, 0)) == PHASE_NEG_UNATE &&
             node_input_phase(node, node_get_fanin(node, 1)) == PHASE_NEG_UNATE);
}

// Tests g = p + qrs. The four arguments stay with the caller, the intermediate products and g are
// freed, and the outputs are set only on success.
int act_find_g_and_match(node_t* p, node_t* q, node_t* r, node_t* s, node_t** in0, node_t** in1,
                         node_t** sel) {
    node_t* qr = node_and(q, r);
    node_t* qrs = node_and(qr, s);
    node_t* g = simplified_or(p, qrs);
    int found = act_is_mux_function(g, in0, in1, sel);
    node_free_list(qr, qrs, g, nullptr, nullptr);
    return found;
}

int act_find_H(node_t* f, node_t* H, node_t* xi_neg, node_t* xj_neg, int i, int j, node_t* f01,
               node_t* f10, node_t** b0, node_t** b1, node_t** sb) {
    /* the candidates in order: H, then H with parts of the free region */
    node_t* dc = node_and(xi_neg, xj_neg);
    // The null entry stands for H alone. The whole region goes in as a copy, because every
    // non-null entry is freed in the loop below and dc is freed on its own.
    std::vector<node_t*> extras = {nullptr, node_dup(dc)};
    for (int k = 0; k < node_num_fanin(f); k++) {
        // Literals of the selects add nothing: within xi'xj' a negative one leaves the whole
        // region, already listed, and a positive one leaves 0.
        if (k == i || k == j)
            continue;
        for (int phase : {1, 0}) {
            node_t* literal = node_literal(node_get_fanin(f, k), phase);
            extras.push_back(node_and(literal, dc));
            node_free(literal);
        }
    }
    for (node_t* cofactor : {f01, f10})
        if (act_is_two_input_H(cofactor))
            extras.push_back(node_and(cofactor, dc));
    node_free(dc);

    /* the first that simplifies to a multiplexer */
    int found = 0;
    // Take f = a + bc with selects a and b. H = a + bc is no multiplexer, nor is a + b' + c with
    // the whole region added; adding ca'b' gives a + c, which is one. Once a candidate fits, the
    // loop runs on only to free the remaining parts.
    for (node_t* extra : extras) {
        if (!found) {
            node_t* candidate = extra ? simplified_or(H, extra) : node_dup(H);
            if (!extra)
                simplify_plain(candidate);
            found = act_is_mux_function(candidate, b0, b1, sb);
            node_free(candidate);
        }
        if (extra)
            node_free(extra);
    }
    return found;
}

/* matching */

act_match_t* act_is_act_function(node_t* node, int partial_matching, int or_used) {
    /* inputs and outputs; constants */
    node_type_t type = node_type(node);
    if (type == NODE_PI || type == NODE_PO)
        return nullptr;
    int value = constant_of(node);
    if (value >= 0) {
        // Every input carries the same value, so the selects do not matter. Eight separate nodes
        // are needed because act_free_match frees each field.
        node_t* inputs[8];
        for (node_t*& input : inputs)
            input = node_constant(value);
        return act_alloc_match(inputs[0], inputs[1], inputs[2], inputs[3], inputs[4], inputs[5],
                               inputs[6], inputs[7]);
    }
    // Each fanin needs an input of its own: two multiplexers take 3 + 3 and the selects 2, which
    // makes 8. Without the OR, S1 is tied to 0 and 7 remain.
    if (node_num_fanin(node) > (or_used ? 8 : 7))
        return nullptr;

    /* the stages in order, as far as the flags allow */
    st_table_t* table = cofactor_records(node);
    // A later stage runs only when the earlier ones found nothing. Both two-select stages need the
    // OR, and partial matching leaves out the costly search over completions of H.
    act_match_t* match = one_select_match(node, table);
    if (!match && or_used)
        match = equal_cofactor_match(node, table);
    if (!match && or_used && !partial_matching)
        match = complete_match(node, table);
    // The match shares no node with the table, so the table can go whether or not a match was
    // found.
    act_bool_free_table(table);
    return match;
}

// Only reports: each match is counted, printed if asked, and freed, and the nodes of the network
// are left as they were.
void act_bool_map_network(network_t* network, int partial_matching, int or_used, int print) {
    int matches = 0, or_matches = 0;
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;
        act_match_t* match = act_is_act_function(node, partial_matching, or_used);
        if (!match) {
            if (print)
                printf("no match found for node %s\n", io_name(node, 0));
            continue;
        }
        if (print) {
            printf("match found for node %s\n", io_name(node, 0));
            act_print_match(match);
        }
        matches++;
        // Matches with one select have S1 = 0, and constant nodes have constant selects, so only
        // matches from the two-select stages count as using the OR.
        if (!is_constant(match->S0) && !is_constant(match->S1))
            or_matches++;
        act_free_match(match);
    }
    array_free(order);
    // The totals are printed even when the report for each node is off.
    printf("out of %d matches, %d use OR gate\n", matches, or_matches);
}
