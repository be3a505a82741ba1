// The `.names` tables of BLIF: the nodes read against the same nodes built
// by hand (fanins and cover given, then node_scc), for random tables with
// repeated and unused fanins, contained and repeated rows, empty and wide
// tables; the tables feed one output node. A long netlist read from its
// plain text and from the same text laid out otherwise (comments, continued
// lines, other blanks, wide header lines), through stream buffers of
// several sizes, gives the same network.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <cstdio>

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

// A long random netlist of tables as BLIF text: plain, or with the tables'
// lines laid out otherwise where `odd`. Half of the fanins are among the
// last tables, half anywhere; a few are tables of inputs that come last.
std::string long_netlist(int tables, bool odd) {
    std::mt19937 random(11);
    std::string text = ".model long\n.inputs";
    for (int i = 0; i < 40; i++)
        text += " i" + std::to_string(i);
    text += "\n.outputs t" + std::to_string(tables - 1) + "\n";
    std::string nl = odd ? "\r\n" : "\n";
    for (int t = 0; t < tables; t++) {
        int nin = t % 97 == 5 ? 34 : 1 + (int)(random() % 4);
        std::vector<std::string> fanins;
        for (int i = 0; i < nin; i++) {
            int signals = 40 + t;
            int pick = random() % 2 ? signals - 1 - (int)(random() % std::min(signals, 50))
                                    : (int)(random() % signals);
            if (random() % 50 == 0)
                fanins.push_back("late" + std::to_string(random() % 10));
            else
                fanins.push_back(pick < 40 ? "i" + std::to_string(pick)
                                           : "t" + std::to_string(pick - 40));
        }
        std::string header = odd && t % 17 == 9 ? "  .names" : ".names";
        for (std::size_t i = 0; i < fanins.size(); i++) {
            if (odd && i == 1 && t % 7 == 3)
                header += " \\\n"; /* a continued line */
            header += odd && t % 5 == 1 ? "\t " : " ";
            header += fanins[i];
        }
        header += " t" + std::to_string(t);
        if (odd && t % 11 == 4)
            header += " # the table's output";
        text += header + nl;
        if (odd && t % 13 == 6)
            text += "# a comment between the lines" + nl + nl;
        int rows = 1 + (int)(random() % 3);
        for (int r = 0; r < rows; r++) {
            for (int i = 0; i < nin; i++)
                text += "01-"[random() % 3];
            text += " 1" + nl;
        }
    }
    for (int k = 0; k < 10; k++)
        text += ".names i" + std::to_string(k) + " i" + std::to_string(k + 1) + " late" +
                std::to_string(k) + nl + "10 1" + nl;
    return text + ".end\n";
}

TEST(ReadNames, LayoutAndBufferingOfTheLinesLeaveTheReadAlone) {
    constexpr int tables = 3000;
    io_test::ReadOutcome plain = read_blif_text(long_netlist(tables, false));
    ASSERT_EQ(plain.status, 1) << plain.errors;
    ASSERT_EQ(network_test::invariant_faults(plain.network), "");
    std::string odd = long_netlist(tables, true);
    for (std::size_t buffer : {0, 1, 29, 64, 300, 4096, 1 << 20}) {
        SCOPED_TRACE("stream buffer " + std::to_string(buffer));
        FILE* file = fmemopen((void*)odd.data(), odd.size(), "r");
        ASSERT_NE(file, nullptr);
        if (buffer > 0)
            setvbuf(file, nullptr, _IOFBF, buffer);
        error_init();
        read_register_filename("long.blif");
        network_t* network = nullptr;
        int status = read_blif(file, &network);
        fclose(file);
        read_register_filename(nullptr);
        ASSERT_EQ(status, 1) << error_string();
        EXPECT_EQ(network_test::names_of(network->nodes),
                  network_test::names_of(plain.network->nodes));
        EXPECT_EQ(network_test::structure_difference(network, plain.network), "");
        EXPECT_EQ(network_test::invariant_faults(network), "");
        network_free(network);
    }
    network_free(plain.network);
}

} // namespace
