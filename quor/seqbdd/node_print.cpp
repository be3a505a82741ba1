// Diagnostic prints of node tables and node arrays.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quor.h"
#include "seqbdd/seqbdd.h"

// Both functions print a single line to quorout. The table print first copies each entry into a
// pair of index and name and sorts the pairs, because the table hands its entries out in hash
// order. The array print keeps the order of the array.
void print_node_table(st_table_t* table) {
    std::vector<std::pair<int, std::string>> entries;
    st_generator_t* gen = st_init_gen(table);
    char* key;
    int index;
    while (st_gen_int(gen, &key, &index))
        entries.push_back({index, node_name((node_t*)key)});
    st_free_gen(gen);
    // Pairs compare by index and then by name, so a node with index 1 prints before one with index
    // 2 whatever their names.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries)
        fprintf(quorout, "%s=>%d ", entry.second.c_str(), entry.first);
    fprintf(quorout, "\n");
}

// A null element prints as ---, so the later nodes keep their place in the line.
void print_node_array(array_t* nodes) {
    for (int k = 0; k < array_length(nodes); k++) {
        node_t* node = array_item(node_t*, nodes, k);
        fprintf(quorout, "%s ", node ? node_name(node) : "---");
    }
    fprintf(quorout, "\n");
}
