// The `.names` tables of BLIF: the nodes read against the same nodes built
// by hand (fanins and cover given, then node_scc), for random tables with
// repeated and unused fanins, contained and repeated rows, empty and wide
// tables; the tables feed one output node.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "../network/network_test_support.h"
#include "io_test_support.h"
#include "util/util.h"

namespace {

using io_test::read_blif_text;
using network_test::cover_of;
using network_test::cubes_of;

struct table_t {
    std::vector<int> fanins; // input numbers
    std::vector<std::string> rows;
};

std::string input_name(int i) { return "x" + std::to_string(i); }

// What a node of a table shows: its fanins, cubes and minimum-base flags.
std::string node_text(node_t* node) {
    std::string text = "[" + cubes_of(node) + "] " + std::to_string(node->fanins_distinct) +
                       std::to_string(node->cover_minimal) + std::to_string(node->fanin_changed);
    for (int i = 0; i < node->nin; i++)
        text += std::string(" ") + node->fanin[i]->name;
    return text;
}

// The fanout records of an input: the table number of each reader and the pin.
std::string fanouts_text(node_t* input, const std::map<node_t*, int>& table_of) {
    std::string text;
    for (lsHandle_t* item = input->fanout->first; item; item = item->next) {
        fanout_t* record = (fanout_t*)item->data;
        auto found = table_of.find(record->fanout);
        text += " " + (found == table_of.end() ? std::string("?") : std::to_string(found->second)) +
                ":" + std::to_string(record->pin);
    }
    return text;
}

TEST(ReadNames, TablesReadAsNodesBuiltByHand) {
    constexpr int inputs = 20;
    std::mt19937 random(5);
    for (int round = 0; round < 40; round++) {
        SCOPED_TRACE("round " + std::to_string(round));

        /* random tables of on-set rows */
        std::vector<table_t> tables(6);
        for (table_t& table : tables) {
            int nin = 1 + (int)(random() % 5);
            if (random() % 8 == 0)
                nin = 17 + (int)(random() % 3);
            bool repeats = random() % 6 == 0;
            for (int i = 0; i < nin; i++) {
                int pick = (int)(random() % (repeats ? 3 : inputs));
                while (!repeats && std::find(table.fanins.begin(), table.fanins.end(), pick) !=
                                       table.fanins.end())
                    pick = (int)(random() % inputs);
                table.fanins.push_back(pick);
            }
            int rows = (int)(random() % 5);
            for (int r = 0; r < rows; r++) {
                std::string row;
                for (int i = 0; i < nin; i++)
                    row += "01---"[random() % 5];
                table.rows.push_back(row);
                if (random() % 5 == 0)
                    table.rows.push_back(row);
            }
        }

        /* the text, read */
        std::string text = ".model m\n.inputs";
        for (int i = 0; i < inputs; i++)
            text += " " + input_name(i);
        text += "\n.outputs g\n.names";
        for (std::size_t t = 0; t < tables.size(); t++)
            text += " f" + std::to_string(t);
        text += " g\n" + std::string(tables.size(), '1') + " 1\n";
        for (std::size_t t = 0; t < tables.size(); t++) {
            text += ".names";
            for (int f : tables[t].fanins)
                text += " " + input_name(f);
            text += " f" + std::to_string(t) + "\n";
            for (const std::string& row : tables[t].rows)
                text += row + " 1\n";
        }
        text += ".end\n";
        io_test::ReadOutcome read = read_blif_text(text);
        ASSERT_EQ(read.status, 1) << read.errors;

        /* the same nodes by hand, in the same order */
        network_t* hand = network_alloc();
        std::vector<node_t*> hand_inputs;
        for (int i = 0; i < inputs; i++)
            hand_inputs.push_back(network_test::add_input(hand, input_name(i).c_str()));
        std::map<node_t*, int> hand_table, read_table;
        for (std::size_t t = 0; t < tables.size(); t++) {
            node_t* node = network_test::node_of(("f" + std::to_string(t)).c_str(), {});
            network_add_node(hand, node);
            int nin = (int)tables[t].fanins.size();
            node_t** fanin = ALLOC(node_t*, nin);
            for (int i = 0; i < nin; i++)
                fanin[i] = hand_inputs[tables[t].fanins[i]];
            set_family_t* F =
                tables[t].rows.empty() ? sf_new(1, 2 * nin) : cover_of(nin, tables[t].rows);
            node_replace_internal(node, fanin, nin, F);
            node_scc(node);
            hand_table[node] = (int)t;

            node_t* read_node = network_find_node(read.network, ("f" + std::to_string(t)).c_str());
            ASSERT_NE(read_node, nullptr);
            read_table[read_node] = (int)t;
            EXPECT_EQ(node_text(read_node), node_text(node)) << "table " << t;
        }
        for (int i = 0; i < inputs; i++)
            EXPECT_EQ(fanouts_text(network_find_node(read.network, input_name(i).c_str()),
                                   read_table),
                      fanouts_text(hand_inputs[i], hand_table))
                << input_name(i);
        network_free(hand);
        network_free(read.network);
    }
}

} // namespace
