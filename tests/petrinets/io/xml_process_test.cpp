// The XML readers of branching and merged processes on documents parsed in
// memory: page order, original nodes, cut-off words and flags, occurrence
// depths and tokens, and the signs an STG prefix gets after reading.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "petrinets/io/xml_net.h"

namespace {

using namespace PetriNets;

// Parses `text`; the net element is the first child of the first element.
struct ProcessDocument {
    std::unique_ptr<XMLDoc> doc;
    XMLNode net;

    explicit ProcessDocument(const std::string& text) {
        std::istringstream in(text);
        doc = parse_xml(in);
        if (doc)
            net = XMLNode(doc->first_node()).first_child();
    }
};

// The document and the identifier map are destroyed on return while the callers go on using the
// process, so it must not depend on either. A document that does not parse is recorded with
// EXPECT, since ASSERT needs a function returning void.
template <class ProcessT> bool read(ProcessT& process, const std::string& text) {
    ProcessDocument document(text);
    EXPECT_TRUE(document.doc);
    IdMap ids;
    return from_xml(process, document.net, ids);
}

// Turns a cut-off word into text so that its forms can be compared as strings. The order of the
// questions matters: events() is dereferenced only after the forms without a list, which are no
// cut-off, empty, unknown and single event, have been ruled out.
template <class Event> std::string cut_off_text(const Event* event) {
    const auto& word = event->cut_off;
    if (!word.is_cut_off())
        return "-";
    if (word.is_empty_configuration())
        return "{}";
    if (word.is_unknown())
        return "?";
    if (const auto* single = word.single_event())
        return "{" + single->get_name() + "}";
    std::string text;
    for (const auto* event : *word.events())
        text += (text.empty() ? "{" : " ") + event->get_name();
    return text + "}";
}

// A low-level original net with one place p and one transition t.
const std::string ll_original = R"(<original_net><net type="low_level_net"><page>
<place id="p"><name><text>p</text></name><initialMarking><text>1</text></initialMarking></place>
<transition id="t"><name><text>t</text></name></transition>
</page></net></original_net>)";

// Page order makes z4, z3, z2, z1 and z0 the events e0 to e4. A cut-off without a correspondent is
// unknown, an empty correspondent is the empty configuration, and one with refs lists its events
// in document order. For z0 the refs z2, z4 and z1 give "{e2 e0 e3}": the skipped element is
// passed over, and the second correspondent, which would add e1, has no effect.
TEST(BranchingProcessXml, CutOffWordsOfEveryForm) {
    /* identifiers in reverse order: numbers follow the page, not the ids */
    LLBP process;
    ASSERT_TRUE(read(process, R"(<pnml><net type="branching_process:low_level_net">)" +
                                  ll_original + R"(<page>
<transition id="z4"><originalNode ref="t"/></transition>
<transition id="z3"><originalNode ref="t"/><cut-off/></transition>
<transition id="z2"><originalNode ref="t"/><cut-off><correspondent/></cut-off></transition>
<transition id="z1"><originalNode ref="t"/><cut-off><correspondent><ref>z4</ref></correspondent></cut-off></transition>
<transition id="z0"><originalNode ref="t"/><cut-off>
  <correspondent><ref>z2</ref><skipped>z3</skipped><ref>z4</ref><ref>z1</ref></correspondent>
  <correspondent><ref>z3</ref></correspondent></cut-off></transition>
<place id="y0"><originalNode ref="p"/></place>
<place id="y1"><originalNode ref="p"/></place>
<arc source="y0" target="z4"/><arc source="z4" target="y1"/>
</page></net></pnml>)"));
    ASSERT_EQ(process.transitions.size(), 5u);
    const char* const expected[] = {"-", "?", "{}", "{e0}", "{e2 e0 e3}"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(process.transitions[i]->number, i);
        EXPECT_EQ(cut_off_text(process.transitions[i]), expected[i]) << "e" << i;
        EXPECT_EQ(process.transitions[i]->original, process.original_net.transitions[0]);
    }
    ASSERT_EQ(process.places.size(), 2u);
    // No arc leads into y0, so it has no pre-event, while y1 is produced by z4, which is e0.
    EXPECT_EQ(process.places[0]->pre_event, nullptr);
    EXPECT_EQ(process.places[1]->pre_event, process.transitions[0]);
    EXPECT_EQ(process.places[0]->original, process.original_net.places[0]);
    EXPECT_EQ(process.transitions[0]->preset.size(), 1u);
}

// A condition holds one pre-event, so the second arc into c1 replaces e0 with e1, while the
// postset of e0 keeps c1. With such input the two directions of an arc do not agree.
TEST(BranchingProcessXml, LaterArcIntoAConditionSetsItsPreEvent) {
    LLBP process;
    ASSERT_TRUE(read(process, R"(<pnml><net type="branching_process:low_level_net">)" +
                                  ll_original + R"(<page>
<place id="c0"><originalNode ref="p"/></place>
<place id="c1"><originalNode ref="p"/></place>
<transition id="e0"><originalNode ref="t"/></transition>
<transition id="e1"><originalNode ref="t"/></transition>
<arc source="e0" target="c1"/><arc source="e1" target="c1"/>
</page></net></pnml>)"));
    EXPECT_EQ(process.places[1]->pre_event, process.transitions[1]);
    EXPECT_EQ(process.transitions[0]->postset.size(), 1u) << "recorded at its event only";
}

// An event gets a definite sign in place of a toggle, and that sign depends on the value its
// signal has before the event. Output a starts as ?, so a value must be chosen first; the chain
// e0, e1, e2 then takes a from 0 to 1 and back.
TEST(BranchingProcessXml, STGPrefixGetsSignsAndValues) {
    STGBP prefix;
    testing::internal::CaptureStderr();
    const bool read_well = read(prefix, R"(<pnml><net type="branching_process:STG">
<original_net><net type="STG"><page>
<signal id="sa" type="output" initialValue="?"><name><text>a</text></name></signal>
<signal id="sb" type="input" initialValue="1"><name><text>b</text></name></signal>
<place id="p"><name><text>p</text></name><initialMarking><text>1</text></initialMarking></place>
<place id="q"><name><text>q</text></name></place>
<transition id="ta"><name><text>a~</text></name><signal ref="sa" sign="~"/></transition>
<transition id="tb"><name><text>b-</text></name><signal ref="sb" sign="-"/></transition>
<arc source="p" target="ta"/><arc source="ta" target="q"/><arc source="q" target="tb"/><arc source="tb" target="p"/>
</page></net></original_net>
<page>
<place id="c0"><originalNode ref="p"/></place>
<place id="c1"><originalNode ref="q"/></place>
<place id="c2"><originalNode ref="p"/></place>
<place id="c3"><originalNode ref="q"/></place>
<transition id="e0"><originalNode ref="ta"/></transition>
<transition id="e1"><originalNode ref="tb"/></transition>
<transition id="e2"><originalNode ref="ta"/><cut-off><correspondent><ref>e0</ref></correspondent></cut-off></transition>
<arc source="c0" target="e0"/><arc source="e0" target="c1"/><arc source="c1" target="e1"/>
<arc source="e1" target="c2"/><arc source="c2" target="e2"/><arc source="e2" target="c3"/>
</page></net></pnml>)");
    // There is one message, for a alone, because b has its value in the document.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\nWarning: signal a is assigned initial value 0\n");
    ASSERT_TRUE(read_well);
    /* a~ rises from the assumed 0, b- falls from 1, a~ falls again */
    std::string signs;
    // The sign serves as an index, which works only while the sign constants are numbered in the
    // order of these characters.
    for (const STGevent* event : prefix.transitions)
        signs += "+-~"[event->sign];
    EXPECT_EQ(signs, "+--");
    ASSERT_EQ(prefix.original_net.signals.size(), 2u);
    EXPECT_EQ(prefix.original_net.signals[0]->name, "b");
    EXPECT_EQ(prefix.original_net.signals[0]->initial_value, STGsignal::HIGH);
    // The chosen value is written back to the original net, where a was read as unknown. Inputs
    // come first, so a has index 1 although it is declared before b.
    EXPECT_EQ(prefix.original_net.signals[1]->initial_value, STGsignal::LOW);
    EXPECT_EQ(cut_off_text(prefix.transitions[2]), "{e0}");
}

// The cut-off of a merged process is a plain flag: the content of its element is not resolved, so
// the reference to the undeclared nowhere does not make the read fail. Depths are read as a
// leading number, " +1" as 1 and "7 deep" as 7.
TEST(MergedProcessXml, DepthsTokensAndCutOffFlags) {
    LLMP process;
    ASSERT_TRUE(
        read(process, R"(<pnml><net type="merged_process:low_level_net">)" + ll_original + R"(<page>
<place id="c0"><originalNode ref="p"/><occurrence_depth><text> +1</text></occurrence_depth><initialMarking><text>1</text></initialMarking></place>
<place id="c1"><originalNode ref="p"/><occurrence_depth><text>7 deep</text></occurrence_depth></place>
<transition id="e0"><originalNode ref="t"/></transition>
<transition id="e1"><originalNode ref="t"/><cut-off>anything<correspondent><ref>nowhere</ref></correspondent></cut-off></transition>
<arc source="c0" target="e0"/><arc source="e0" target="c1"/><arc source="c1" target="e1"/><arc source="e1" target="c0"/>
</page></net></pnml>)"));
    ASSERT_EQ(process.places.size(), 2u);
    EXPECT_EQ(process.places[0]->occurrence_depth, 1u);
    EXPECT_EQ(process.places[0]->tokens, 1u);
    EXPECT_EQ(process.places[1]->occurrence_depth, 7u);
    // Without an initialMarking of its own c1 has 0 tokens, although its original place p has 1.
    EXPECT_EQ(process.places[1]->tokens, 0u);
    EXPECT_EQ(process.places[0]->original, process.original_net.places[0]);
    ASSERT_EQ(process.transitions.size(), 2u);
    EXPECT_FALSE(process.transitions[0]->cut_off);
    EXPECT_TRUE(process.transitions[1]->cut_off);
    EXPECT_EQ(process.transitions[1]->original, process.original_net.transitions[0]);
    EXPECT_EQ(process.places[0]->preset.size(), 1u);
    EXPECT_EQ(process.places[0]->preset[0], process.transitions[1]);
}

// The net element of another kind: false without a message, as for the
// plain kinds.
TEST(ProcessXml, OtherTypeIsNotRead) {
    // The type shares its first half with the low-level merged reader and its second half with the
    // STG prefix reader, so matching either half alone would wrongly accept it.
    const std::string text =
        R"(<pnml><net type="merged_process:STG">)" + ll_original + R"(<page/></net></pnml>)";
    testing::internal::CaptureStderr();
    STGBP stg_prefix;
    LLBP ll_prefix;
    LLMP ll_merged;
    EXPECT_FALSE(read(stg_prefix, text));
    EXPECT_FALSE(read(ll_prefix, text));
    EXPECT_FALSE(read(ll_merged, text));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
