// Helpers of the seqbdd tests: the environment started once per program
// (through the node-BDD tests' helper), fixture networks read through the
// interpreter, and lookups of nodes, names and variable indices.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "../ntbdd/ntbdd_test_support.h"
#include "../quor_streams.h"
#include "command/command.h"
#include "latch/latch.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

namespace seqbdd_test {

inline std::string fixture(const std::string& name) {
    return std::string(getenv("TESTS_DIR")) + "/data/" + name;
}

// The network a reading command leaves for the fixture (quorout and quorerr
// discarded); null when the read failed.
inline network_t* read_fixture(const std::string& command, const std::string& name) {
    network_t* network = network_alloc();
    int status = 0;
    quor_test::quor_streams_of(
        [&] { status = com_execute(&network, (command + " " + fixture(name)).c_str()); });
    if (status != 0) {
        network_free(network);
        return nullptr;
    }
    return network;
}

// The reader names latch inputs "[N]"; these take "next_" and their latch
// output's name, so that texts and order files can name them.
inline void name_latch_inputs(network_t* network) {
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        std::string name = std::string("next_") + node_long_name(latch->latch_output);
        network_change_node_name(network, latch->latch_input, util_strsav(name.c_str()));
    }
}

// A fixture read with read_blif, its latch inputs named.
inline network_t* read_blif(const std::string& name) {
    network_t* network = read_fixture("read_blif", name);
    if (network)
        name_latch_inputs(network);
    return network;
}

// The network of a BLIF text, read through the interpreter; latch inputs
// keep their names n0, n1 ...
inline network_t* read_text(const std::string& text) {
    char name[] = "/tmp/seqbdd_machine_XXXXXX";
    int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, text.data(), text.size()), (ssize_t)text.size());
    close(fd);
    network_t* network = network_alloc();
    int status = 0;
    quor_test::quor_streams_of(
        [&] { status = com_execute(&network, (std::string("read_blif ") + name).c_str()); });
    unlink(name);
    EXPECT_EQ(status, 0);
    return network;
}

inline node_t* find(network_t* network, const char* name) {
    node_t* node = network_find_node(network, name);
    EXPECT_NE(node, nullptr) << name;
    return node;
}

// The long names of an array of nodes, separated by blanks.
inline std::string names_in(array_t* nodes) {
    std::string names;
    for (int k = 0; nodes && k < array_length(nodes); k++)
        names +=
            std::string(names.empty() ? "" : " ") + node_long_name(array_item(node_t*, nodes, k));
    return names;
}

inline int index_in(st_table_t* ordering, node_t* node) {
    int index = -1;
    st_lookup_int(ordering, (const char*)node, &index);
    return index;
}

// The inputs of an ordering by index, separated by blanks.
inline std::string order_of(st_table_t* ordering) {
    std::vector<std::string> names(ordering->num_entries);
    st_generator_t* gen = st_init_gen(ordering);
    char* key;
    int index;
    while (st_gen_int(gen, &key, &index))
        if (index >= 0 && index < (int)names.size())
            names[index] = node_long_name((node_t*)key);
    st_free_gen(gen);
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

// The inputs in the transitive fanin of a node.
inline void inputs_below(node_t* node, std::set<node_t*>& inputs) {
    if (node->type == NODE_PI)
        inputs.insert(node);
    for (int i = 0; i < node->nin; i++)
        inputs_below(node->fanin[i], inputs);
}

// Options as the parser leaves them, for the method, over `info`.
inline verif_options_t options_for(int method, output_info_t* info) {
    verif_options_t options;
    verif_options_init(&options);
    options.method = method;
    options.output_info = info;
    return options;
}

} // namespace seqbdd_test
