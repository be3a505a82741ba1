// The .ll_net reader below the converter: characters a test file cannot
// easily hold, line counting over CR-only line ends, the scanner's own
// entry, the builder's naming of nodes and the resolution of ids.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "petrinets/io/pn_ll_node_ids.h"
#include "petrinets/io/pn_ll_scaner.h"
#include "petrinets/io/pn_scan_messages.h"
#include "tests/petrinets/io/read_in_child.h"
#include "zorvel/error.h"

namespace {

using namespace PetriNets;

const std::string header = "PEP\nPTNet\nFORMAT_N\nPL\n";

TEST(LlReader, MessagesOfUnusualCharacters) {
    const struct {
        const char* title;
        std::string text, messages;
        bool net;
    } cases[] = {
        {"byte 233 where a name may start", header + "\xe9\n",
         "\nError: invalid character '\xe9', code 233 (file f.ll_net, line 5)\n", false},
        {"a zero byte is reported whole", header + std::string(1, '\0'),
         std::string("\nError: invalid character '\0', code 0 (file f.ll_net, line 5)\n", 62),
         false},
        {"lines ended by CR alone are all line 1", "PEP\r\rPTNet x\r",
         "\nError: invalid character ' ', code 32 (file f.ll_net, line 1)\n", false},
        {"without any LF, all after FORMAT_N is one skipped line",
         "PEP\rPTNet\rFORMAT_N\rPL\rTR\rTP\rPT\r",
         "\nError: unexpected EOF (file f.ll_net, line 1)\n", false},
        {"CR LF line ends", "PEP\r\nPTNet\r\nFORMAT_N\r\nPL\r\n\"p\"0@0M1\r\nTR\r\nTP\r\nPT\r\n",
         "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ReadResult result = read_in_child(read_llnet, c.text, "f.ll_net");
        EXPECT_EQ(result.messages, c.messages);
        EXPECT_EQ(result.net, c.net);
    }
}

TEST(LlReader, InvalidCharText) {
    EXPECT_EQ(invalid_char('?', "a.ll_net", 3),
              "invalid character '?', code 63 (file a.ll_net, line 3)");
}

TEST(LlReader, ScannerEntryOrdersTheNet) {
    std::istringstream input(header + "\"b\"0@0\n\"a\"0@0M1\nTR\n\"t\"0@0\nTP\n1<1\nPT\n2>1\n");
    pn_ll_peplexer scanner(input, "f.ll_net");
    EXPECT_EQ(scanner.yylex(), 0);
    std::unique_ptr<LLNet> net = scanner.take_net();
    ASSERT_EQ(net->places.size(), 2u);
    EXPECT_EQ(net->places[0]->name, "a");
    EXPECT_EQ(net->places[0]->number, 0u);
    EXPECT_EQ(net->places[0]->tokens, 1u);
    EXPECT_EQ(net->transitions[0]->preset[0], net->places[0]);
    EXPECT_EQ(net->transitions[0]->postset[0], net->places[1]);
}

TEST(LlReader, BuilderNamesNodes) {
    std::istringstream input;
    pn_ll_peplexer scanner(input, "f.ll_net");
    /* a line without name and id, an empty quoted name, two equal names */
    EXPECT_TRUE(scanner.insert_place(1));
    scanner.pending_name = "";
    EXPECT_TRUE(scanner.insert_place(2));
    scanner.pending_name = "P1";
    EXPECT_TRUE(scanner.insert_place(3));
    scanner.pending_name = "P1";
    EXPECT_TRUE(scanner.insert_place(4));
    scanner.pending_id = 9;
    EXPECT_TRUE(scanner.insert_transition(5));
    std::unique_ptr<LLNet> net = scanner.take_net();
    ASSERT_EQ(net->places.size(), 4u);
    EXPECT_EQ(net->places[0]->name, "P1");
    EXPECT_EQ(net->places[1]->name, "P2");
    EXPECT_EQ(net->places[2]->name, "P1");
    EXPECT_EQ(net->places[3]->name, "P1");
    EXPECT_EQ(net->transitions[0]->name, "T9");
}

// Ids resolve alike whichever way holds them: positions while each id is
// its position plus one, flat pages while they stay dense, a hash map once
// one is far beyond the count; ids never entered are not found.
TEST(LlReader, NodeIdsResolveInEveryWay) {
    const struct {
        const char* title;
        std::vector<std::uint32_t> ids;
    } cases[] = {
        {"positions", {1, 2, 3, 4}},
        {"dense, out of order", {3, 1, 4, 2, 9, 5000}},
        {"dense, then sparse", {2, 1, 7, 4000000000u, 3}},
        {"sparse from the start", {4000000000u, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::vector<std::unique_ptr<LLplace>> owned;
        std::vector<LLplace*> nodes;
        LLNodeIds<LLplace> ids;
        for (std::uint32_t id : c.ids) {
            owned.push_back(std::make_unique<LLplace>());
            ids.insert(id, owned.back().get(), nodes);
            nodes.push_back(owned.back().get());
        }
        for (std::size_t k = 0; k < c.ids.size(); ++k)
            EXPECT_EQ(ids.find(c.ids[k], nodes), nodes[k]) << c.ids[k];
        for (std::uint32_t missing : {6u, 4097u, 3999999999u, 4294967295u})
            EXPECT_EQ(ids.find(missing, nodes), nullptr) << missing;
    }
}

// Only an Error of the read itself fails it: one reported before does not.
TEST(LlReader, EarlierErrorDoesNotFailALaterRead) {
    auto reads = [](std::istream& good, const std::string& file) {
        std::string good_text(std::istreambuf_iterator<char>(good), {});
        auto read = [&file](const std::string& text) {
            std::istringstream input(text);
            return read_llnet(input, file) != nullptr;
        };
        Error("an earlier task failed");
        bool first = read(good_text);
        bool bad = read(header + "\xe9\n");
        bool after_bad = read(good_text);
        return first && !bad && after_bad;
    };
    ReadResult result = read_in_child(reads, header + "\"p\"0@0M1\nTR\nTP\nPT\n", "f.ll_net");
    EXPECT_TRUE(result.net) << result.messages;
}

} // namespace
