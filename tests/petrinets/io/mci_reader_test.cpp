// The .mci reader on files built in memory: the prefix and its original
// net, cut-off words, signals from the name prefixes, the size check and
// every index and count of a damaged file refused with an Error.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "petrinets/io/pn_mci_reader.h"

namespace {

using namespace PetriNets;

// Expected first in the captured stderr of each read here, including reads that then fail. The
// tests below therefore compare against this text plus whatever the case adds.
const std::string deprecation =
    "\nWarning: the legacy *.mci format is deprecated, as it does not store sufficient "
    "information for some applications and may result in errorneous output; you are STRONGLY "
    "ADVISED to switch to the new PNML-based format\n";
// Expected when the file is long enough for its counts but its content breaks the layout, and also
// when it is too short to hold the two counts at all, as with 7 zero bytes.
const std::string syntax = "\nError: incorrect syntax of f.mci\n";
// Expected when the size check fails: the two counts could be read, but they ask for more bytes
// than the file has. Counts in the wrong byte order end here too, because they turn into huge
// numbers.
const std::string not_mci =
    "\nError: \"f.mci\" is not in the *.mci format (or not little-endian)\n";

/* a .mci file in memory */

struct Condition {
    // Index into MciSpec::places, starting at 1; the damaged cases use 0 and one past the last
    // place, and both must be refused.
    std::uint32_t place; // 1-based
    // Events are numbered from 1 as well, so 0 is free to mean "no producer", which makes the
    // condition an initial one.
    std::uint32_t pre_event;
    // Numbered from 1. The record has no length field and encode() closes it with a 0, so a 0 in
    // this list would end the record early.
    std::vector<std::uint32_t> post_events;
};

// The content of a file as plain lists, which encode() turns into bytes without checking anything.
// A test can therefore describe a damaged file simply by putting a wrong index in a list or
// setting an override that disagrees with the lists.
struct MciSpec {
    // Entry k gives the transition of the event numbered k + 1 in the file, which the reader names
    // e<k>.
    std::vector<std::uint32_t> event_transitions; // 1-based
    std::vector<Condition> conditions;
    // Event number from 1, then its correspondent: 0 for the empty configuration, -1 for unknown,
    // otherwise an event number. The second half is signed only for the sake of -1 and of the
    // refused value -2.
    std::vector<std::pair<std::uint32_t, std::int32_t>> cut_offs;
    // Each group is written as its values followed by a 0, and an empty group ends the whole list.
    // A group given here must therefore be non-empty and free of zeros, or the words after it
    // shift their meaning.
    std::vector<std::vector<std::uint32_t>> groups;
    std::vector<std::string> places, transitions;
    // overrides of what the lists above give
    std::optional<std::uint32_t> place_count, transition_count, max_length;
    // Text between the place names and the transition names. Left empty it becomes a single zero
    // byte, which is what the reader demands; any other text is a syntax error.
    std::string separator;
    // false: the last transition name ends at the end of the file, without
    // its zero byte and the closing empty name the writer adds
    bool last_zero = true;
};

// Appends the value low byte first, whatever the byte order of the host: 5 becomes 05 00 00 00.
void put(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// Writes the sections in the order the reader expects: condition count, event count, the
// transition of each event, condition records, cut-off pairs, groups, the three name figures, then
// the names. The lists of variable length carry no count and end with a 0 word, so one missing or
// extra word moves everything behind it.
std::string encode(const MciSpec& spec) {
    std::string out;
    put(out, static_cast<std::uint32_t>(spec.conditions.size()));
    put(out, static_cast<std::uint32_t>(spec.event_transitions.size()));
    for (std::uint32_t t : spec.event_transitions)
        put(out, t);
    // A record takes three words plus one for each post-event, so {1, 0, {1}} becomes 1 0 1 0, and
    // a condition without consumers such as {1, 3, {}} becomes 1 3 0.
    for (const Condition& c : spec.conditions) {
        put(out, c.place);
        put(out, c.pre_event);
        for (std::uint32_t e : c.post_events)
            put(out, e);
        put(out, 0);
    }
    for (const auto& [event, correspondent] : spec.cut_offs) {
        put(out, event);
        // The cast keeps the bit pattern, so -1 is stored as FF FF FF FF and -2 as FE FF FF FF.
        put(out, static_cast<std::uint32_t>(correspondent));
    }
    // Ends the cut-off list. Only a 0 in the event position does so; the 0 in the pair {3, 0} is a
    // correspondent.
    put(out, 0);
    for (const auto& group : spec.groups) {
        for (std::uint32_t v : group)
            put(out, v);
        put(out, 0);
    }
    // A group that starts with its own end closes the list of groups.
    put(out, 0);
    // The default for maxlen is the longest name of either kind, without its zero byte. For
    // two_signals() this is 4, from "O.a+", as the place names have 3 bytes.
    std::size_t longest = 0;
    for (const auto* names : {&spec.places, &spec.transitions})
        for (const std::string& name : *names)
            longest = std::max(longest, name.size());
    // An override changes only the number written; the names that follow stay as listed, so count
    // and content can be made to disagree.
    put(out, spec.place_count.value_or(static_cast<std::uint32_t>(spec.places.size())));
    put(out, spec.transition_count.value_or(static_cast<std::uint32_t>(spec.transitions.size())));
    put(out, spec.max_length.value_or(static_cast<std::uint32_t>(longest)));
    for (const std::string& name : spec.places)
        out += name + '\0';
    out += spec.separator + '\0';
    for (const std::string& name : spec.transitions)
        out += name + '\0';
    // Removing the last byte strips the zero of the last transition name. Without transitions that
    // byte would belong to the separator, so the closing zero is written as usual in that case.
    if (!spec.last_zero && !spec.transitions.empty())
        out.pop_back();
    else
        out += '\0';
    return out;
}

// Two concurrent signals a (output) and b (input), and a dummy t1:
//   c0 (pa0) -> e0 (a+) -> c2 (pa1) -> e2 (a-) -> c4 (pa0)
//   c1 (pb0) -> e1 (b+) -> c3 (pb1) -> e3 (b-) -> c5 (pb0)
//   c6 (pa0), initial, -> e4 (t1) -> c7 (pb1)
// e2 is a cut-off with the empty configuration as correspondent, e3 one
// with e0, e4 one with an unknown correspondent; i.b+ is written last.
MciSpec two_signals() {
    MciSpec spec;
    spec.places = {"pa0", "pa1", "pb0", "pb1"};
    // The position in this list, from 1, is what event_transitions refers to; i.b+ stands last, so
    // the file order differs from both sorted orders the reader tests expect.
    spec.transitions = {"O.a+", "O.a-", "i.b-", "t1", "i.b+"};
    // e0 is transition 1 (O.a+), e1 is 5 (i.b+), e2 is 2 (O.a-), e3 is 3 (i.b-) and e4 is 4 (t1).
    spec.event_transitions = {1, 5, 2, 3, 4};
    // Read as {place, pre-event, post-events}: {2, 1, {3}} is c2 on pa1, produced by e0 and
    // consumed by e2. Three records have pre-event 0, two on pa0 and one on pb0, which gives the 2
    // tokens and 1 token expected in the original net.
    spec.conditions = {{1, 0, {1}}, {3, 0, {2}}, {2, 1, {3}}, {4, 2, {4}},
                       {1, 3, {}},  {3, 4, {}},  {1, 0, {5}}, {4, 5, {}}};
    spec.cut_offs = {{3, 0}, {4, 1}, {5, -1}};
    // The groups leave no trace in describe(); they are here so that the reader has to step over
    // two groups of different length to reach the names.
    spec.groups = {{7, 7}, {1}};
    return spec;
}

// Keeps the order of the vector, so the expected texts also fix the order of the arcs. An empty
// list gives "[ ]".
template <class Nodes> std::string names_of(const Nodes& nodes) {
    std::string text = "[";
    for (const auto* node : nodes)
        text += " " + node->get_name();
    return text + " ]";
}

// Tests the special kinds first, because only a cut-off with a real correspondent has an event
// whose name can be asked for. An event that is no cut-off adds nothing to its line.
template <class Event> std::string cut_off_text(const Event* event) {
    const auto& word = event->cut_off;
    if (!word.is_cut_off())
        return "";
    if (word.is_empty_configuration())
        return " cut-off {}";
    if (word.is_unknown())
        return " cut-off ?";
    return " cut-off {" + word.single_event()->get_name() + "}";
}

// Everything the reader builds, in vector order.
template <class BP> std::string describe(const BP& prefix) {
    // Serves both STGBP and LLBP. The parts on signs, labels and signals sit behind if constexpr,
    // since those members are used for the STG type only and need not exist in the other.
    std::ostringstream out;
    for (const auto* c : prefix.places)
        out << c->get_name() << " " << c->original->name << " pre "
            << (c->pre_event ? c->pre_event->get_name() : "-") << " " << names_of(c->postset)
            << "\n";
    for (const auto* e : prefix.transitions) {
        out << e->get_name() << " " << e->original->name;
        if constexpr (std::is_same_v<BP, STGBP>)
            out << " "
                << "+-~"[e->sign];
        out << " " << names_of(e->preset) << names_of(e->postset) << cut_off_text(e) << "\n";
    }
    for (const auto* p : prefix.original_net.places)
        out << p->number << " " << p->name << " tokens " << p->tokens << " " << names_of(p->preset)
            << names_of(p->postset) << "\n";
    for (const auto* t : prefix.original_net.transitions) {
        // The sign characters are picked by using the enum value as an index into the literal: 0
        // gives +, 1 gives - and 2 gives ~.
        out << t->number << " " << t->name;
        if constexpr (std::is_same_v<BP, STGBP>)
            out << " " << t->label.signal->name << " "
                << "+-~"[t->label.sign];
        out << " " << names_of(t->preset) << names_of(t->postset) << "\n";
    }
    if constexpr (std::is_same_v<BP, STGBP>)
        for (const STGsignal* s : prefix.original_net.signals)
            out << "signal " << s->number << " " << s->name << " type " << int(s->type) << " value "
                << "01?"[s->initial_value] << "\n";
    return out.str();
}

// Takes the reader as a function pointer, so the same bytes can go through readMCI and
// readMCI_base and the return type is deduced from it.
template <class Result>
Result read_bytes(Result (*reader)(std::istream&, const std::string&), const std::string& bytes,
                  std::string& messages) {
    std::istringstream in(bytes);
    // The capture spans just the read, so that messages holds the reader's output and nothing
    // printed by the test itself.
    testing::internal::CaptureStderr();
    Result result = reader(in, "f.mci");
    messages = testing::internal::GetCapturedStderr();
    return result;
}

std::unique_ptr<STGBP> read_stg(const std::string& bytes, std::string& messages) {
    return read_bytes(&readMCI, bytes, messages);
}

// The file stores no arcs or marking for the original net, so the last part of the expected text
// shows what is rebuilt from the prefix: arcs from the surroundings of the events, tokens from the
// initial conditions. Transitions are renumbered by their names without type prefix, hence b+ is 2
// although it is fifth in the file.
TEST(MCIReader, ReadsAnSTGPrefix) {
    std::string messages;
    std::unique_ptr<STGBP> prefix = read_stg(encode(two_signals()), messages);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(messages, deprecation);
    /* original transitions by name: a+ a- b+ b- t1; signals b, a, t1 */
    EXPECT_EQ(describe(*prefix), "c0 pa0 pre - [ e0 ]\n"
                                 "c1 pb0 pre - [ e1 ]\n"
                                 "c2 pa1 pre e0 [ e2 ]\n"
                                 "c3 pb1 pre e1 [ e3 ]\n"
                                 "c4 pa0 pre e2 [ ]\n"
                                 "c5 pb0 pre e3 [ ]\n"
                                 "c6 pa0 pre - [ e4 ]\n"
                                 "c7 pb1 pre e4 [ ]\n"
                                 "e0 a+ + [ c0 ][ c2 ]\n"
                                 "e1 b+ + [ c1 ][ c3 ]\n"
                                 "e2 a- - [ c2 ][ c4 ] cut-off {}\n"
                                 "e3 b- - [ c3 ][ c5 ] cut-off {e0}\n"
                                 "e4 t1 ~ [ c6 ][ c7 ] cut-off ?\n"
                                 "0 pa0 tokens 2 [ a- ][ a+ t1 ]\n"
                                 "1 pa1 tokens 0 [ a+ ][ a- ]\n"
                                 "2 pb0 tokens 1 [ b- ][ b+ ]\n"
                                 "3 pb1 tokens 0 [ b+ t1 ][ b- ]\n"
                                 "0 a+ a + [ pa0 ][ pa1 ]\n"
                                 "1 a- a - [ pa1 ][ pa0 ]\n"
                                 "2 b+ b + [ pb0 ][ pb1 ]\n"
                                 "3 b- b - [ pb1 ][ pb0 ]\n"
                                 "4 t1 t1 ~ [ pa0 ][ pb1 ]\n"
                                 "signal 0 b type 0 value 0\n"
                                 "signal 1 a type 1 value 0\n"
                                 "signal 2 t1 type 3 value ?\n");
}

// Same bytes as the test above, but the type prefixes stay in the names. That changes the sort
// order and with it the transition numbers and arc orders, while the conditions, events and
// cut-offs keep their numbering.
TEST(MCIReader, LowLevelTwinKeepsTheNames) {
    std::string messages;
    std::unique_ptr<LLBP> prefix = read_bytes(&readMCI_base<LLBP>, encode(two_signals()), messages);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(messages, deprecation);
    /* transitions by their full names: t1 is shortest, O. before i. */
    EXPECT_EQ(describe(*prefix), "c0 pa0 pre - [ e0 ]\n"
                                 "c1 pb0 pre - [ e1 ]\n"
                                 "c2 pa1 pre e0 [ e2 ]\n"
                                 "c3 pb1 pre e1 [ e3 ]\n"
                                 "c4 pa0 pre e2 [ ]\n"
                                 "c5 pb0 pre e3 [ ]\n"
                                 "c6 pa0 pre - [ e4 ]\n"
                                 "c7 pb1 pre e4 [ ]\n"
                                 "e0 O.a+ [ c0 ][ c2 ]\n"
                                 "e1 i.b+ [ c1 ][ c3 ]\n"
                                 "e2 O.a- [ c2 ][ c4 ] cut-off {}\n"
                                 "e3 i.b- [ c3 ][ c5 ] cut-off {e0}\n"
                                 "e4 t1 [ c6 ][ c7 ] cut-off ?\n"
                                 "0 pa0 tokens 2 [ O.a- ][ t1 O.a+ ]\n"
                                 "1 pa1 tokens 0 [ O.a+ ][ O.a- ]\n"
                                 "2 pb0 tokens 1 [ i.b- ][ i.b+ ]\n"
                                 "3 pb1 tokens 0 [ t1 i.b+ ][ i.b- ]\n"
                                 "0 t1 [ pa0 ][ pb1 ]\n"
                                 "1 O.a+ [ pa0 ][ pa1 ]\n"
                                 "2 O.a- [ pa1 ][ pa0 ]\n"
                                 "3 i.b+ [ pb0 ][ pb1 ]\n"
                                 "4 i.b- [ pb1 ][ pb0 ]\n");
}

// Each case damages the two-signal file (or builds a small one); the read
// must end with the messages given and no net.
struct Refused {
    const char* title;
    std::string bytes;
    std::string messages; // after the deprecation Warning
};

// Applies one change to a fresh two_signals(), so no case sees the damage of another. The
// parameter is a plain function pointer, which limits the lambdas to ones without captures.
std::string with(void (*change)(MciSpec&)) {
    MciSpec spec = two_signals();
    change(spec);
    return encode(spec);
}

// The smallest file: no nodes at all, 30 bytes.
MciSpec empty_spec() { return MciSpec(); }

// Each index case uses the nearest bad value, such as 6 with five events or 5 with four places.
// The transition count is raised to 7 rather than 6 because the closing zero byte could pass for
// an empty sixth name. In the last case e2 becomes a second rise of a, directly after e0, which
// gives the trace a+, a+/1.
std::vector<Refused> refused_files() {
    // Exchanging the outer bytes turns the condition count 8 into 0x08000000, over 134 million
    // conditions, far more than the file can hold. The event count stays as it was.
    std::string big_endian = encode(two_signals());
    std::swap(big_endian[0], big_endian[3]);
    return {
        {"one byte short of the size its counts need", encode(empty_spec()).substr(0, 29), not_mci},
        {"counts written big-endian", big_endian, not_mci},
        {"a condition count near 2^32",
         [] {
             // A condition takes at least 12 bytes, so this count needs about 51 GB. Computed in
             // 32 bits the need would wrap to 30 - 12 = 18 bytes, and the 130 bytes built here
             // would seem enough; the case thus demands wider arithmetic.
             std::string bytes = encode(empty_spec());
             bytes.replace(0, 4, "\xff\xff\xff\xff");
             return bytes + std::string(100, '\0');
         }(),
         not_mci},
        {"shorter than the 8 bytes of the counts", std::string(7, '\0'), syntax},
        {"pre-event beyond the events", with([](MciSpec& s) { s.conditions[2].pre_event = 6; }),
         syntax},
        {"post-event beyond the events",
         with([](MciSpec& s) { s.conditions[0].post_events = {6}; }), syntax},
        {"place index 0", with([](MciSpec& s) { s.conditions[3].place = 0; }), syntax},
        {"place index beyond the places", with([](MciSpec& s) { s.conditions[3].place = 5; }),
         syntax},
        {"transition index 0", with([](MciSpec& s) { s.event_transitions[1] = 0; }), syntax},
        {"transition index beyond the transitions",
         with([](MciSpec& s) { s.event_transitions[1] = 6; }), syntax},
        {"cut-off event beyond the events", with([](MciSpec& s) { s.cut_offs[0].first = 6; }),
         syntax},
        {"correspondent beyond the events", with([](MciSpec& s) { s.cut_offs[0].second = 6; }),
         syntax},
        {"correspondent below -1", with([](MciSpec& s) { s.cut_offs[0].second = -2; }), syntax},
        {"a name one byte longer than maxlen", with([](MciSpec& s) { s.max_length = 3; }), syntax},
        {"a non-empty separator", with([](MciSpec& s) { s.separator = "x"; }), syntax},
        {"fewer names than counted", with([](MciSpec& s) { s.transition_count = 7; }), syntax},
        {"a place count near 2^32 is never allocated",
         with([](MciSpec& s) { s.place_count = UINT32_MAX; }), syntax},
        {"a transition count near 2^32 is never allocated",
         with([](MciSpec& s) { s.transition_count = UINT32_MAX; }), syntax},
        {"the end of the file in the cut-off list",
         /* counts, 5 events, 8 conditions in 29 words, one and a half pairs */
         encode(two_signals()).substr(0, 4 * (2 + 5 + 29 + 3)), syntax},
        {"a group without its end",
         [] {
             // The 20 bytes kept are the counts, the end of the cut-off list and the values 1 and
             // 2. Ten bytes of 01 bring the file back to 30, the least its zero counts need, so
             // the size check passes. None of the added words is 0, and the group runs into the
             // end of the file.
             MciSpec spec;
             spec.groups = {{1, 2}};
             std::string bytes = encode(spec);
             /* drop everything after the group's values: its 0 and the rest */
             return bytes.substr(0, 8 + 4 + 8) + std::string(10, '\x01');
         }(),
         syntax},
        {"a cycle: a condition both produced and consumed by e0",
         [] {
             // The first condition is initial and feeds e0, the second has e0 as both pre-event
             // and post-event. All indices are valid, so the layout is accepted and only the check
             // for causal order can object.
             MciSpec spec;
             spec.places = {"p"};
             spec.transitions = {"O.a+"};
             spec.event_transitions = {1};
             spec.conditions = {{1, 0, {1}}, {1, 1, {1}}};
             return encode(spec);
         }(),
         "\nError: the branching process is malformed: e0 causally precedes itself\n"},
        {"two prefixes cut to one name", with([](MciSpec& s) { s.transitions[3] = "I.a+"; }),
         "\nError: removing prefix from a transition name causes a collision: a+\n"},
        {"a name that is a sign after its prefix",
         with([](MciSpec& s) { s.transitions[3] = "O.+"; }),
         "\nError: transition has empty signal name: +\n"},
        {"a signal with two types: the later name by order is named",
         with([](MciSpec& s) { s.transitions[1] = "i.a-"; }),
         "\nError: signal a- is declared with multiple type modifiers\n"},
        {"an inconsistent STG", with([](MciSpec& s) { s.transitions[1] = "O.a+/1"; }),
         "\nError: the STG is inconsistent, signal a; trace:\na+, a+/1\n"},
    };
}

TEST(MCIReader, RefusesDamagedFiles) {
    for (const Refused& c : refused_files()) {
        SCOPED_TRACE(c.title);
        std::string messages;
        EXPECT_FALSE(read_stg(c.bytes, messages));
        EXPECT_EQ(messages, deprecation + c.messages);
    }
}

// The same files through the low-level twin: the layout errors are its own,
// the others come from the STG pass.
TEST(MCIReader, LowLevelTwinRefusesLayoutErrorsOnly) {
    // The expected message decides which kind a case is. With a layout error this reader must fail
    // with the same text; in the other cases, such as the cycle or the name collision, it must
    // return a prefix and report nothing beyond the deprecation.
    for (const Refused& c : refused_files()) {
        SCOPED_TRACE(c.title);
        std::string messages;
        const bool layout_error = c.messages == syntax || c.messages == not_mci;
        EXPECT_EQ(!read_bytes(&readMCI_base<LLBP>, c.bytes, messages), layout_error);
        EXPECT_EQ(messages, deprecation + (layout_error ? c.messages : ""));
    }
}

TEST(MCIReader, AcceptsTheFormatsEdges) {
    // Inputs at the limit of what is accepted, each next to a refused one: maxlen 4 passes where 3
    // fails, and 30 bytes pass where 29 fail. With maxlen at UINT32_MAX, adding one for the zero
    // byte in 32 bits would give 0 and reject every name.
    const struct {
        const char* title;
        std::string bytes;
        std::string messages; // after the deprecation Warning
    } cases[] = {
        {"the smallest file: exactly the size its counts need", encode(empty_spec()), ""},
        {"names of exactly maxlen bytes", with([](MciSpec& s) { s.max_length = 4; }), ""},
        {"maxlen near 2^32 does not wrap", with([](MciSpec& s) { s.max_length = UINT32_MAX; }), ""},
        {"an empty place name", with([](MciSpec& s) { s.places.push_back(""); }), ""},
        {"a last name ending at the end of the file", with([](MciSpec& s) { s.last_zero = false; }),
         ""},
        {"a dummy with a sign", with([](MciSpec& s) { s.transitions[3] = "d.t1+"; }),
         "\nWarning: dummy transition t1+ cannot have sign\n"},
        {"a transition without events, its signal dead",
         with([](MciSpec& s) { s.transitions.push_back("I.z-"); }),
         "\nWarning: signal z is dead\n\nWarning: signal z is assigned initial value 0\n"},
        {"the same cut-off twice: the later correspondent holds", with([](MciSpec& s) {
             // two_signals() already pairs event 3 with 0, so this adds a second entry for e2.
             // Here only acceptance without a message is checked; LaterCutOffReplacesTheEarlierOne
             // checks which entry wins.
             s.cut_offs.push_back({3, 2});
         }),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        std::string messages;
        EXPECT_TRUE(read_stg(c.bytes, messages));
        EXPECT_EQ(messages, deprecation + c.messages);
    }
}

TEST(MCIReader, SmallestFileIsAnEmptyPrefix) {
    std::string messages;
    std::unique_ptr<STGBP> prefix = read_stg(encode(empty_spec()), messages);
    ASSERT_TRUE(prefix);
    EXPECT_TRUE(prefix->places.empty());
    EXPECT_TRUE(prefix->transitions.empty());
    EXPECT_TRUE(prefix->original_net.places.empty());
    // Seven words, namely two counts, two list ends and three name figures, make 28 bytes; the
    // separator and the closing empty name add one zero byte each.
    EXPECT_EQ(encode(empty_spec()).size(), 30u);
}

TEST(MCIReader, LaterCutOffReplacesTheEarlierOne) {
    MciSpec spec = two_signals();
    // Goes through changes between the kinds: e3 from unknown to the event e0, and e2 from e1 to
    // e0 to the empty configuration. Nothing of an earlier entry may remain, such as an unknown
    // mark or an old correspondent.
    spec.cut_offs = {{4, -1}, {4, 1}, {3, 2}, {3, 1}, {3, 0}};
    std::string messages;
    std::unique_ptr<STGBP> prefix = read_stg(encode(spec), messages);
    ASSERT_TRUE(prefix);
    EXPECT_EQ(cut_off_text(prefix->transitions[3]), " cut-off {e0}");
    EXPECT_EQ(cut_off_text(prefix->transitions[2]), " cut-off {}");
    EXPECT_EQ(cut_off_text(prefix->transitions[0]), "");
}

// A stream that cannot seek: the size cannot be taken and the seek back to
// the start fails.
class PipeBuffer : public std::streambuf {
  public:
    explicit PipeBuffer(std::string bytes) : bytes(std::move(bytes)) {
        // The read area points into the member, so it has to be set after the member is filled.
        // The this-> is needed because the parameter of the same name hides the member and has
        // already been moved from. No seek function is overridden, and the default ones of
        // std::streambuf report failure.
        setg(this->bytes.data(), this->bytes.data(), this->bytes.data() + this->bytes.size());
    }

  private:
    std::string bytes;
};

// The bytes themselves are a valid file, so the refusal comes from the failed seek alone. It is
// reported as a syntax error and not as the wrong format.
TEST(MCIReader, StreamThatCannotSeekIsRefused) {
    PipeBuffer buffer(encode(two_signals()));
    std::istream in(&buffer);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(readMCI(in, "f.mci"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), deprecation + syntax);
}

// The table is indexed by signal type, so its order has to follow the enum.
TEST(MCIReader, TypePrefixTable) {
    EXPECT_STREQ(tp2pref[STGsignal::INPUT], "i.");
    EXPECT_STREQ(tp2pref[STGsignal::OUTPUT], "O.");
    EXPECT_STREQ(tp2pref[STGsignal::INTERNAL], "I.");
    EXPECT_STREQ(tp2pref[STGsignal::DUMMY], "d.");
    // This is the bare text; the leading "Warning: " and the line ends seen in the case "a dummy
    // with a sign" are added when it is reported.
    EXPECT_EQ(dummy_with_sign("x+"), "dummy transition x+ cannot have sign");
}

} // namespace
