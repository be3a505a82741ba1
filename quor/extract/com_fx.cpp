// The fx command: fast extraction of double-cube and single-cube divisors
// over the whole network, in passes with a size bound, and optionally
// keeping every node within the level it had.
#include <cstdio>
#include <cstdlib>

#include "command/command.h"
#include "extract/fx_internal.h"
#include "factor/factor.h"
#include "quor.h"
#include "simplify/simplify.h"
#include "util/util.h"

int ONE_PASS = 0;
int FX_DELETE = 0;
int LENGTH1 = 5;
int LENGTH2 = 5;
int OBJECT_SIZE = 50000;
int DONT_USE_WEIGHT_ZERO = 1;

namespace {

int fx_usage() {
    fprintf(quorerr, "usage: fx [-o] [-b limit] [-l] [-z]\n");
    fprintf(quorerr, "     -o\t\t fast 0-level 2-cube kernel extraction\n");
    fprintf(quorerr, "     \t\t default is complete kernel extraction\n");
    fprintf(quorerr, "     -b\t\t upper bound for the number of divisors, default is 50000 \n");
    fprintf(quorerr, "     -l\t\t preserves the level of each node, used for timing optimization\n");
    fprintf(quorerr, "     -z\t\t extract zero-weight factors also\n");
    return 1;
}

bool is_sum_of_products(node_t* node) {
    node_function_t function = node_function(node);
    return function == FUNC_AND || function == FUNC_OR || function == FUNC_COMPLEX;
}

int level_of(st_table_t* levels, node_t* node) {
    int level = 0;
    st_lookup_int(levels, (const char*)node, &level);
    return level;
}

// The required level of every non-input node: outputs at the network's top
// level, other nodes one below their most demanding fanout.
st_table_t* required_levels(network_t* network) {
    st_table_t* levels = find_node_level(network);
    int top = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(network, gen, node) {
        int level = level_of(levels, node);
        if (level > top)
            top = level;
    }
    st_free_table(levels);

    st_table_t* required = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* order = network_dfs_from_input(network);
    for (int i = 0; i < array_length(order); i++) {
        node = array_item(node_t*, order, i);
        if (node->type == NODE_PI)
            continue;
        int level = top;
        if (node->type != NODE_PO) {
            level = top - 1;
            bool first = true;
            for (node_t* fanout : node_fanouts(node)) {
                int below = level_of(required, fanout) - 1;
                if (first || below < level)
                    level = below;
                first = false;
            }
        }
        st_insert(required, (const char*)node, (char*)(long)level);
    }
    array_free(order);
    return required;
}

// 1 + the largest level of the node's non-input fanins.
int fanin_level(st_table_t* levels, node_t* node) {
    int highest = 0;
    int j;
    node_t* fanin;
    foreach_fanin(node, j, fanin) {
        if (fanin->type == NODE_PI)
            continue;
        int level = level_of(levels, fanin);
        if (level > highest)
            highest = level;
    }
    return highest + 1;
}

// Brings every node with a required level back within it by collapsing the
// fanins that hold it up.
void restore_levels(network_t* network, st_table_t* required) {
    st_table_t* levels = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node->type == NODE_PI)
            continue;
        int level = fanin_level(levels, node);
        int bound;
        if (st_lookup_int(required, (const char*)node, &bound)) {
            while (level > bound) {
                /* the fanins at or above the bound collapse into the node */
                std::vector<node_t*> high;
                int j;
                node_t* fanin;
                foreach_fanin(node, j, fanin) {
                    if (fanin->type != NODE_PI && level_of(levels, fanin) >= bound)
                        high.push_back(fanin);
                }
                int collapsed = 0;
                for (node_t* fanin_node : high)
                    collapsed += node_collapse(node, fanin_node);
                level = fanin_level(levels, node);
                if (!collapsed)
                    break;
            }
        }
        st_insert(levels, (const char*)node, (char*)(long)level);
    }
    array_free(order);
    st_free_table(levels);
}

// Opens every literal column of the indexed nodes in increasing order
// through a row 0 that the caller deletes once the nodes are entered: the
// columns then never have to be found in the middle of the column list.
void open_columns_in_order(network_t* network, sm_matrix_t* M) {
    int columns = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type != NODE_PO)
            columns += 2;
    }
    for (int c = 0; c < columns; c++)
        sm_insert(M, 0, c);
}

// One pass: the matrix and divisor set of every sum-of-products node, and
// the extraction; at the size bound the pass budget is set once.
void fx_pass(network_t* network, int* budget, int* bounded) {
    ex_setup_globals(network, 0);

    /* the nodes and their pair count */
    std::vector<node_t*> nodes;
    long long pairs = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (!is_sum_of_products(node))
            continue;
        nodes.push_back(node);
        long long c = node->F->count;
        pairs += c * (c - 1) / 2;
    }

    /* the size bound */
    FX_DELETE = pairs >= OBJECT_SIZE;
    if (pairs >= OBJECT_SIZE) {
        ONE_PASS = 1;
        if (!*bounded) {
            *bounded = 1;
            *budget = 5;
        }
    } else if (*budget != 0) {
        ONE_PASS = 0;
    }

    /* occurrences, then the extraction */
    sm_matrix_t* M = sm_allocate();
    ddset_t* set = ddset_alloc_init();
    open_columns_in_order(network, M);
    for (node_t* sop : nodes) {
        int first_row = M->last_row ? M->last_row->row_num + 1 : 0;
        fx_node_to_sm(sop, M);
        if (extract_ddivisor(M, nodeindex_indexof(global_node_index, sop), first_row, set))
            break;
    }
    sm_delrow(M, 0);
    fast_extract(M, set);

    ddset_free(set);
    fx_free_cubes(M);
    sm_free_space(M);
}

int com_fx(network_t** network, int argc, char** argv) {
    /* settings */
    ONE_PASS = 0;
    FX_DELETE = 0;
    LENGTH1 = 5;
    LENGTH2 = 5;
    OBJECT_SIZE = 50000;
    DONT_USE_WEIGHT_ZERO = 1;
    bool preserve_levels = false;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "b:f:s:loz")) != -1;) {
        switch (option) {
        case 'b':
            FX_DELETE = 1;
            ONE_PASS = 1;
            OBJECT_SIZE = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'f':
            if (FX_DELETE)
                LENGTH1 = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 's':
            if (FX_DELETE)
                LENGTH2 = (int)strtol(util_optarg, nullptr, 10);
            break;
        case 'l':
            preserve_levels = true;
            break;
        case 'o':
            ONE_PASS = 1;
            break;
        case 'z':
            DONT_USE_WEIGHT_ZERO = 0;
            break;
        default:
            return fx_usage();
        }
    }
    if (util_optind != argc)
        return fx_usage();

    /* passes: one, or after a pass at the size bound five more with
       elimination before each */
    int budget = 1, bounded = 0;
    for (;;) {
        budget--;
        st_table_t* required = preserve_levels ? required_levels(*network) : nullptr;
        fx_pass(*network, &budget, &bounded);
        if (required) {
            restore_levels(*network, required);
            st_free_table(required);
        }
        network_sweep(*network);
        ex_free_globals(0);
        if (budget == 0)
            break;
        eliminate(*network, 0, 1000);
        eliminate(*network, 5, 1000);
        if (!bounded)
            break;
    }
    return 0;
}

} // namespace

void extract_register_fx_command() { com_add_command("fx", com_fx, 1); }
