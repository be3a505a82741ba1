// The XML net readers on documents parsed in memory: the key hash, the
// identifier map with its node types, and what from_xml builds for
// low-level nets and STGs (order, numbers, tokens, arcs, signals, labels).
#include <gtest/gtest.h>

#include <sstream>

#include "petrinets/io/xml_net.h"

namespace {

using namespace PetriNets;

// The exact numbers pin the hash function itself, so a change to its start value or mixing fails
// here even if equal texts still hash alike. The last key is one byte above 0x7F: 0xE9 is -23 as a
// signed char and 233 as an unsigned one, so its expected hash also fixes how the byte is widened.
TEST(PcharHasher, MixesSignedCharacters) {
    struct HashCase {
        const char* key;
        std::size_t hash;
    };
    const HashCase cases[] = {{"", 12345u},
                              {"a", 2655233105u},
                              {"p1", 3371356723u},
                              {"low_level_net", 1765514851u},
                              {"\xe9", 2655232969u}};
    for (const HashCase& c : cases)
        EXPECT_EQ(pchar_hasher()(c.key), c.hash) << c.key;
    // The std::string holds its own copy of the characters, so its pointer differs from the
    // literal's and a comparison of addresses would fail here.
    std::string a = "p1";
    EXPECT_TRUE(pchar_comparator()(a.c_str(), "p1"));
    EXPECT_FALSE(pchar_comparator()("p1", "P1"));
}

// An entry keeps a pointer together with the type it was declared with: as() returns the pointer
// for exactly that type and null for another. Callers can so tell a reference to the wrong kind of
// node from an unknown identifier, for which find() itself returns null.
TEST(IdMapTest, DeclaresOnceAndResolvesOnlyToTheDeclaredType) {
    IdMap ids;
    LLplace place;
    transition tr;
    STGsignal signal;
    std::string id = "x";
    EXPECT_TRUE(ids.declare("p", &place));
    EXPECT_TRUE(ids.declare(id.c_str(), &tr));
    EXPECT_FALSE(ids.declare("x", &signal)) << "keys compare as texts";
    EXPECT_TRUE(ids.declare("s", &signal));
    EXPECT_EQ(ids.size(), 3u);

    EXPECT_EQ(ids.find("p")->as<LLplace>(), &place);
    EXPECT_EQ(ids.find("p")->as<transition>(), nullptr);
    EXPECT_EQ(ids.find("p")->as<STGplace>(), nullptr);
    // The refused declaration left the first owner in place, so x still leads to the transition.
    EXPECT_EQ(ids.find("x")->as<transition>(), &tr);
    EXPECT_EQ(ids.find("s")->as<STGsignal>(), &signal);
    EXPECT_EQ(ids.find("s")->as<LLplace>(), nullptr);
    EXPECT_EQ(ids.find("X"), nullptr);
}

// Parses `text`; the net element is the first child of the first element.
struct NetDocument {
    // The document owns the nodes and net is a handle into them, so this object must stay alive
    // while net is in use.
    std::unique_ptr<XMLDoc> doc;
    XMLNode net;

    explicit NetDocument(const std::string& text) {
        std::istringstream in(text);
        doc = parse_xml(in);
        if (doc)
            net = XMLNode(doc->first_node()).first_child();
    }
};

template <class Node> std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> result;
    for (const Node* node : nodes)
        result.push_back(node->name);
    return result;
}

template <class Array> std::vector<std::string> adjacent(const Array& nodes) {
    std::vector<std::string> result;
    for (const auto* node : nodes)
        result.push_back(node->name);
    return result;
}

// The page is laid out against the order of the result. Two arcs come before the nodes they join,
// so arcs can be resolved only once those nodes are declared. Transition t is named tt: sorting by
// identifier would put it before u, while shortlex by name puts the shorter u first. In the same
// way p2 precedes p10, although plain text order would reverse them.
TEST(LowLevelXml, NodesAreSortedAndNumberedAndArcsJoinThem) {
    NetDocument document(R"(<pnml><net type="low_level_net"><page>
        <arc source="t" target="p10"/>
        <arc source="p10" target="u"/>
        <place id="p10"><name><text>p10</text></name><initialMarking><text>+1</text></initialMarking></place>
        <transition id="u"><name><text>u</text></name></transition>
        <place id="p2"><name><text>p2</text></name><initialMarking><text>0</text></initialMarking></place>
        <transition id="t"><name><text>tt</text></name></transition>
        <arc source="p2" target="t"/>
        <arc source="u" target="p2"/>
        <arc source="p2" target="u"/>
        <Place id="ignored"/>
        <place id="pa"><name><text>a</text></name><initialMarking><text>3 tokens</text></initialMarking></place>
    </page></net></pnml>)");
    ASSERT_TRUE(document.net);
    LLNet net;
    IdMap ids;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(from_xml(net, document.net, ids));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    /* shortlex by name, numbered from 0 */
    EXPECT_EQ(names(net.places), (std::vector<std::string>{"a", "p2", "p10"}));
    EXPECT_EQ(names(net.transitions), (std::vector<std::string>{"u", "tt"}));
    for (std::size_t i = 0; i < net.places.size(); ++i)
        EXPECT_EQ(net.places[i]->number, i);
    for (std::size_t i = 0; i < net.transitions.size(); ++i)
        EXPECT_EQ(net.transitions[i]->number, i);
    // The marking is read as a leading number: "3 tokens" gives 3 and "+1" gives 1.
    EXPECT_EQ(net.places[0]->tokens, 3u);
    EXPECT_EQ(net.places[1]->tokens, 0u);
    EXPECT_EQ(net.places[2]->tokens, 1u);

    /* presets and postsets by number */
    const transition* u = net.transitions[0];
    const transition* tt = net.transitions[1];
    // In the page the arc from p10 comes before the one from p2. The preset lists them by place
    // number, 1 before 2, so the order of the arcs does not show.
    EXPECT_EQ(adjacent(u->preset), (std::vector<std::string>{"p2", "p10"}));
    EXPECT_EQ(adjacent(u->postset), (std::vector<std::string>{"p2"}));
    EXPECT_EQ(adjacent(tt->preset), (std::vector<std::string>{"p2"}));
    EXPECT_EQ(adjacent(tt->postset), (std::vector<std::string>{"p10"}));
    EXPECT_EQ(adjacent(net.places[1]->preset), (std::vector<std::string>{"u"}));
    EXPECT_EQ(adjacent(net.places[1]->postset), (std::vector<std::string>{"u", "tt"}));
    EXPECT_TRUE(net.places[0]->preset.empty() && net.places[0]->postset.empty());
    EXPECT_EQ(ids.size(), 5u);
}

// False without a message says that the element is of another kind, which leaves the report to the
// caller. The three texts fail on a different type, a missing type and the element name, where
// case counts.
TEST(LowLevelXml, OtherNetElementsAreLeftWithoutAMessage) {
    const char* const texts[] = {
        R"(<pnml><net type="STG"><page/></net></pnml>)",
        R"(<pnml><net><page/></net></pnml>)",
        R"(<pnml><Net type="low_level_net"><page/></Net></pnml>)",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        NetDocument document(text);
        LLNet net;
        IdMap ids;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(from_xml(net, document.net, ids));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    LLNet net;
    IdMap ids;
    EXPECT_FALSE(from_xml(net, XMLNode(), ids));
}

// The transitions come before the signals their labels refer to, so a label has to be resolved
// through the identifier map once the signals are known. Types are ordered input, output,
// internal, dummy; within the inputs b precedes aa because it is shorter. The children inside the
// signal element of t1 have no effect.
TEST(StgXml, SignalsAreSortedAndLabelsFindThem) {
    NetDocument document(R"(<pnml><net type="STG"><page>
        <transition id="t1"><name><text>b-</text></name><signal ref="sb" sign="-"><text>b</text><x/></signal></transition>
        <transition id="t0"><name><text>a~</text></name><signal ref="sa" sign="~"/></transition>
        <transition id="t2"><name><text>d</text></name><signal ref="sd" sign="+"/></transition>
        <place id="p0"><name><text>p0</text></name></place>
        <arc source="p0" target="t1"/>
        <arc source="t0" target="p0"/>
        <signal id="sd" type="dummy" initialValue="?"><name><text>d</text></name></signal>
        <signal id="sb" type="input" initialValue="1"><name><text>b</text></name></signal>
        <signal id="sa" type="output" initialValue="0"><name><text>a</text></name></signal>
        <signal id="sc" type="internal" initialValue="?"><name><text>c</text></name></signal>
        <signal id="sa2" type="input" initialValue="0"><name><text>aa</text></name></signal>
    </page></net></pnml>)");
    ASSERT_TRUE(document.net);
    STGNet net;
    IdMap ids;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(from_xml(net, document.net, ids));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    /* by type, then shortlex by name */
    std::vector<std::string> signal_names;
    for (const STGsignal* signal : net.signals)
        signal_names.push_back(signal->name);
    EXPECT_EQ(signal_names, (std::vector<std::string>{"b", "aa", "a", "c", "d"}));
    for (std::size_t i = 0; i < net.signals.size(); ++i)
        EXPECT_EQ(net.signals[i]->number, i);
    // Each bound is the index after the last signal of its type: the inputs are 0 and 1, the
    // output is 2, the internal signal is 3, and dummies run from 4 to the end.
    EXPECT_EQ(net.inputs_end, 2u);
    EXPECT_EQ(net.outputs_end, 3u);
    EXPECT_EQ(net.internals_end, 4u);
    EXPECT_EQ(net.signals[0]->initial_value, STGsignal::HIGH);
    EXPECT_EQ(net.signals[2]->initial_value, STGsignal::LOW);
    EXPECT_EQ(net.signals[3]->initial_value, STGsignal::UNKNOWN);
    EXPECT_EQ(net.signals[4]->type, STGsignal::DUMMY);

    /* labels: signal objects and signs */
    EXPECT_EQ(names(net.transitions), (std::vector<std::string>{"d", "a~", "b-"}));
    EXPECT_EQ(net.transitions[0]->label.signal, net.signals[4]);
    EXPECT_EQ(net.transitions[0]->label.sign, SIGN_PLUS);
    EXPECT_EQ(net.transitions[1]->label.signal, net.signals[2]);
    EXPECT_EQ(net.transitions[1]->label.sign, SIGN_TOGGLE);
    EXPECT_EQ(net.transitions[2]->label.signal, net.signals[0]);
    EXPECT_EQ(net.transitions[2]->label.sign, SIGN_MINUS);
    EXPECT_EQ(adjacent(net.places[0]->preset), (std::vector<std::string>{"a~"}));
    EXPECT_EQ(adjacent(net.places[0]->postset), (std::vector<std::string>{"b-"}));
}

// Signals are read before the type is refused, so a false result can leave the net partly filled:
// s stays in the list. Callers must not take a refused net for an empty one.
TEST(StgXml, WrongTypeEndsTheReadAfterTheSignalsWithoutAMessage) {
    NetDocument document(R"(<pnml><net type="low_level_net"><page>
        <signal id="s" type="input" initialValue="0"><name><text>s</text></name></signal>
    </page></net></pnml>)");
    STGNet net;
    IdMap ids;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(from_xml(net, document.net, ids));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(net.signals.size(), 1u);
}

} // namespace
