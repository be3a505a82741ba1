// util_getopt and util_getopt_reset: option letters, arguments, the end of
// the options, error messages and the parser state between calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/util.h"

namespace {

// Owns a writable argument vector made from words.
struct Words {
    std::vector<std::string> texts;
    std::vector<char*> argv;
    explicit Words(std::vector<std::string> words) : texts(std::move(words)) {
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
    }
    int argc() const { return (int)texts.size(); }
};

// One call: its result and the option argument it leaves (null: none).
struct Step {
    int result;
    const char* optarg;
};

struct GetoptCase {
    const char* what;
    std::vector<std::string> words;
    const char* options;
    std::vector<Step> steps; // the last one is the -1 that ends the options
    int optind_after;
    const char* messages;
};

const GetoptCase getopt_cases[] = {
    {"letters in one word, argument in the next word",
     {"cmd", "-ac", "-b", "x", "file"},
     "ab:c",
     {{'a', nullptr}, {'c', nullptr}, {'b', "x"}, {-1, nullptr}},
     4,
     ""},
    {"argument in the rest of the word", {"cmd", "-bx"}, "b:", {{'b', "x"}, {-1, nullptr}}, 2, ""},
    {"letters before an argument in the same word",
     {"cmd", "-ab7", "f"},
     "ab:",
     {{'a', nullptr}, {'b', "7"}, {-1, nullptr}},
     2,
     ""},
    {"next word taken as argument even when it looks like an option",
     {"cmd", "-b", "-a"},
     "ab:",
     {{'b', "-a"}, {-1, nullptr}},
     3,
     ""},
    {"missing argument",
     {"cmd", "-b"},
     "b:",
     {{'?', nullptr}, {-1, nullptr}},
     2,
     "cmd: b requires an argument\n"},
    {"-- ends the options and is consumed", {"cmd", "--", "-a"}, "a", {{-1, nullptr}}, 2, ""},
    {"- alone is the first operand", {"cmd", "-", "-a"}, "a", {{-1, nullptr}}, 1, ""},
    {"first operand ends the options", {"cmd", "file", "-a"}, "a", {{-1, nullptr}}, 1, ""},
    {"no words after the command", {"cmd"}, "a", {{-1, nullptr}}, 1, ""},
    {"letter missing from the option string",
     {"cmd", "-z"},
     "ab",
     {{'?', nullptr}, {-1, nullptr}},
     2,
     "cmd: unknown option z\n"},
    {"a colon is never an option letter",
     {"cmd", "-:"},
     "a:",
     {{'?', nullptr}, {-1, nullptr}},
     2,
     "cmd: unknown option :\n"},
    {"parsing goes on in the word after an unknown letter",
     {"cmd", "-zab"},
     "ab",
     {{'?', nullptr}, {'a', nullptr}, {'b', nullptr}, {-1, nullptr}},
     2,
     "cmd: unknown option z\n"},
    {"a second dash is a letter",
     {"cmd", "--x"},
     "x",
     {{'?', nullptr}, {'x', nullptr}, {-1, nullptr}},
     2,
     "cmd: unknown option -\n"},
    {"the end is answered again",
     {"cmd", "-a"},
     "a",
     {{'a', nullptr}, {-1, nullptr}, {-1, nullptr}},
     2,
     ""},
};

TEST(Getopt, Table) {
    for (const GetoptCase& c : getopt_cases) {
        SCOPED_TRACE(c.what);
        Words words(c.words);
        util_getopt_reset();
        testing::internal::CaptureStderr();
        for (size_t i = 0; i < c.steps.size(); i++) {
            SCOPED_TRACE("call " + std::to_string(i + 1));
            int result = util_getopt(words.argc(), words.argv.data(), c.options);
            EXPECT_EQ(result, c.steps[i].result);
            if (c.steps[i].optarg)
                EXPECT_STREQ(util_optarg, c.steps[i].optarg);
            else
                EXPECT_EQ(util_optarg, nullptr);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
        EXPECT_EQ(util_optind, c.optind_after);
    }
}

TEST(Getopt, ArgumentPointsIntoTheWords) {
    Words words({"cmd", "-bx", "-b", "y"});
    util_getopt_reset();
    ASSERT_EQ(util_getopt(words.argc(), words.argv.data(), "b:"), 'b');
    EXPECT_EQ(util_optarg, words.argv[1] + 2);
    ASSERT_EQ(util_getopt(words.argc(), words.argv.data(), "b:"), 'b');
    EXPECT_EQ(util_optarg, words.argv[3]);
}

TEST(Getopt, StatePersistsUntilReset) {
    Words first({"cmd", "-abc", "-d", "arg"});
    util_getopt_reset();
    ASSERT_EQ(util_getopt(first.argc(), first.argv.data(), "abcd:"), 'a');
    EXPECT_EQ(util_optind, 2);
    /* without a reset the pending letters of the word come next */
    EXPECT_EQ(util_getopt(first.argc(), first.argv.data(), "abcd:"), 'b');

    /* a reset forgets the pending 'c', the index and the argument */
    util_optarg = first.argv[3];
    util_getopt_reset();
    EXPECT_EQ(util_optarg, nullptr);
    EXPECT_EQ(util_optind, 0);

    /* a new vector is read from its first word */
    Words second({"cmd", "-d", "x"});
    EXPECT_EQ(util_getopt(second.argc(), second.argv.data(), "abcd:"), 'd');
    EXPECT_STREQ(util_optarg, "x");
    EXPECT_EQ(util_optind, 3);

    /* a reset in the middle of a word drops its remaining letters */
    util_getopt_reset();
    Words half({"cmd", "-xy"});
    ASSERT_EQ(util_getopt(half.argc(), half.argv.data(), "xy"), 'x');
    util_getopt_reset();
    Words operand({"cmd", "operand"});
    EXPECT_EQ(util_getopt(operand.argc(), operand.argv.data(), "xy"), -1);
    EXPECT_EQ(util_optind, 1);
}

TEST(Getopt, EachCallClearsTheArgument) {
    Words words({"cmd", "-bv", "-a"});
    util_getopt_reset();
    ASSERT_EQ(util_getopt(words.argc(), words.argv.data(), "ab:"), 'b');
    ASSERT_NE(util_optarg, nullptr);
    EXPECT_EQ(util_getopt(words.argc(), words.argv.data(), "ab:"), 'a');
    EXPECT_EQ(util_optarg, nullptr);
}

TEST(Getopt, ParseStartsAtAGivenIndex) {
    /* a caller may skip words by setting the index before the first call */
    Words words({"cmd", "sub", "-a", "rest"});
    util_getopt_reset();
    util_optind = 2;
    EXPECT_EQ(util_getopt(words.argc(), words.argv.data(), "a"), 'a');
    EXPECT_EQ(util_getopt(words.argc(), words.argv.data(), "a"), -1);
    EXPECT_EQ(util_optind, 3);
}

} // namespace
