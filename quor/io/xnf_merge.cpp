// The node pairs of an XNF net list: read from the merge file that the CLB
// merging writes, each pair a first and a second node sharing one CLB.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/io_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

const char block_start[] = "Merging two CLB's into one CLB";
const char block_end[] = "# of CLB's ";

// The node of a long name, or null; a primary output's name stands for the
// node that drives it (the merge file names such nodes by their output).
node_t* find_long_name(network_t* network, const char* name) {
    char* node = nullptr;
    if (!st_lookup(network->name_table, name, &node))
        return nullptr;
    node_t* found = (node_t*)node;
    return found->type == NODE_PO ? node_get_fanin(found, 0) : found;
}

// 1 for a node that can be half of a CLB: an internal node that is not
// constant and belongs to no pair yet.
int can_pair(node_t* node, const xnf_pairs_t* pairs) {
    if (node->type != NODE_INTERNAL)
        return 0;
    node_function_t function = node_function(node);
    if (function == FUNC_ZERO || function == FUNC_ONE)
        return 0;
    return !st_lookup(pairs->first_to_second, (const char*)node, nullptr) &&
           !st_lookup(pairs->second_to_first, (const char*)node, nullptr);
}

// Enters the pair named by a "Merge node %s and %s" line; 0 after the
// message for a name the network does not have.
int take_pair(const char* line, network_t* network, xnf_pairs_t* pairs) {
    /* the two names; a line that does not scan names no pair */
    size_t length = strlen(line) + 1;
    char* first_name = ALLOC(char, length);
    char* second_name = ALLOC(char, length);
    int result = 1;
    if (sscanf(line, "Merge node %s and %s", first_name, second_name) == 2) {
        node_t* first = find_long_name(network, first_name);
        node_t* second = first ? find_long_name(network, second_name) : nullptr;
        if (!second) {
            fprintf(quorerr, "cannot find paired CLB %s\n", first ? second_name : first_name);
            result = 0;
        } else if (first != second && can_pair(first, pairs) && can_pair(second, pairs)) {
            st_insert(pairs->first_to_second, (const char*)first, (char*)second);
            st_insert(pairs->second_to_first, (const char*)second, (char*)first);
        }
    }
    FREE(first_name);
    FREE(second_name);
    return result;
}

} // namespace

int xnf_read_pairs(FILE* merge, network_t* network, xnf_pairs_t* pairs) {
    pairs->first_to_second = st_init_table(st_ptrcmp, st_ptrhash);
    pairs->second_to_first = st_init_table(st_ptrcmp, st_ptrhash);
    if (!merge)
        return 1;

    /* the pair lines of every block, each line whole however long */
    int in_block = 0, result = 1;
    char* line = nullptr;
    size_t capacity = 0;
    for (ssize_t length; result && (length = getline(&line, &capacity, merge)) != -1;) {
        if (length > 0 && line[length - 1] == '\n')
            line[--length] = '\0';
        if (strcmp(line, block_start) == 0)
            in_block = 1;
        else if (in_block && strncmp(line, block_end, sizeof block_end - 1) == 0)
            in_block = 0;
        else if (in_block)
            result = take_pair(line, network, pairs);
    }
    free(line);
    if (!result)
        xnf_free_pairs(pairs);
    return result;
}

void xnf_free_pairs(xnf_pairs_t* pairs) {
    if (pairs->first_to_second)
        st_free_table(pairs->first_to_second);
    if (pairs->second_to_first)
        st_free_table(pairs->second_to_first);
    pairs->first_to_second = pairs->second_to_first = nullptr;
}
