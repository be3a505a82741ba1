// Parallel composition of STGs: the composed places, transitions and place
// log, the Error of an output in several STGs, the Warnings of
// unsynchronised phases, hiding, and the stripping of input places.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "petrinets/pn_stg_par_comp.h"
#include "tests/petrinets/stg_fixtures.h"

namespace {

using namespace PetriNets;
using stg_fixtures::describe;
using stg_fixtures::names;
using stg_fixtures::read_fixture;
using stg_fixtures::run_in_child;

using Components = std::vector<std::unique_ptr<STGNet>>;

// The nets keep the order of the names, so the index here is the number in messages such as "STG
// 1". A name given twice is read twice into two separate nets.
Components read_components(const std::vector<std::string>& fixtures) {
    Components stgs;
    for (const std::string& fixture : fixtures)
        stgs.push_back(read_fixture(fixture));
    return stgs;
}

// The fields stand in the order in which compose passes them to par_comp, so a brace list such as
// {1, true, false, false} in a case table fills them by position. Reordering the fields would
// silently change those cases.
struct Options {
    // By the cases of HidingSharedOutputs, 0 leaves a shared output an output, 1 makes it
    // internal, and 2 or 7 makes it a dummy.
    unsigned hide_shared = 0;
    // When false, one signal that is an output of two components makes par_comp return null with
    // an Error.
    bool allow_shared_outputs = false;
    // The places go from the component nets themselves, not just from the result, so the caller's
    // nets change.
    bool drop_input_places = false;
    // Decides whether a transition without a partner in another component that knows its signal
    // survives. The Warning appears either way.
    bool keep_unsynchronised = false;
};

// Everything a composition yields is held as text, so a test compares it with literals. "none"
// marks a null result, which differs from an empty net, described as "signals:\n".
struct Composed {
    std::string net;      // the description, or "none"
    std::string log;      // the place log
    std::string messages; // standard error
};

// Composes the fixtures with a place log, capturing standard error.
Composed compose(const std::vector<std::string>& fixtures, const Options& options) {
    // The nets are read anew for each call because par_comp may remove places from them.
    Components stgs = read_components(fixtures);
    std::ostringstream log;
    // Capturing starts after the fixtures are read, so messages holds just what par_comp writes.
    // GoogleTest allows one capture of standard error at a time, so it has to be ended below
    // before another begins.
    testing::internal::CaptureStderr();
    std::unique_ptr<STGNet> result =
        par_comp(stgs, options.hide_shared, options.allow_shared_outputs, options.drop_input_places,
                 options.keep_unsynchronised, &log);
    std::string messages = testing::internal::GetCapturedStderr();
    return {result ? describe(*result) : "none", log.str(), messages};
}

// A place with one transition before it and one after it is named by that pair, and the number is
// its tokens. The two marked places enable a+, which marks <a+,a-> and <a+,b+>; b+ then marks
// <b+,a->, a- needs both places before it, and b- restores the token in <b-,a+>.
const char* const handshake = "signals: a:out b:out\n"
                              "place <a+,a-> 0: a+ -> a-\n"
                              "place <a+,b+> 0: a+ -> b+\n"
                              "place <a-,a+> 1: a- -> a+\n"
                              "place <a-,b-> 0: a- -> b-\n"
                              "place <b+,a-> 0: b+ -> a-\n"
                              "place <b-,a+> 1: b- -> a+\n"
                              "trans a+ (a +): <a-,a+> <b-,a+> -> <a+,a-> <a+,b+>\n"
                              "trans a- (a -): <a+,a-> <b+,a-> -> <a-,a+> <a-,b->\n"
                              "trans b+ (b +): <a+,b+> -> <b+,a->\n"
                              "trans b- (b -): <a-,b-> -> <b-,a+>\n";
// One line for each component, naming the composed places that came from its own, in the
// component's place order and not in the sorted order of the net. The second line stands for q0 q1
// q2 q3 of the receiver.
const char* const handshake_log = "<a-,a+> <a+,a->\n<b-,a+> <a+,b+> <b+,a-> <a-,b->\n";

// The plain case: a is driven by the sender and read by the receiver, so both copies of a+ merge
// into one transition with the places of both sides, and a stays an output.
TEST(ParComp, HandshakeOfSenderAndReceiver) {
    Composed composed = compose({"handshake_sender.g", "handshake_receiver.g"}, {});
    EXPECT_EQ(composed.net, handshake);
    EXPECT_EQ(composed.log, handshake_log);
    EXPECT_EQ(composed.messages, "");
}

// These compositions must succeed without a word on standard error. An empty list of components is
// valid too and gives an empty net, not null.
TEST(ParComp, Compositions) {
    const struct {
        const char* title;
        std::vector<std::string> fixtures;
        Options options;
        const char* net;
        const char* log;
    } cases[] = {
        {"no component", {}, {}, "signals:\n", ""},
        /* a copy under new names: a+/3 is the second rising a (a+/1), r
           duplicates q and leaves the log */
        {"one component",
         {"instances_and_duplicates.g"},
         {},
         "signals: a:out\n"
         "place p 1: a- -> a+ a+/1\n"
         "place q 0: a+ a+/1 -> a-\n"
         "trans a+ (a +): p -> q\n"
         "trans a- (a -): q -> p\n"
         "trans a+/1 (a +): p -> q\n",
         "p q\n"},
        /* x of the second component becomes x_1; the place x meets the
           signal x and takes the next number of the place counter */
        {"private signals and places renamed apart",
         {"internal_x.g", "internal_x.g", "place_named_x.g"},
         {},
         "signals: c:out x:int x_1:int\n"
         "place p0 1: x+ x- -> x+ x-\n"
         "place x_2 1: c+ c- -> c+ c-\n"
         "place p0_1 1: x_1+ x_1- -> x_1+ x_1-\n"
         "trans c+ (c +): x_2 -> x_2\n"
         "trans c- (c -): x_2 -> x_2\n"
         "trans x+ (x +): p0 -> p0\n"
         "trans x- (x -): p0 -> p0\n"
         "trans x_1+ (x_1 +): p0_1 -> p0_1\n"
         "trans x_1- (x_1 -): p0_1 -> p0_1\n",
         "p0\np0_1\nx_2\n"},
        /* allowed, the two outputs a synchronise like an output and an
           input; the places of the second sender duplicate those of the
           first with more tokens, so its log line is empty; a is shared
           and so hidden */
        {"shared output allowed and hidden",
         {"handshake_sender.g", "handshake_sender_more_tokens.g"},
         {1, true, false, false},
         "signals: a:int\n"
         "place <a+,a-> 0: a+ -> a-\n"
         "place <a-,a+> 1: a- -> a+\n"
         "trans a+ (a +): <a-,a+> -> <a+,a->\n"
         "trans a- (a -): <a+,a-> -> <a-,a+>\n",
         "<a-,a+> <a+,a->\n\n"},
    };
    for (const auto& c : cases) {
        Composed composed = compose(c.fixtures, c.options);
        EXPECT_EQ(composed.net, c.net) << c.title;
        EXPECT_EQ(composed.log, c.log) << c.title;
        EXPECT_EQ(composed.messages, "") << c.title;
    }
}

// Only a is known to both components, so b stays an output whatever the value. Outputs are listed
// before internal signals and dummies, which is why a moves behind b once it is hidden.
TEST(ParComp, HidingSharedOutputs) {
    const struct {
        unsigned hide_shared;
        const char* signals;
    } cases[] = {
        {0, "signals: a:out b:out"},
        {1, "signals: b:out a:int"},
        {2, "signals: b:out a:dum"},
        {7, "signals: b:out a:dum"},
    };
    for (const auto& c : cases) {
        Options options;
        options.hide_shared = c.hide_shared;
        Composed composed = compose({"handshake_sender.g", "handshake_receiver.g"}, options);
        /* only the signal types change */
        std::string expected = handshake;
        // Replaces the text up to the first newline, which is the signal line, and keeps the rest.
        // The places and the labels such as (a +) are thus expected unchanged even when a has
        // become a dummy.
        expected.replace(0, expected.find('\n'), c.signals);
        EXPECT_EQ(composed.net, expected) << c.hide_shared;
        EXPECT_EQ(composed.log, handshake_log) << c.hide_shared;
    }
}

// The name of the phase, such as "a+", and a newline follow this text, once for each phase left
// without a partner.
const char* const unsynchronised = "\nWarning: unsynchronised signal transition phase: ";

// The net when the transitions of a stay although the other component has none: two independent
// cycles, a from the sender and c from the other fixture. Two cases with the components swapped
// share it, so their order must not influence the result.
const char* const sender_beside_c = "signals: a:out c:out\n"
                                    "place <a+,a-> 0: a+ -> a-\n"
                                    "place <a-,a+> 1: a- -> a+\n"
                                    "place <c+,c-> 0: c+ -> c-\n"
                                    "place <c-,c+> 1: c- -> c+\n"
                                    "trans a+ (a +): <a-,a+> -> <a+,a->\n"
                                    "trans a- (a -): <a+,a-> -> <a-,a+>\n"
                                    "trans c+ (c +): <c-,c+> -> <c+,c->\n"
                                    "trans c- (c -): <c+,c-> -> <c-,c+>\n";

// Cases with the same fixtures expect the same Warnings whether the transitions are dropped or
// kept; the option changes only the net. Dropping also changes names: without a-, place p has the
// single arcs a+ -> a+ and becomes <a+,a+>, while kept it has two on each side and stays p.
TEST(ParComp, UnsynchronisedPhases) {
    // Each + needs a std::string on one side, as two character pointers can't be added, hence the
    // explicit conversion of the first name.
    const std::string both_phases_of_a =
        unsynchronised + std::string("a+\n") + unsynchronised + "a-\n";
    const struct {
        const char* title;
        std::vector<std::string> fixtures;
        bool keep_unsynchronised;
        std::string messages;
        const char* net;
    } cases[] = {
        /* the toggle a against a+: one product a+, the falling phase of the
           toggle is left */
        {"toggle against rising, dropped",
         {"toggle_output.g", "single_rising_input.g"},
         false,
         unsynchronised + std::string("a-\n"),
         "signals: a:out\n"
         "place q0 1:  -> a+\n"
         "place q1 0: a+ -> \n"
         "place <a+,a+> 1: a+ -> a+\n"
         "trans a+ (a +): q0 <a+,a+> -> q1 <a+,a+>\n"},
        {"toggle against rising, kept",
         {"toggle_output.g", "single_rising_input.g"},
         true,
         unsynchronised + std::string("a-\n"),
         "signals: a:out\n"
         "place p 1: a+ a- -> a+ a-\n"
         "place q0 1:  -> a+\n"
         "place q1 0: a+ -> \n"
         "trans a+ (a +): p q0 -> p q1\n"
         "trans a- (a -): p -> p\n"},
        /* a component without transitions of a blocks a; the places of a
           become isolated duplicates, and the one with fewer tokens stays */
        {"blocked by a later component, dropped",
         {"handshake_sender.g", "input_without_transitions.g"},
         false,
         both_phases_of_a,
         "signals: a:out c:out\n"
         "place p1 0:  -> \n"
         "place <c+,c-> 0: c+ -> c-\n"
         "place <c-,c+> 1: c- -> c+\n"
         "trans c+ (c +): <c-,c+> -> <c+,c->\n"
         "trans c- (c -): <c+,c-> -> <c-,c+>\n"},
        {"blocked by a later component, kept",
         {"handshake_sender.g", "input_without_transitions.g"},
         true,
         both_phases_of_a,
         sender_beside_c},
        {"blocked by an earlier component, kept",
         {"input_without_transitions.g", "handshake_sender.g"},
         true,
         both_phases_of_a,
         sender_beside_c},
    };
    for (const auto& c : cases) {
        Options options;
        options.keep_unsynchronised = c.keep_unsynchronised;
        Composed composed = compose(c.fixtures, options);
        EXPECT_EQ(composed.messages, c.messages) << c.title;
        EXPECT_EQ(composed.net, c.net) << c.title;
    }
}

// The sender is STG 0 and has to keep its places; the receiver is STG 1 and loses those that
// merely make it wait for its input a.
TEST(ParComp, DropInputPlaces) {
    const struct {
        const char* receiver;
        const char* places_left; // in the receiver itself
        // Each removal message begins with a newline and ends without one, so several of them join
        // as shown.
        const char* removal_messages;
    } cases[] = {
        /* q0 and q2 only wait for a, which the sender drives */
        {"handshake_receiver.g", "q1 q3",
         "\n Removing place q0 in STG 1\n Removing place q2 in STG 1"},
        /* a place without arcs goes; a place after a dummy stays */
        {"receiver_with_dummy.g", "q1 q2",
         "\n Removing place q0 in STG 1\n Removing place lone in STG 1"},
        /* a rises twice: not unique, nothing goes */
        {"input_rising_twice.g", "q0 q1", ""},
    };
    // The removal messages appear at this level. The variable is global to the program and must
    // return to 0 after the loop, or the check for silence below and later tests that expect an
    // empty standard error would fail.
    verbosity_lev = 3;
    for (const auto& c : cases) {
        Components stgs = read_components({"handshake_sender.g", c.receiver});
        testing::internal::CaptureStderr();
        // The arguments hide nothing, refuse shared outputs, drop input places and drop
        // unsynchronised transitions. The null log means that no place log is wanted.
        std::unique_ptr<STGNet> result = par_comp(stgs, 0, false, true, false, nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.removal_messages) << c.receiver;
        EXPECT_TRUE(result) << c.receiver;
        // The component itself is inspected, since the removal happens in place and not on a copy.
        EXPECT_EQ(names(stgs[1]->places), c.places_left) << c.receiver;
        EXPECT_EQ(names(stgs[0]->places), "p0 p1") << c.receiver;
    }
    verbosity_lev = 0;

    /* quietly at the usual verbosity, and into the composition */
    Options options;
    options.drop_input_places = true;
    Composed composed = compose({"handshake_sender.g", "handshake_receiver.g"}, options);
    EXPECT_EQ(composed.messages, "");
    // Without q0 and q2 the places <b-,a+> and <b+,a-> are missing, so a+ and a- no longer wait
    // for b. The places by which b waits for a remain, and b+ and b- have nothing after them.
    EXPECT_EQ(composed.net, "signals: a:out b:out\n"
                            "place <a+,a-> 0: a+ -> a-\n"
                            "place <a+,b+> 0: a+ -> b+\n"
                            "place <a-,a+> 1: a- -> a+\n"
                            "place <a-,b-> 0: a- -> b-\n"
                            "trans a+ (a +): <a-,a+> -> <a+,a-> <a+,b+>\n"
                            "trans a- (a -): <a+,a-> -> <a-,a+> <a-,b->\n"
                            "trans b+ (b +): <a+,b+> -> \n"
                            "trans b- (b -): <a-,b-> -> \n");
    EXPECT_EQ(composed.log, "<a-,a+> <a+,a->\n<a+,b+> <a-,b->\n");
}

// The two senders at index 1 and 2 both drive a. The refusal has to come before any other work:
// dropping input places is requested, so a late check would already have taken q0 and q2 from the
// receiver and the output would read "changed".
TEST(ParComp, OutputOfSeveralStgsIsAnError) {
    stg_fixtures::ChildResult child = run_in_child([] {
        Components stgs = read_components(
            {"handshake_receiver.g", "handshake_sender.g", "handshake_sender_more_tokens.g"});
        std::string before = describe(*stgs[0]) + describe(*stgs[1]) + describe(*stgs[2]);
        std::ostringstream log;
        // Sharing outputs is not allowed here, unlike in the case "shared output allowed and
        // hidden"; that alone turns the two drivers of a into an Error.
        std::unique_ptr<STGNet> result = par_comp(stgs, 1, false, true, true, &log);
        std::string after = describe(*stgs[0]) + describe(*stgs[1]) + describe(*stgs[2]);
        return std::string(result ? "net" : "none") +
               (before == after ? " unchanged" : " changed") + " log:" + log.str();
    });
    EXPECT_EQ(child.messages,
              "\nError: parallel composition failed: a is an output of several STGs\n");
    EXPECT_EQ(child.output, "none unchanged log:");
}

// A stream buffer that takes `limit` characters and refuses the rest.
class LimitedBuffer : public std::streambuf {
  public:
    explicit LimitedBuffer(std::size_t limit) : limit(limit) {}
    std::string text;

  protected:
    // No put area is ever set, so each character written to the stream arrives here one by one.
    // Returning eof reports the failure, on which the stream sets its error state.
    int_type overflow(int_type c) override {
        // An eof argument carries no character to store. The answer must be something other than
        // eof, or the call would count as failed.
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        // With a limit of 7 the seventh character is stored, as the size is then 6, and the eighth
        // is refused.
        if (text.size() >= limit)
            return traits_type::eof();
        text += traits_type::to_char_type(c);
        return c;
    }

  private:
    std::size_t limit;
};

// A log that can't be written costs one Warning, not the composition: the net is still returned
// and complete.
TEST(ParComp, PlaceLogThatFailsAfterTheFirstName) {
    Components stgs = read_components({"handshake_sender.g", "handshake_receiver.g"});
    // "<a-,a+>" has exactly 7 characters, so the first name fits and the separator after it is the
    // first to fail.
    LimitedBuffer buffer(7);
    // The stream refers to the buffer without owning it, so the buffer is declared first and
    // outlives it.
    std::ostream log(&buffer);
    testing::internal::CaptureStderr();
    std::unique_ptr<STGNet> result = par_comp(stgs, 0, false, false, false, &log);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "\nWarning: cannot write a file\n");
    EXPECT_EQ(buffer.text, "<a-,a+>");
    ASSERT_TRUE(result);
    EXPECT_EQ(describe(*result), handshake);
}

} // namespace
