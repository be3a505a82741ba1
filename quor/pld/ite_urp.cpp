// The ITE of a node built from its cover by the unate recursive paradigm:
// a literal common to every cube is factored out, binate covers are split
// on the most binate column, and unate covers become an OR of literal-times-
// rest terms chosen by a minimum column cover.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mincov/mincov.h"
#include "pld/ite_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// A constant vertex of the current construction.
ite_vertex_t* constant_vertex(int value) {
    // Keyed by the value itself cast to a pointer. A missing table or entry is a construction
    // fault, so urp_F and the routines under it may run only while ite_end_table holds both
    // constants.
    char* vertex = nullptr;
    if (!ite_end_table || !st_lookup(ite_end_table, (char*)(intptr_t)value, &vertex))
        act_construction_fault("error in st_table\n");
    return (ite_vertex_t*)vertex;
}

// The fanin of a column: the node of its name in the network.
node_t* column_fanin(sm_matrix_t* F, int column, network_t* network) {
    // Columns and nodes are tied together by name alone, so the column names must be those of
    // nodes in this network.
    return network_find_node(network, act_column_name(F, column));
}

// The literal vertex of a column.
ite_vertex_t* column_literal(sm_matrix_t* F, int column, node_t* node) {
    return ite_literal(column, act_column_name(F, column),
                       column_fanin(F, column, node_network(node)));
}

/* column counts */

struct column_count_t {
    int column, pos, neg;
};

std::vector<column_count_t> count_columns(sm_matrix_t* F) {
    std::vector<column_count_t> counts;
    // A column whose elements are all absent still gets an entry, with both counts zero. It then
    // counts neither as binate nor as common to every cube.
    for (sm_col_t* col = F->first_col; col; col = col->next_col) {
        column_count_t count{col->col_num, 0, 0};
        for (sm_element_t* e = col->first_row; e; e = e->next_row) {
            int code = act_code_of(e);
            if (code == ACT_CODE_POS)
                count.pos++;
            else if (code == ACT_CODE_NEG)
                count.neg++;
            else if (code != ACT_CODE_ABSENT)
                fputs("Err in sm->user_word\n", quorout);
        }
        counts.push_back(count);
    }
    return counts;
}

// The most binate column: the most literals, then the smallest difference
// of the phases, then the first.
int most_binate_column(const std::vector<column_count_t>& counts) {
    // The result stays -1 when no column has both phases, which is how urp_F recognises a unate
    // cover.
    int best = -1, best_total = 0, best_difference = 0;
    for (const column_count_t& c : counts) {
        if (c.pos == 0 || c.neg == 0)
            continue;
        int total = c.pos + c.neg, difference = abs(c.pos - c.neg);
        // With counts (3,1) and (2,2) the totals tie at 4 and the differences are 2 and 0, so the
        // second column wins; a (3,2) column beats both with its total of 5. The strict
        // comparisons keep the first column on a full tie.
        if (best < 0 || total > best_total ||
            (total == best_total && difference < best_difference)) {
            best = c.column;
            best_total = total;
            best_difference = difference;
        }
    }
    return best;
}

// The literal every cube holds, factored out.
ite_vertex_t* factor_common(sm_matrix_t* F, int column, node_t* node) {
    if (ACT_ITE_DEBUG >= 3)
        fprintf(quorout, "The most binate col is %d\n", column);
    // 2 is neither phase, so a first row without an element in this column ends in the fault
    // below. One row is enough to learn the phase, because the caller has checked that every cube
    // holds the same literal.
    int d = 2;
    for (sm_element_t* e = F->first_row->first_col; e; e = e->next_col)
        if (e->col_num == column)
            d = act_code_of(e);
    if (d > 1)
        act_construction_fault("ERROR in Common Variable\n");
    // F is changed in place: the literal is blanked but the column stays, so its name can still be
    // looked up. With both counts now zero, the recursion on the same matrix cannot pick this
    // column again.
    for (sm_element_t* e = F->cols[column]->first_row; e; e = e->next_row)
        act_set_code(e, ACT_CODE_ABSENT);
    if (ACT_ITE_DEBUG >= 3)
        my_sm_print(F);
    ite_vertex_t* x = column_literal(F, column, node);
    ite_vertex_t* rest = urp_F(F, node);
    ite_vertex_t* zero = constant_vertex(ITE_ZERO);
    // For a positive literal the function is 0 when x is 0, so rest goes on the then side; for a
    // complemented one the two sides swap.
    return d == ACT_CODE_POS ? my_shannon_ite(x, rest, zero) : my_shannon_ite(x, zero, rest);
}

// The row's complemented literals (one or two) when it holds no other.
int complemented_only(sm_row_t* row, int* c1, int* c2) {
    // The cube a'b' returns 2 with c1 = a and c2 = b; a'b returns 0, and so does a row with no
    // literal. The outputs may already be written when 0 is returned, so they count only up to the
    // returned number.
    int count = 0;
    for (sm_element_t* e = row->first_col; e; e = e->next_col) {
        int code = act_code_of(e);
        if (code == ACT_CODE_POS)
            return 0;
        if (code == ACT_CODE_NEG) {
            if (++count > 2)
                return 0;
            *(count == 1 ? c1 : c2) = e->col_num;
        } else if (code != ACT_CODE_ABSENT) {
            fputs("error in row\n", quorout);
        }
    }
    return count;
}

// Shannon expansion on a binate column, the cubes without it joined by OR.
ite_vertex_t* split(sm_matrix_t* F, int column, node_t* node) {
    if (ACT_ITE_DEBUG >= 3)
        fprintf(quorout, "The most binate col is %d\n", column);
    // The result is h OR (x ? e : g), where h comes from the cubes without the column, e from
    // those with the positive literal and g from those with the complemented one.
    sm_matrix_t *Fdc, *F1, *F0;
    ite_split_F(F, column, &Fdc, &F1, &F0);
    if (ACT_ITE_DEBUG >= 3) {
        fprintf(quorout, "factored wrt %d'\n", column);
        my_sm_print(Fdc);
    }

    /* one cube of one or two complemented literals: its complement */
    int special = 0;
    if (Fdc->nrows == 1) {
        int c1 = -1, c2 = -1;
        int count = complemented_only(Fdc->first_row, &c1, &c2);
        if (count > 0) {
            // For a'b' the matrix becomes a + b, so h is built from positive literals only and the
            // cube holds exactly when h is 0. The flag makes the join below swap the branches of h
            // to match.
            sm_matrix_t* complement = act_sm_complement_special_case(Fdc, count, c1, c2);
            // The original is freed before the pointer is replaced, so the single release at the
            // end covers whichever matrix Fdc then names.
            sm_free_space(Fdc);
            Fdc = complement;
            special = 1;
        }
    }

    /* the three parts */
    ite_vertex_t* h = urp_F(Fdc, node);
    if (ACT_ITE_DEBUG >= 3) {
        fprintf(quorout, "factored wrt %d \n", column);
        my_sm_print(F1);
    }
    ite_vertex_t* e = urp_F(F1, node);
    if (ACT_ITE_DEBUG >= 3) {
        fprintf(quorout, "factored wrt %d'\n", column);
        my_sm_print(F0);
    }
    ite_vertex_t* g = urp_F(F0, node);
    ite_vertex_t* v = my_shannon_ite(column_literal(F, column, node), e, g);
    // With no cube in Fdc, h is the constant 0 and the OR is skipped. Otherwise h = 1 gives 1 and
    // h = 0 gives v; in the special case h is the complement, so h = 1 gives v and h = 0 gives 1.
    if (Fdc->nrows > 0) {
        ite_vertex_t* one = constant_vertex(ITE_ONE);
        v = special ? my_shannon_ite(h, v, one) : my_shannon_ite(h, one, v);
    }
    sm_free_space(Fdc);
    sm_free_space(F1);
    sm_free_space(F0);
    return v;
}

// Order of ITEs by size, smallest first (the sort of the OR terms).
int compare_ites(const void* a, const void* b) {
    const ite_vertex_t* va = *(ite_vertex_t* const*)a;
    const ite_vertex_t* vb = *(ite_vertex_t* const*)b;
    // A zero size is only reported; the comparison still goes on with it.
    if (va->size == 0 || vb->size == 0)
        fputs("Hey u DOLT ite of size \n", quorout);
    return va->size - vb->size;
}

// Redirects every constant-0 child in the DAG under `v` into `next`, each
// vertex once, never entering `next`.
void redirect_zero_children(ite_vertex_t* v, ite_vertex_t* next, st_table_t* seen) {
    char* found;
    // Stopping at `next` keeps its own zeros intact, since they stand for the remaining terms of
    // the OR. The table keeps shared vertices from being walked again.
    if (v == next || v->value != ITE_VERTEX || st_lookup(seen, (char*)v, &found))
        return;
    st_insert(seen, (char*)v, nullptr);
    // The child pointer is redirected and the zero vertex left alone, because that one vertex is
    // shared by the whole construction.
    for (ite_vertex_t** child : {&v->if_child, &v->then_child, &v->else_child}) {
        if ((*child)->value == ITE_ZERO)
            *child = next;
        else
            redirect_zero_children(*child, next, seen);
    }
}

} // namespace

// Builds the ITE from the node's cover and leaves it in the node's record, which must already
// exist. The return value is 0 on every path and carries no result.
int make_ite(node_t* node) {
    ite_cost_t* record = ite_record_of(node);

    /* constants: one vertex */
    node_function_t function = node_function(node);
    // A constant node gets its own fresh vertex and returns before the shared constants are
    // opened.
    if (function == FUNC_ZERO || function == FUNC_ONE) {
        record->ite = ite_new_constant(function == FUNC_ZERO ? ITE_ZERO : ITE_ONE);
        return 0;
    }

    /* the constants of this construction */
    ite_vertex_t *zero, *one;
    // This has to come before urp_F, whose recursion bottoms out in constant_vertex.
    ite_open_constants(&zero, &one);

    /* the cover, split recursively */
    sm_matrix_t* F = act_cover_matrix(node, 0);
    if (ACT_ITE_DEBUG >= 3)
        my_sm_print(F);
    // The recursion may blank literals in F, so after this call the matrix no longer has to
    // describe the node's cover.
    ite_vertex_t* root = urp_F(F, node);
    record->ite = root;
    ite_close_constants(root, zero, one);
    if (ACT_ITE_DEBUG >= 3)
        ite_print_dag(root);
    sm_free_space(F);
    return 0;
}

// Returns the ITE of the cover F, with node used to reach the network for names. For ab + ab'c, b
// is binate but a is in both cubes, so a is factored out first; the remaining b + b'c is then
// split on b. F may be altered by the call and stays the caller's to free.
ite_vertex_t* urp_F(sm_matrix_t* F, node_t* node) {
    /* no cube: the constant 0 */
    if (F->nrows == 0)
        return constant_vertex(ITE_ZERO);

    /* a unate cover */
    std::vector<column_count_t> counts = count_columns(F);
    int binate = most_binate_column(counts);
    // Unate covers leave here even when some literal is common to all cubes; factoring below
    // applies to binate covers only.
    if (binate < 0) {
        if (ACT_ITE_DEBUG >= 3)
            fprintf(quorout, "The most binate col is %d\n", -1);
        return unate_ite(F, node);
    }

    /* a literal in every cube is factored out first */
    for (const column_count_t& c : counts)
        if (c.pos == F->nrows || c.neg == F->nrows)
            return factor_common(F, c.column, node);
    return split(F, binate, node);
}

// Deals the rows of F out by their entry in col: for column a, the cover ab + a'c + d sends ab to
// F1, a'c to F0 and d to Fdc. F keeps its rows, and the caller must free all three new matrices,
// empty ones included.
void ite_split_F(sm_matrix_t* F, int col, sm_matrix_t** Fdc, sm_matrix_t** F1, sm_matrix_t** F0) {
    *Fdc = sm_allocate();
    *F1 = sm_allocate();
    *F0 = sm_allocate();
    for (sm_row_t* row = F->first_row; row; row = row->next_row) {
        // A row without any element in the column is treated like one whose element is marked
        // absent.
        int code = ACT_CODE_ABSENT;
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            if (e->col_num == col)
                code = act_code_of(e);
        // A row with an unknown code is reported and goes into none of the three matrices.
        switch (code) {
        case ACT_CODE_POS:
            my_sm_copy_row(row, *F1, col, F);
            break;
        case ACT_CODE_NEG:
            my_sm_copy_row(row, *F0, col, F);
            break;
        case ACT_CODE_ABSENT:
            my_sm_copy_row(row, *Fdc, col, F);
            break;
        default:
            fputs("error in duplicating row\n", quorout);
        }
    }
}

// By De Morgan the complement of a'b' is a + b: one row per literal, each holding that variable
// positively. count must be 1 or 2, and c2 is read only when it is 2. The caller frees the result.
sm_matrix_t* act_sm_complement_special_case(sm_matrix_t* F, int count, int c1, int c2) {
    sm_matrix_t* M = sm_allocate();
    for (int row = 0; row < count; row++) {
        int column = row == 0 ? c1 : c2;
        for (sm_col_t* col = F->first_col; col; col = col->next_col) {
            // Every column of F gets an element in every row, absent ones included, so the new
            // matrix has the same columns as F. The column exists in M only after this insertion,
            // which is why its user_word is set afterwards.
            sm_element_t* e = sm_insert(M, row, col->col_num);
            act_set_code(e, col->col_num == column ? ACT_CODE_POS : ACT_CODE_ABSENT);
            M->cols[col->col_num]->user_word = col->user_word;
        }
    }
    return M;
}

// Expects at least one cube and a single phase per column. The simple shapes are answered
// directly; otherwise a smallest set of literals touching every cube is chosen, the cubes are
// grouped under those literals, and each group is built by recursion. If a and b are chosen for ab
// + ac + bc, a takes ab and ac, b takes bc, and the result is a(b + c) + b(c).
ite_vertex_t* unate_ite(sm_matrix_t* F, node_t* node) {
    /* a cube without literals: the constant 1; one cube: its chain */
    for (sm_row_t* row = F->first_row; row; row = row->next_row)
        if (act_literal_count(row) == 0)
            return constant_vertex(ITE_ONE);
    if (F->nrows == 1)
        return ite_for_cube_F(F, node);
    network_t* network = node_network(node);
    // A null chain means the cover does not have that shape, and the general method goes on.
    ite_vertex_t* chain = ite_check_for_single_literal_cubes(F, network);
    if (chain)
        return chain;

    /* the covering matrix over the columns with literals */
    sm_matrix_t* R = sm_allocate();
    std::vector<int> f_column, phase;
    bool complemented = false;
    for (sm_col_t* col = F->first_col; col; col = col->next_col) {
        int k = -1;
        for (sm_element_t* e = col->first_row; e; e = e->next_row) {
            if (act_code_of(e) == ACT_CODE_ABSENT)
                continue;
            // The first literal met gives the phase for the whole column, which is right only
            // because the cover is unate.
            if (k < 0) {
                k = (int)f_column.size();
                f_column.push_back(col->col_num);
                phase.push_back(act_code_of(e));
                complemented = complemented || act_code_of(e) == ACT_CODE_NEG;
            }
            sm_insert(R, e->row_num, k);
        }
    }

    /* a minimum cover, complemented variables weighted lighter */
    int n = (int)f_column.size();
    // Weights n and n + 1 put the number of columns first and let complemented ones break ties.
    // With n = 3, two positive columns cost 8 and three complemented ones 9, so the pair wins; a
    // pair with one complemented column costs 7 and is better still.
    std::vector<int> weights(n);
    for (int k = 0; k < n; k++)
        weights[k] = phase[k] == ACT_CODE_NEG ? n : n + 1;
    sm_row_t* cover = sm_minimum_cover(R, complemented ? weights.data() : nullptr, 0, 0);
    sm_free_space(R);
    // The cover is translated back to F's column numbers, with the phase as each element's code.
    // f_column rises with k, so solution, order, subs and ites all run in the same order, and
    // my_or_ite_F relies on this to pair them by index.
    sm_row_t* solution = sm_row_alloc();
    for (sm_element_t* e = cover->first_col; e; e = e->next_col)
        act_set_code(sm_row_insert(solution, f_column[e->col_num]), phase[e->col_num]);
    std::vector<int> order;
    for (sm_element_t* e = cover->first_col; e; e = e->next_col)
        order.push_back(f_column[e->col_num]);
    sm_row_free(cover);

    /* each cube goes to the first chosen variable whose literal it holds */
    for (sm_row_t* row = F->first_row; row; row = row->next_row)
        row->user_word = nullptr;
    array_t* subs = array_make(sm_matrix_t*, 0);
    for (int column : order) {
        sm_matrix_t* G = sm_allocate();
        for (sm_element_t* e = F->cols[column]->first_row; e; e = e->next_row) {
            sm_row_t* row = F->rows[e->row_num];
            // user_word marks a cube as taken, so a cube holding several chosen literals lands
            // only in the group of the first one. The marks are cleared above because earlier ones
            // would hide cubes.
            if (row->user_word || act_code_of(e) == ACT_CODE_ABSENT)
                continue;
            my_sm_copy_row(row, G, column, F);
            row->user_word = (void*)1;
            if (ACT_ITE_DEBUG >= 3)
                my_sm_print(G);
        }
        array_store_last(sm_matrix_t*, subs, G);
    }

    /* the ITE of each group, joined by OR */
    array_t* ites = array_make(ite_vertex_t*, 0);
    // A group taken from a unate cover is itself unate, so the recursion skips urp_F and its
    // search for a binate column.
    for (int i = 0; i < array_length(subs); i++)
        array_store_last(ite_vertex_t*, ites, unate_ite(array_item(sm_matrix_t*, subs, i), node));
    if (array_length(ites) != solution->length)
        act_construction_fault("error array length (of ites) and minucov solution do not match \n");
    ite_vertex_t* root = my_or_ite_F(ites, solution, subs, network);
    // The groups can go only after the join, which reads the names of the chosen columns from
    // them.
    for (int i = 0; i < array_length(subs); i++)
        sm_free_space(array_item(sm_matrix_t*, subs, i));
    array_free(subs);
    array_free(ites);
    sm_row_free(solution);
    return root;
}

// Builds the AND chain of a single cube. The cube needs at least one literal, since otherwise the
// chain stays null; unate_ite ensures this by returning the constant 1 for blank cubes beforehand.
ite_vertex_t* ite_for_cube_F(sm_matrix_t* F, node_t* node) {
    if (F->nrows > 1)
        act_construction_fault("error in act_f - more than one cube\n");
    network_t* network = node_network(node);

    /* the cube as a node, and its elements by name */
    sm_row_t* row = F->first_row;
    // The node exists only so that single_cube_order can choose the variable order. Its fanins are
    // matched back to matrix elements through their names.
    node_t* cube = act_make_node_from_row(row, F, network);
    st_table_t* elements = act_make_name_to_element_table(row, F);

    /* the chain from the last variable of the order up to the first */
    array_t* order = single_cube_order(cube);
    // Null marks the bottom of the chain. For ab' in the order a, b, the first step gives b ? 0 :
    // 1 and the second a ? (b ? 0 : 1) : 0.
    ite_vertex_t* G = nullptr;
    for (int i = array_length(order) - 1; i >= 0; i--) {
        node_t* fanin = array_item(node_t*, order, i);
        char* element = nullptr;
        st_lookup(elements, node_long_name(fanin), &element);
        G = my_ite_and((sm_element_t*)element, G, node_long_name(fanin), fanin);
    }
    // The size of a cube's ITE is set to its number of literals, 2 for ab'. my_or_ite_F sorts its
    // terms by this field.
    G->size = node_num_fanin(cube);
    array_free(order);
    st_free_table(elements);
    node_free(cube);
    return G;
}

// Handles covers such as a + b' + c, and returns null for a + bc, where a cube has two literals,
// or when a variable occurs in two cubes. Null also comes back when no literal is found at all.
ite_vertex_t* ite_check_for_single_literal_cubes(sm_matrix_t* F, network_t* network) {
    /* single literals of distinct variables only */
    std::vector<sm_element_t*> literals;
    std::vector<int> seen;
    for (sm_row_t* row = F->first_row; row; row = row->next_row) {
        sm_element_t* literal = nullptr;
        for (sm_element_t* e = row->first_col; e; e = e->next_col) {
            if (act_code_of(e) == ACT_CODE_ABSENT)
                continue;
            // The first test catches a second literal in this row, the other a column already used
            // by an earlier row.
            if (literal || std::find(seen.begin(), seen.end(), e->col_num) != seen.end())
                return nullptr;
            literal = e;
            seen.push_back(e->col_num);
        }
        if (literal)
            literals.push_back(literal);
    }

    /* their OR as a node, in the order of OR covers */
    node_t* sum = node_constant(0);
    for (sm_element_t* e : literals) {
        // The element's code serves directly as the phase of the literal.
        node_t* literal = node_literal(column_fanin(F, e->col_num, network), act_code_of(e));
        // The OR is a new node, so both operands are freed before it becomes the running sum.
        node_t* bigger = node_or(sum, literal);
        node_free(sum);
        node_free(literal);
        sum = bigger;
    }
    array_t* order = OR_literal_order(sum);
    array_t* ites = array_make(ite_vertex_t*, 0);
    for (int i = 0; i < array_length(order); i++) {
        node_t* fanin = array_item(node_t*, order, i);
        // The order comes back as fanin nodes, so the matching element is searched for again to
        // recover the phase.
        sm_element_t* element = nullptr;
        for (sm_element_t* e : literals)
            if (column_fanin(F, e->col_num, network) == fanin)
                element = e;
        array_store_last(ite_vertex_t*, ites,
                         my_ite_and(element, nullptr, node_long_name(fanin), fanin));
    }
    // ite_OR_itevec reads its first item unconditionally, so an empty list must not reach it.
    ite_vertex_t* root = array_length(ites) ? ite_OR_itevec(ites) : nullptr;
    array_free(ites);
    array_free(order);
    node_free(sum);
    return root;
}

// ANDs one literal with G, where a null G stands for the constant 1. With G given, a yields a ? G
// : 0 and a' yields a ? 0 : G; without it they yield a ? 1 : 0 and a ? 0 : 1. An absent element is
// no literal and raises a construction fault.
ite_vertex_t* my_ite_and(sm_element_t* element, ite_vertex_t* G, char* name, node_t* fanin) {
    ite_vertex_t* x = ite_literal(element->col_num, name, fanin);
    int code = act_code_of(element);
    ite_vertex_t* zero = constant_vertex(ITE_ZERO);
    ite_vertex_t* one = constant_vertex(ITE_ONE);
    if (!G) {
        if (code == ACT_CODE_ABSENT)
            act_construction_fault("error in my_ite_and,\n");
        return code == ACT_CODE_POS ? my_shannon_ite(x, one, zero) : my_shannon_ite(x, zero, one);
    }
    if (code == ACT_CODE_ABSENT)
        act_construction_fault("error in my_and act, p->u_w == 2\n");
    return code == ACT_CODE_POS ? my_shannon_ite(x, G, zero) : my_shannon_ite(x, zero, G);
}

// Forms the OR of literal-times-rest terms. Item i of ites and of subs must belong to the i-th
// element of cover, and ites is overwritten, first with the headed terms and then in sorted order.
ite_vertex_t* my_or_ite_F(array_t* ites, sm_row_t* cover, array_t* subs, network_t* network) {
    (void)subs;
    /* each group's ITE under its chosen literal */
    int i = 0;
    for (sm_element_t* e = cover->first_col; e; e = e->next_col, i++) {
        sm_matrix_t* G = array_item(sm_matrix_t*, subs, i);
        char* name = act_column_name(G, e->col_num);
        // The group's ITE was built as the rest of the term; here the chosen literal goes back on
        // top of it.
        ite_vertex_t* headed =
            my_ite_and(e, array_item(ite_vertex_t*, ites, i), name, network_find_node(network, name));
        array_store(ite_vertex_t*, ites, i, headed);
    }

    /* smallest first, chained */
    std::vector<ite_vertex_t*> items;
    for (int j = 0; j < array_length(ites); j++)
        items.push_back(array_item(ite_vertex_t*, ites, j));
    // The stable sort keeps the cover's order among equal sizes: terms of sizes 2, 5, 2 come out
    // as first, third, second.
    std::stable_sort(items.begin(), items.end(),
                     [](ite_vertex_t* a, ite_vertex_t* b) { return compare_ites(&a, &b) < 0; });
    for (std::size_t j = 0; j < items.size(); j++)
        array_store(ite_vertex_t*, ites, (int)j, items[j]);
    return ite_OR_itevec(ites);
}

// Chains the terms by letting each one's 0 exits lead into the next: a ? 1 : 0 and b ? 1 : 0
// become a ? 1 : (b ? 1 : 0). The vertices are changed in place, and the first term, now the root,
// is returned, so the array must not be empty.
ite_vertex_t* ite_OR_itevec(array_t* ites) {
    for (int i = 1; i < array_length(ites); i++) {
        // Each link gets a fresh table, because a vertex seen for one pair says nothing about the
        // next.
        st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
        redirect_zero_children(array_item(ite_vertex_t*, ites, i - 1),
                               array_item(ite_vertex_t*, ites, i), seen);
        st_free_table(seen);
    }
    return array_item(ite_vertex_t*, ites, 0);
}

/* routines kept for other callers */

int act_mux_inputs_special_case(sm_matrix_t* F, int* c1, int* c2) {
    // 0 means the special case does not apply: several cubes, a positive literal, more than two
    // literals, or none.
    if (F->nrows != 1)
        return 0;
    return complemented_only(F->first_row, c1, c2);
}

// The AND of the row's literals as a new node for the caller to free; a row without literals gives
// the constant 1.
node_t* act_make_node_from_row(sm_row_t* row, sm_matrix_t* F, network_t* network) {
    node_t* cube = node_constant(1);
    for (sm_element_t* e = row->first_col; e; e = e->next_col) {
        if (act_code_of(e) == ACT_CODE_ABSENT)
            continue;
        node_t* literal = node_literal(column_fanin(F, e->col_num, network), act_code_of(e));
        node_t* bigger = node_and(cube, literal);
        node_free(cube);
        node_free(literal);
        cube = bigger;
    }
    return cube;
}

// Absent elements are entered too, so a lookup can return one. The table holds the name strings
// and elements by pointer, so the matrix must outlive it; the caller frees only the table.
st_table_t* act_make_name_to_element_table(sm_row_t* row, sm_matrix_t* F) {
    st_table_t* table = st_init_table(strcmp, st_strhash);
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        st_insert(table, act_column_name(F, e->col_num), (char*)e);
    return table;
}

// The sum of the row cubes as a new node owned by the caller; a matrix without rows gives the
// constant 0.
node_t* act_make_node_from_matrix(sm_matrix_t* F, network_t* network) {
    node_t* sum = node_constant(0);
    for (sm_row_t* row = F->first_row; row; row = row->next_row) {
        node_t* cube = act_make_node_from_row(row, F, network);
        node_t* bigger = node_or(sum, cube);
        node_free(sum);
        node_free(cube);
        sum = bigger;
    }
    return sum;
}
