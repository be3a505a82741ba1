// Variable indices read from an order network: the position of each input's
// name among the order network's inputs.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace {

// The name under which the order network lists the input: a next-state
// input "%s:y%d" under its output's name, every ':' read as '_'.
std::string order_name(node_t* input) {
    std::string name = node_long_name(input);
    std::size_t colon = name.find(':');
    if (colon != std::string::npos && colon + 1 < name.size() && name[colon + 1] == 'y')
        name.erase(colon);
    for (char& c : name)
        if (c == ':')
            c = '_';
    return name;
}

} // namespace

int get_manual_order(st_table_t* pi_ordering, verif_options_t* options) {
    /* step 1: the order network's inputs by name */
    st_table_t* position_of = st_init_table(strcmp, st_strhash);
    lsGen_t* gen;
    node_t* input;
    int position = 0;
    foreach_primary_input(options->order_network, gen, input)
        st_insert(position_of, node_long_name(input), (char*)(intptr_t)position++);

    /* step 2: every input's new index; none changes when a name is missing */
    std::vector<std::pair<node_t*, int>> indices;
    int complete = 1;
    st_generator_t* table_gen = st_init_gen(pi_ordering);
    char* key;
    while (st_gen(table_gen, &key, nullptr)) {
        int index;
        if (st_lookup_int(position_of, order_name((node_t*)key).c_str(), &index)) {
            indices.push_back({(node_t*)key, index});
        } else {
            fprintf(quorerr, "can't find ordering information in file\n");
            complete = 0;
        }
    }
    st_free_gen(table_gen);
    st_free_table(position_of);
    if (complete)
        for (const auto& entry : indices)
            st_insert(pi_ordering, (const char*)entry.first, (char*)(intptr_t)entry.second);
    return complete;
}
