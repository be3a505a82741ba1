// The local ACT of a node built from its cover by the unate recursive
// paradigm: split on the most binate column until the matrix is unate, then
// an OR of cube chains chosen by a minimum column cover.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "mincov/mincov.h"
#include "pld/act_internal.h"
#include "quor.h"
#include "util/util.h"

// Turns a node's cube cover into a decision DAG whose paths end in two shared terminals, 0 and 1.
// make_act puts the terminals in end_table, loads the cover into a sparse matrix and hands it to
// urp_F, which takes out a common literal, splits on a binate column, or passes a unate matrix to
// unate_act. There the cubes are grouped under covering columns, each group is built recursively
// and my_or_act_F chains the results. The matrices passed between these builders carry literal
// codes on their elements and fanin names on their columns. end_table is set only while make_act
// runs, and the builders depend on it.
st_table_t* end_table = nullptr;

void act_construction_fault(const char* message) {
    fputs(message, quorout);
    fflush(quorout);
    exit(1);
}

// Rows hold the cubes in reverse order. An element is stored for an absent literal too, with its
// own code, so a row keeps its place in the matrix even when no literal is left in it. An empty
// literal field (bits 0) ends the program when fatal is set; otherwise it is reported and its
// element left out.
sm_matrix_t* act_cover_matrix(node_t* node, int fatal) {
    sm_matrix_t* F = sm_allocate();
    int nin = node_num_fanin(node), cubes = node_num_cube(node);
    for (int c = cubes - 1, row = 0; c >= 0; c--, row++) {
        set_t cube = node_get_cube(node, c);
        for (int j = 0; j < nin; j++) {
            unsigned int bits = pld_cube_literal(cube, j);
            if (bits == 0) {
                if (fatal)
                    act_construction_fault("error in F construction \n");
                fputs("error in F construction \n", quorout);
                continue;
            }
            act_set_code(sm_insert(F, row, j),
                         bits == 2 ? ACT_CODE_POS : bits == 1 ? ACT_CODE_NEG : ACT_CODE_ABSENT);
        }
    }
    // A column exists only after an insertion into it, so a cover without cubes has no column to
    // name. The name pointer is stored as it is and later ends up in the vertices.
    for (int j = 0; j < nin; j++)
        if (j < F->cols_size && F->cols[j])
            F->cols[j]->user_word = node_long_name(node_get_fanin(node, j));
    return F;
}

int act_literal_count(sm_row_t* row) {
    int count = 0;
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        count += act_code_of(e) != ACT_CODE_ABSENT;
    return count;
}

namespace {

// A terminal of the current construction.
act_vertex_t* terminal(int value) {
    // The terminal's value, cast to a pointer, is the key. Sharing one vertex per value is what
    // lets redirect_zero_edges find zero exits by comparing pointers.
    char* vertex = nullptr;
    if (!st_lookup(end_table, (char*)(intptr_t)value, &vertex))
        act_construction_fault("error in st_table\n");
    return (act_vertex_t*)vertex;
}

// A new vertex with every field 0 and the given value.
act_vertex_t* my_init_act(int value) {
    act_vertex_t* vertex = ALLOC(act_vertex_t, 1);
    *vertex = act_vertex_t{};
    vertex->value = value;
    return vertex;
}

// A new decision vertex of one variable, children not set yet.
act_vertex_t* decision_vertex(int column, char* name) {
    act_vertex_t* vertex = my_init_act(ACT_DECISION);
    vertex->index = column;
    vertex->name = name;
    return vertex;
}

/* the most binate column */

// The column every row shares a literal of, else the most binate column
// (-1 when there is none); `common` tells which was found.
int choose_column(sm_matrix_t* F, int* common) {
    // The start value 100 never decides anything: the first binate column has a total of at least
    // 2 and wins on that alone.
    int best = -1, best_total = 0, best_difference = 100;
    *common = 0;
    for (sm_col_t* col = F->first_col; col; col = col->next_col) {
        int pos = 0, neg = 0;
        for (sm_element_t* e = col->first_row; e; e = e->next_row) {
            int code = act_code_of(e);
            if (code == ACT_CODE_POS)
                pos++;
            else if (code == ACT_CODE_NEG)
                neg++;
            else if (code != ACT_CODE_ABSENT)
                act_construction_fault("Err in sm->user_word\n");
        }
        // A column with the same literal in every row ends the search at once, even if a binate
        // column was already found. urp_F has ruled out an empty matrix, where 0 == nrows would
        // hold for any column.
        if (pos == F->nrows || neg == F->nrows) {
            *common = 1;
            return col->col_num;
        }
        int total = pos + neg, difference = abs(pos - neg);
        // More literals win, then the better balance: 3 positive and 2 negative (total 5) beat 2
        // and 2, while 2 and 2 beat 3 and 1. On a full tie the earlier column stays.
        if (pos > 0 && neg > 0 &&
            (total > best_total || (total == best_total && difference < best_difference))) {
            best = col->col_num;
            best_total = total;
            best_difference = difference;
        }
    }
    return best;
}

// The literal taken out of every cube of the matrix: x · rest or x' · rest.
act_vertex_t* common_literal(sm_matrix_t* F, int column) {
    if (ACT_DEBUG)
        printf("The most binate col is %d\n", column);
    sm_col_t* col = F->cols[column];
    int code = act_code_of(col->first_row);
    if (code > ACT_CODE_POS)
        act_construction_fault("ERROR in Common Variable\n");
    // The literal is erased in F itself, so the recursion on the same matrix sees one column fewer
    // and must end. The code was read beforehand because it is lost here.
    for (sm_element_t* e = col->first_row; e; e = e->next_row)
        act_set_code(e, ACT_CODE_ABSENT);
    if (ACT_DEBUG)
        my_sm_print(F);
    act_vertex_t* rest = urp_F(F);
    char* name = act_column_name(F, column);
    return code == ACT_CODE_POS ? my_and_act(terminal(ACT_ZERO), rest, column, name)
                                : my_and_act(rest, terminal(ACT_ZERO), column, name);
}

// Shannon expansion on a binate column.
act_vertex_t* split(sm_matrix_t* F, int column) {
    // For ab + a'c + d split on a, F0 receives c and d, and F1 receives b and d. The copies mark
    // the split column absent, so neither half can split on it again.
    sm_matrix_t* F0 = sm_allocate();
    sm_matrix_t* F1 = sm_allocate();
    for (sm_element_t* e = F->cols[column]->first_row; e; e = e->next_row) {
        sm_row_t* row = F->rows[e->row_num];
        switch (act_code_of(e)) {
        case ACT_CODE_POS:
            my_sm_copy_row(row, F1, column, F);
            break;
        case ACT_CODE_NEG:
            my_sm_copy_row(row, F0, column, F);
            break;
        case ACT_CODE_ABSENT:
            my_sm_copy_row(row, F0, column, F);
            my_sm_copy_row(row, F1, column, F);
            break;
        default:
            act_construction_fault("error in duplicating row\n");
        }
    }
    if (ACT_DEBUG) {
        printf("factored wrt %d'\n", column);
        my_sm_print(F0);
    }
    act_vertex_t* low = urp_F(F0);
    if (ACT_DEBUG) {
        printf("factored wrt %d \n", column);
        my_sm_print(F1);
    }
    act_vertex_t* high = urp_F(F1);
    // The name is a pointer that the column only carries, so the vertex can keep it after the
    // matrices are freed.
    char* name = act_column_name(F, column);
    sm_free_space(F0);
    sm_free_space(F1);
    return my_and_act(low, high, column, name);
}

// Puts the literal of an element on top of a chain (the steps of
// my_act_and).
act_vertex_t* chain_literal(sm_element_t* element, act_vertex_t* chain, char* name,
                            const char* bare_error, const char* and_error) {
    int code = act_code_of(element);
    act_vertex_t* w = decision_vertex(element->col_num, name);
    // A placeholder stands for an empty chain. It is freed and replaced by a vertex over both
    // terminals, which makes the literal the bottom of the chain.
    if (chain->value == ACT_PLACEHOLDER) {
        if (code == ACT_CODE_ABSENT)
            act_construction_fault(bare_error);
        my_free_act(chain);
        w->low = terminal(code == ACT_CODE_POS ? ACT_ZERO : ACT_ONE);
        w->high = terminal(code == ACT_CODE_POS ? ACT_ONE : ACT_ZERO);
        w->size = 1;
        return w;
    }
    if (code == ACT_CODE_ABSENT)
        act_construction_fault(and_error);
    // A positive literal leads to 0 on its low side and into the chain on its high side; a
    // negative one is the mirror image. Over the constant 1, whose size is 0, the result has size
    // 1.
    w->low = code == ACT_CODE_POS ? terminal(ACT_ZERO) : chain;
    w->high = code == ACT_CODE_POS ? chain : terminal(ACT_ZERO);
    w->size = chain->size + 1;
    return w;
}

// Redirects every edge of the DAG under `vertex` that leads to terminal 0
// into `next`, each vertex once, never entering `next`.
void redirect_zero_edges(act_vertex_t* vertex, act_vertex_t* next, act_vertex_t* zero,
                         st_table_t* seen) {
    char* found;
    // Stopping at next matters: its own zero edges must stay for the following link, and
    // redirecting them to next would close a cycle.
    if (vertex == next || vertex->value != ACT_DECISION || st_lookup(seen, (char*)vertex, &found))
        return;
    st_insert(seen, (char*)vertex, nullptr);
    redirect_zero_edges(vertex->low, next, zero, seen);
    redirect_zero_edges(vertex->high, next, zero, seen);
    // One replacement per vertex is enough, because chain_literal builds each vertex with a single
    // edge to terminal 0.
    if (vertex->low == zero)
        vertex->low = next;
    else if (vertex->high == zero)
        vertex->high = next;
}

} // namespace

int make_act(node_t* node) {
    /* the two terminals of this construction */
    end_table = st_init_table(st_ptrcmp, st_ptrhash);
    st_insert(end_table, (char*)(intptr_t)ACT_ZERO, (char*)my_init_act(ACT_ZERO));
    st_insert(end_table, (char*)(intptr_t)ACT_ONE, (char*)my_init_act(ACT_ONE));

    /* the cover as a matrix, split recursively */
    sm_matrix_t* F = act_cover_matrix(node, 1);
    if (ACT_DEBUG)
        my_sm_print(F);
    // Both terminals are fetched now because end_table is gone by the time the unused ones are
    // looked for.
    act_vertex_t* zero = terminal(ACT_ZERO);
    act_vertex_t* one = terminal(ACT_ONE);
    act_vertex_t* root = urp_F(F);
    st_free_table(end_table);
    end_table = nullptr;

    /* terminals the ACT does not use are released */
    st_table_t* used = st_init_table(st_ptrcmp, st_ptrhash);
    // Despite its name, delete_act frees nothing here; it only records each vertex reachable from
    // the root. A constant ACT reaches just one terminal, and the other would be lost to any later
    // walk from the root.
    delete_act(root, used);
    for (act_vertex_t* end : {zero, one}) {
        char* found;
        if (!st_lookup(used, (char*)end, &found))
            FREE(end);
    }
    st_free_table(used);

    /* the local entry of the node's slot */
    act_t* act = ALLOC(act_t, 1);
    act->root = root;
    act->order = nullptr;
    // The ACT owns this copy of the name; p_actDestroy frees it along with the act.
    act->name = util_strsav(node_name(node));
    act_entry_t* entry = ALLOC(act_entry_t, 1);
    entry->act = act;
    entry->order_style = 0;
    act_slot_t* slot = act_slot_of(node);
    slot->local = entry;
    slot->global = nullptr;
    if (ACT_DEBUG)
        trace_act(root);
    sm_free_space(F);
    return 0;
}

// The common literal is tried before the split: ab + ac becomes a over b + c, which is then unate.
// In a matrix of one cube each literal counts as common, so the cube is peeled column by column
// until unate_act finds no literal and returns 1.
act_vertex_t* urp_F(sm_matrix_t* F) {
    /* no cube: the constant 0 */
    if (F->nrows == 0)
        return terminal(ACT_ZERO);

    int common;
    int column = choose_column(F, &common);
    if (common)
        return common_literal(F, column);
    if (ACT_DEBUG)
        printf("The most binate col is %d\n", column);
    if (column < 0)
        return unate_act(F);
    return split(F, column);
}

// Requires that no column holds both phases, since one code per column is remembered. Each group
// is copied with its cover column marked absent, so the recursion loses a column at each level and
// ends at a cube without literals or at a single cube.
act_vertex_t* unate_act(sm_matrix_t* F) {
    /* a cube without literals: the constant 1 */
    for (sm_row_t* row = F->first_row; row; row = row->next_row)
        if (act_literal_count(row) == 0)
            return terminal(ACT_ONE);
    if (F->nrows == 1)
        return act_F(F);

    /* the literal matrix and the phase of each column */
    sm_matrix_t* M = sm_allocate();
    std::vector<int> phase(F->cols_size, ACT_CODE_ABSENT);
    for (sm_row_t* row = F->first_row; row; row = row->next_row)
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            if (act_code_of(e) != ACT_CODE_ABSENT) {
                // Unlike F, M gets elements for real literals only, because the cover solver takes
                // an element's mere presence as coverage.
                sm_insert(M, e->row_num, e->col_num);
                phase[e->col_num] = act_code_of(e);
                if (ACT_DEBUG)
                    printf("the phase is %d\n", act_code_of(e));
            }

    /* a minimum set of columns meeting every cube */
    sm_row_t* cover = sm_minimum_cover(M, nullptr, 0, 0);
    // The solver returns bare column numbers; the phase is put back on them because my_or_act_F
    // reads it to place each cover literal.
    for (sm_element_t* e = cover->first_col; e; e = e->next_col)
        act_set_code(e, phase[e->col_num]);
    sm_free_space(M);

    /* each cube goes to the first cover column holding one of its literals */
    for (sm_row_t* row = F->first_row; row; row = row->next_row)
        row->user_word = nullptr;
    array_t* matrices = array_make(sm_matrix_t*, 0);
    // For ab + bc + cd with cover columns b and c, the group of b gets a and c, and the group of c
    // gets only d. The cube bc is marked as taken by b, so it is not built twice. The result is
    // b(a + c) + cd.
    for (sm_element_t* c = cover->first_col; c; c = c->next_col) {
        sm_matrix_t* G = sm_allocate();
        for (sm_element_t* e = F->cols[c->col_num]->first_row; e; e = e->next_row) {
            sm_row_t* row = F->rows[e->row_num];
            if (row->user_word || act_code_of(e) == ACT_CODE_ABSENT)
                continue;
            my_sm_copy_row(row, G, c->col_num, F);
            row->user_word = (void*)1;
            if (ACT_DEBUG)
                my_sm_print(G);
        }
        array_store_last(sm_matrix_t*, matrices, G);
    }

    /* the ACT of each group, joined by OR */
    array_t* acts = array_make(act_vertex_t*, 0);
    for (int i = 0; i < array_length(matrices); i++)
        array_store_last(act_vertex_t*, acts, unate_act(array_item(sm_matrix_t*, matrices, i)));
    // my_or_act_F steps through the cover, the ACTs and the matrices in parallel, so their counts
    // must agree.
    if (array_length(acts) != cover->length)
        act_construction_fault("error array length (of acts) and minucov solution do not match \n");
    act_vertex_t* root = my_or_act_F(acts, cover, matrices);
    // The groups can go only now, since my_or_act_F still reads the column names from them.
    for (int i = 0; i < array_length(matrices); i++)
        sm_free_space(array_item(sm_matrix_t*, matrices, i));
    array_free(matrices);
    array_free(acts);
    sm_row_free(cover);
    return root;
}

// For a'bc the first pass puts b at the bottom, then a' and c are laid on top, so the root tests
// c, then a', then b. With negative literals only, the first pass leaves the placeholder and the
// second pass consumes it with the first literal. An empty matrix returns the placeholder itself.
act_vertex_t* act_F(sm_matrix_t* F) {
    if (F->nrows > 1)
        act_construction_fault("error in act_f - more than one cube\n");
    act_vertex_t* chain = my_init_act(ACT_PLACEHOLDER);
    if (F->nrows == 0)
        return chain;
    sm_row_t* row = F->first_row;

    /* the first positive literal at the bottom */
    int bottom = -1, literals = 0;
    for (sm_element_t* e = row->first_col; e; e = e->next_col) {
        if (bottom < 0 && act_code_of(e) == ACT_CODE_POS) {
            chain = my_act_and(e, chain, act_column_name(F, e->col_num));
            bottom = e->col_num;
        }
        literals += act_code_of(e) != ACT_CODE_ABSENT;
    }

    /* every other literal on top, in column order */
    for (sm_element_t* e = row->first_col; e; e = e->next_col)
        if (act_code_of(e) != ACT_CODE_ABSENT && e->col_num != bottom)
            chain = my_act_and(e, chain, act_column_name(F, e->col_num));
    chain->size = literals;
    return chain;
}

// Despite the name this is a general decision vertex: low is followed when the variable is 0, high
// when it is 1. Terminals have size 0, so only decision vertices add to the size.
act_vertex_t* my_and_act(act_vertex_t* low, act_vertex_t* high, int column, char* name) {
    act_vertex_t* vertex = decision_vertex(column, name);
    vertex->low = low;
    vertex->high = high;
    vertex->size = low->size + high->size + 1;
    return vertex;
}

// The vertex passed in may be a placeholder that is freed here, so callers must go on with the
// returned one.
act_vertex_t* my_act_and(sm_element_t* element, act_vertex_t* vertex, char* name) {
    return chain_literal(element, vertex, name, "error in my_and_act,\n",
                         "error in my_and act, p->u_w == 2\n");
}

// Joins the groups by OR: where one ACT would end in 0, the next is tried. In b(a + c) + cd, b = 0
// leads to the test of c in the second group, and so does a = c = 0 in the first. Only the last
// ACT keeps its edges to terminal 0.
act_vertex_t* my_or_act_F(array_t* acts, sm_row_t* cover, array_t* matrices) {
    /* each group's ACT under its cover literal */
    int i = 0;
    for (sm_element_t* c = cover->first_col; c; c = c->next_col, i++) {
        sm_matrix_t* G = array_item(sm_matrix_t*, matrices, i);
        act_vertex_t* headed = my_act_and(c, array_item(act_vertex_t*, acts, i),
                                          act_column_name(G, c->col_num));
        array_store(act_vertex_t*, acts, i, headed);
    }

    /* smallest first */
    std::vector<act_vertex_t*> items;
    for (int j = 0; j < array_length(acts); j++)
        items.push_back(array_item(act_vertex_t*, acts, j));
    // The stable sort keeps ACTs of equal size in cover order. Each has size 1 or more after
    // receiving its cover literal, as compare demands.
    std::stable_sort(items.begin(), items.end(), [](act_vertex_t* a, act_vertex_t* b) {
        return compare(&a, &b) < 0;
    });
    if (items.size() == 1)
        return items[0];

    /* the zero exits of each ACT lead into the next */
    act_vertex_t* zero = terminal(ACT_ZERO);
    for (std::size_t j = 1; j < items.size(); j++) {
        st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
        redirect_zero_edges(items[j - 1], items[j], zero, seen);
        st_free_table(seen);
    }
    return items[0];
}

int my_sm_copy_row(sm_row_t* row, sm_matrix_t* M, int column, sm_matrix_t* F) {
    // Taken once before the loop, because the first insertion raises nrows and the rest of the
    // cube must land in the same row.
    int row_num = M->nrows;
    for (sm_element_t* e = row->first_col; e; e = e->next_col) {
        sm_element_t* copy = sm_insert(M, row_num, e->col_num);
        // Only the copy loses the literal of the given column; the source row stays intact, so
        // split can copy it into both halves.
        act_set_code(copy, e->col_num == column ? ACT_CODE_ABSENT : act_code_of(e));
        M->cols[e->col_num]->user_word = F->cols[e->col_num]->user_word;
    }
    return 0;
}

void my_sm_print(sm_matrix_t* M) {
    fprintf(quorout, "Printing F matrix\n");
    for (sm_row_t* row = M->first_row; row; row = row->next_row) {
        for (sm_element_t* e = row->first_col; e; e = e->next_col)
            fprintf(quorout, "%d", act_code_of(e));
        fprintf(quorout, "\n");
    }
}

// Walks the DAG as a tree without marks, so a shared vertex is printed once for each path that
// reaches it.
int trace_act(act_vertex_t* vertex) {
    if (vertex->low && vertex->high)
        fprintf(quorout, "current variable - %s\n", vertex->name);
    if (vertex->low)
        trace_act(vertex->low);
    if (vertex->high)
        trace_act(vertex->high);
    if (!vertex->low && !vertex->high)
        fprintf(quorout, "END- %d\n", vertex->value);
    return 0;
}

// Takes pointers to vertex pointers, in the style of qsort. Size 0 belongs to terminals and ends
// the program here.
int compare(const void* a, const void* b) {
    const act_vertex_t* va = *(act_vertex_t* const*)a;
    const act_vertex_t* vb = *(act_vertex_t* const*)b;
    if (va->size == 0 || vb->size == 0)
        act_construction_fault("Hey u DOLT act of size \n");
    return va->size - vb->size;
}
