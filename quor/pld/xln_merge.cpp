// Merging pairs of functions into one block: the pairs of nodes whose
// fanins fit one block together, a maximum matching of them (greedy or by
// the outside solver) and the merge file that the XNF writer reads.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "pld/act_internal.h"
#include "pld/xln_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Writes the terms of a row or objective, five to a line.
void write_terms(FILE* file, sm_element_t* first, bool by_row) {
    int t = 0;
    // The first term carries no sign and every fifth one after it starts a new line, so columns 0
    // to 5 come out as "x0 + x1 + x2 + x3 + x4" and then "+ x5" on a line of its own.
    for (sm_element_t* p = first; p; p = by_row ? p->next_col : p->next_row, t++) {
        int k = p->col_num;
        if (t == 0)
            fprintf(file, "x%d ", k);
        else if (t % 5 == 0)
            fprintf(file, "\n + x%d ", k);
        else
            fprintf(file, "+ x%d ", k);
    }
}

// The name under which a node is written: that of its output when it
// feeds exactly one primary output, else its own.
const char* merge_name(node_t* node) {
    if (node_num_fanout(node) == 1) {
        node_t* fanout = node_get_fanout(node, 0);
        if (node_type(fanout) == NODE_PO)
            return node_long_name(fanout);
    }
    return node_long_name(node);
}

// A registered temporary file; a directory that refuses it ends the process.
char* solver_file(const char* prefix) {
    char* name = util_tempnam(nullptr, prefix);
    // The name has to exist as a file already at this point; its absence is taken to mean that it
    // could not be created.
    if (access(name, F_OK) != 0) {
        fprintf(quorerr, "No space on disk for ILP formulation\n");
        exit(1);
    }
    util_temp_register(name);
    return name;
}

void print_no_solver() {
    printf("YOU DO NOT HAVE LINDO INTEGER PROGRAMMING PACKAGE\n");
    printf("\tIN YOUR PATH.\n\n");
    printf("PLEASE OBTAIN LINDO FROM\n\n");
    printf("\tthe supplier of your solver\n");
    printf("\t(postal address not recorded)\n");
    printf("\t(telephone number not recorded)\n");
    printf("USING A HEURISTIC INSTEAD.....\n");
}

// The pair matrix trace, in a kept temporary file.
void trace_pair_matrix(sm_matrix_t* matrix) {
    char* name = util_tempnam(nullptr, "xln.merge.merge_matrix.");
    FILE* file = fopen(name, "w");
    if (!file) {
        fprintf(quorerr, "No space for mergeFile to be written \n");
    } else {
        sm_print(file, matrix);
        fclose(file);
        printf("pair matrix written to %s\n", name);
    }
    FREE(name);
}

// Runs the solver on the pair matrix: the number of pairs, or -1 when the
// run failed (the greedy matching is used then).
int match_with_solver(sm_matrix_t* matrix, array_t* candidates, array_t* first, array_t* second,
                      FILE* merge_file) {
    // The formulation only reads the matrix, so its columns can still be used to turn the answer
    // back into pairs.
    char* in_name = formulate_Lindo(matrix);
    char* out_name = solver_file("merge.lindo.out.");
    char* failure = nullptr;
    char* argv[] = {(char*)"lindo", nullptr};
    // The result stays -1 unless the run returns 0. The answer is read only then, so a failed run
    // leaves both pair arrays untouched for the greedy matching to fill.
    int count = -1;
    if (util_run_program("./lindo", argv, in_name, out_name, &failure) == 0)
        count = get_Lindo_result(candidates, matrix, first, second, out_name, merge_file);
    if (failure) {
        fprintf(quorerr, "lindo: %s; continuing without it\n", failure);
        FREE(failure);
    }
    for (char* name : {in_name, out_name}) {
        util_temp_release(name, XLN_DEBUG ? 0 : 1);
        FREE(name);
    }
    return count;
}

// Looks a row up by number. The result is null for a number outside the array as well as for an
// empty slot, so callers can ask for a row that may have been deleted.
sm_row_t* row_of(sm_matrix_t* matrix, int i) {
    return i >= 0 && i < matrix->rows_size ? matrix->rows[i] : nullptr;
}

sm_col_t* col_of(sm_matrix_t* matrix, int j) {
    return j >= 0 && j < matrix->cols_size ? matrix->cols[j] : nullptr;
}

} // namespace

// Orders array elements, which are themselves pointers, by address. The pair test walks two fanin
// lists in step and always advances the one with the smaller address, so lists in another order
// would lose common fanins. Comparing instead of subtracting avoids squeezing a pointer difference
// into an int.
int comp_ptr(const void* a, const void* b) {
    const char* x = *(const char* const*)a;
    const char* y = *(const char* const*)b;
    return x < y ? -1 : x > y ? 1 : 0;
}

// The strict comparison keeps the first of several equally short rows, which makes the greedy
// choice depend on matrix order alone. An empty matrix gives null, which ends the greedy loop.
sm_row_t* sm_shortest_row(sm_matrix_t* matrix) {
    sm_row_t* shortest = nullptr;
    for (sm_row_t* row = matrix->first_row; row; row = row->next_row)
        if (!shortest || row->length < shortest->length)
            shortest = row;
    return shortest;
}

// Takes two newly paired nodes out of the matrix, with every column that either takes part in, so
// that neither can be paired again. The remaining rows get shorter, which steers the next greedy
// choice.
void xln_merge_update_neighbor_info(sm_matrix_t* matrix, sm_row_t* row_a, sm_row_t* row_b) {
    // The numbers are saved first because the deletions below can remove the rows themselves,
    // after which row_a and row_b must not be read. For the same reason row b is looked up again
    // by number.
    int a = row_a->row_num, b = row_b->row_num;
    sm_delete_cols_covered_by_row(matrix, row_a);
    if (sm_row_t* still = row_of(matrix, b))
        sm_delete_cols_covered_by_row(matrix, still);
    sm_delrow(matrix, a);
    sm_delrow(matrix, b);
}

// Greedy matching that uses up the matrix: nodes with the fewest possible partners go first, since
// they are the easiest to strand. With pairs (0,1), (0,2) and (2,3) the row lengths are 2, 1, 2,
// 1; row 1 is taken with its only partner 0, which leaves (2,3), so two pairs result. Starting
// with (0,2) would have given one. Every pass deletes at least one row, so the loop ends.
int xln_merge_nodes_without_lindo(sm_matrix_t* matrix, array_t* candidates, array_t* first,
                                  array_t* second) {
    for (sm_row_t* row; (row = sm_shortest_row(matrix)) != nullptr;) {
        /* the shortest row and its shortest partner */
        sm_row_t* partner = nullptr;
        for (sm_element_t* p = row->first_col; p; p = p->next_col) {
            sm_col_t* col = col_of(matrix, p->col_num);
            // A column stands for one pair and has exactly two entries, so the partner is
            // whichever end of the column is not this row.
            int other = col->first_row->row_num == row->row_num ? col->last_row->row_num
                                                                 : col->first_row->row_num;
            sm_row_t* candidate = row_of(matrix, other);
            if (!partner || candidate->length < partner->length)
                partner = candidate;
        }
        // A row without elements has no partner; dropping it keeps the loop moving.
        if (!partner) {
            sm_delrow(matrix, row->row_num);
            continue;
        }
        array_store_last(node_t*, first, array_item(node_t*, candidates, row->row_num));
        array_store_last(node_t*, second, array_item(node_t*, candidates, partner->row_num));
        xln_merge_update_neighbor_info(matrix, row, partner);
    }
    return 0;
}

// Writes the matching as an integer program with one variable per pair and one constraint per
// node. For pairs (0,1), (0,2) and (2,3), numbered x0 to x2, it maximises x0 + x1 + x2 under x0 +
// x1 <= 1, x0 <= 1, x1 + x2 <= 1 and x2 <= 1; the best answer is x0 = x2 = 1. The caller owns the
// returned name and releases the file.
char* formulate_Lindo(sm_matrix_t* matrix) {
    char* name = solver_file("merge.lindo_in.");
    FILE* file = fopen(name, "w");
    if (!file) {
        fprintf(quorerr, "No space on disk for ILP formulation\n");
        exit(1);
    }
    /* objective: every column */
    fprintf(file, "MAX ");
    int t = 0;
    for (sm_col_t* col = matrix->first_col; col; col = col->next_col, t++) {
        if (t == 0)
            fprintf(file, "x%d ", col->col_num);
        else if (t % 5 == 0)
            fprintf(file, "\n + x%d ", col->col_num);
        else
            fprintf(file, "+ x%d ", col->col_num);
    }
    fprintf(file, "\nST\n");
    /* a node takes part in at most one pair */
    for (sm_row_t* row = matrix->first_row; row; row = row->next_row) {
        write_terms(file, row->first_col, true);
        fprintf(file, "<= 1\n");
    }
    fprintf(file, "END\n");
    // Without integrality, three nodes that all fit each other could get 0.5 on each of their
    // three pairs, a total of 1.5 where only one real pair is possible.
    for (sm_col_t* col = matrix->first_col; col; col = col->next_col)
        fprintf(file, "INTEGER x%d\n", col->col_num);
    fprintf(file, "GO\nQUIT\n");
    fclose(file);
    return name;
}

// Scans the solver's report word by word, marks the variables whose value is 1 and appends the two
// nodes of each such column to first and second. The return value is the number of pairs appended.
int get_Lindo_result(array_t* candidates, sm_matrix_t* matrix, array_t* first, array_t* second,
                     const char* answer_file_name, FILE* merge_file) {
    FILE* answer = fopen(answer_file_name, "r");
    // Flags are indexed by column number, so the size is the highest number plus one, not the
    // number of columns.
    int columns = matrix->last_col ? matrix->last_col->col_num + 1 : 0;
    std::string chosen(columns, 0);
    char word[1024];
    while (answer && fscanf(answer, "%1023s", word) == 1) {
        if (!strcmp(word, "NO")) {
            if (fscanf(answer, "%1023s", word) == 1 && !strcmp(word, "FEASIBLE")) {
                fclose(answer);
                printf("NO FEASIBLE SOLUTION OBTAINED");
                exit(8);
            }
            continue;
        }
        if (strcmp(word, "REDUCED") != 0)
            continue;
        /* the variables and their values up to "ROW" */
        if (fscanf(answer, "%1023s", word) != 1)
            break;
        // Words that are not a variable name, such as the rest of the heading or the cost figures,
        // are skipped. The variables are written with a small x but looked for with a capital X.
        while (fscanf(answer, "%1023s", word) == 1 && strcmp(word, "ROW") != 0) {
            int k;
            double value;
            if (word[0] != 'X' || sscanf(word, "X%d", &k) != 1)
                continue;
            if (fscanf(answer, "%lf", &value) != 1)
                continue;
            // Rounding absorbs the solver's inexact arithmetic: 0.9999 becomes 1 and counts as
            // chosen, 0.0001 becomes 0. The range check keeps a stray number from indexing past
            // the flags.
            if (k >= 0 && k < columns)
                chosen[k] = (int)floor(value + 0.5) == 1;
        }
    }
    if (answer)
        fclose(answer);

    /* every chosen column is a pair */
    int count = 0;
    for (sm_col_t* col = matrix->first_col; col; col = col->next_col) {
        if (!chosen[col->col_num])
            continue;
        array_store_last(node_t*, first, array_item(node_t*, candidates, col->first_row->row_num));
        array_store_last(node_t*, second, array_item(node_t*, candidates, col->last_row->row_num));
        count++;
    }
    fprintf(merge_file, "Total number of matching = %d\n\n", count);
    return count;
}

// Fills two parallel arrays: entry i of fanins is the sorted list of candidate i, and i is also
// that node's row in the pair matrix. The lists are newly allocated and the caller frees them.
void xln_merge_candidates(network_t* network, int MAX_FANIN, array_t* candidates, array_t* fanins) {
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) != NODE_INTERNAL || node_num_fanin(node) > MAX_FANIN)
            continue;
        array_t* sorted = array_make(node_t*, 0);
        for (int i = 0; i < node_num_fanin(node); i++)
            array_store_last(node_t*, sorted, node_get_fanin(node, i));
        array_sort(sorted, comp_ptr);
        array_store_last(node_t*, candidates, node);
        array_store_last(array_t*, fanins, sorted);
    }
}

// Pass first and second in empty: the greedy count is the length of first, and every entry in them
// is listed as a pair. Entry p of one belongs with entry p of the other. Returns 1 if the merge
// file cannot be opened, else 0, including when the solver was missing or failed.
int merge_node(network_t* network, int MAX_FANIN, int MAX_COMMON_FANIN, int MAX_UNION_FANIN,
               const char* merge_file_name, int verbose, int use_lindo, array_t* first, array_t* second) {
    /* the merge file first: without it nothing is matched */
    FILE* merge_file = fopen(merge_file_name, "w");
    if (!merge_file) {
        fprintf(quorerr, "xl_merge: cannot open merge file %s\n", merge_file_name);
        return 1;
    }

    /* 1. the solver, when wanted, must be in the current directory */
    if (use_lindo && !act_ip_solver_present()) {
        print_no_solver();
        use_lindo = 0;
    }

    /* 2. candidates, their address-sorted fanins and the test of a pair */
    array_t* candidates = array_make(node_t*, 0);
    array_t* fanins = array_make(array_t*, 0);
    xln_merge_candidates(network, MAX_FANIN, candidates, fanins);
    xln_pair_test_t pair_test = xln_merge_pair_test(fanins, MAX_COMMON_FANIN, MAX_UNION_FANIN);

    /* 3. the pair matrix, which the trace and the solver read */
    sm_matrix_t* matrix = XLN_DEBUG || use_lindo ? xln_merge_pair_matrix(pair_test) : nullptr;
    if (XLN_DEBUG)
        trace_pair_matrix(matrix);

    /* 4-5. the matching */
    int count = use_lindo ? match_with_solver(matrix, candidates, first, second, merge_file) : -1;
    // Only a negative count leads to the greedy matching; a solver answer with 0 pairs stands.
    if (count < 0) {
        xln_merge_greedy(pair_test, candidates, first, second);
        count = array_length(first);
    }
    if (verbose)
        printf("Total number of matchings = %d\n\n", count);

    /* 6-7. the pairs and the block count */
    int clbs = network_num_internal(network) - count;
    fprintf(merge_file, "Merging two CLB's into one CLB\n");
    if (verbose)
        printf("Merging two CLB's into one CLB\n");
    for (int p = 0; p < array_length(first); p++) {
        const char* a = merge_name(array_item(node_t*, first, p));
        const char* b = merge_name(array_item(node_t*, second, p));
        fprintf(merge_file, "Merge node %s and %s\n", a, b);
        if (verbose)
            printf("Merge node %s and %s\n", a, b);
    }
    // Each pair saves one block, so 10 internal nodes with 3 pairs give 7.
    fprintf(merge_file, "\n# of CLB's = %d\n", clbs);
    if (verbose)
        printf("\n# of CLB's = %d\n", clbs);

    /* 8. release */
    fclose(merge_file);
    // Only the lists are freed; the nodes in them belong to the network.
    for (int i = 0; i < array_length(fanins); i++)
        array_free(array_item(array_t*, fanins, i));
    array_free(fanins);
    array_free(candidates);
    if (matrix)
        sm_free_space(matrix);
    return 0;
}

// Tells whether every fanout of an internal node is in the table, which is used as a set. One
// fanout outside it, such as a matched node, gives 0; a node without fanouts gives 1.
int xln_merge_are_fanouts_in_table(node_t* node, st_table_t* table) {
    if (node_type(node) == NODE_PI || node_type(node) == NODE_PO)
        return 0;
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        char* dummy;
        if (!st_lookup(table, (const char*)fanout, &dummy)) {
            // Leaving the loop early skips the generator's own cleanup, so it is finished by hand.
            lsFinish(gen);
            return 0;
        }
    }
    return 1;
}

// Collapses unmatched nodes only into unmatched ones: a matched node was paired on the strength of
// its present fanins, and new ones could break the fit. The returned table holds the unmatched
// nodes that remain and passes to the caller.
st_table_t* xln_collapse_nodes_after_merge(network_t* network, array_t* first, array_t* second, int n,
                                           int verbose) {
    /* 1. the unmatched internal nodes */
    st_table_t* table = pld_insert_intermediate_nodes_in_table(network);
    pld_delete_array_nodes_from_table(table, first);
    pld_delete_array_nodes_from_table(table, second);

    /* 2. those collapsed into all their fanouts */
    array_t* collapsed = array_make(node_t*, 0);
    st_generator_t* gen = st_init_gen(table);
    char* key;
    char* value;
    // Collapsed nodes are only collected here, because deleting entries would disturb the table
    // while the generator walks it.
    while (st_gen(gen, &key, &value)) {
        node_t* X = (node_t*)key;
        if (xln_merge_are_fanouts_in_table(X, table) && xln_do_trivial_collapse_node_without_moving(X, n) >= 1)
            array_store_last(node_t*, collapsed, X);
    }
    st_free_gen(gen);

    /* 3. removed from the table and the network */
    for (int i = 0; i < array_length(collapsed); i++) {
        char* X = (char*)array_item(node_t*, collapsed, i);
        // The table entry goes before the node, so the returned table keeps no pointer to a
        // deleted node.
        st_delete(table, &X, nullptr);
        network_delete_node(network, (node_t*)X);
    }
    // The final block count takes the internal nodes left after the deletions and subtracts one
    // per pair: 12 nodes with 2 collapsed and 3 pairs give 7.
    if (verbose)
        printf("deleted %d nodes in the final collapse, final CLBs = %d\n", array_length(collapsed),
               network_num_internal(network) - array_length(first));
    array_free(collapsed);
    return table;
}
