// Splitting one command off a line: words, quotes, the end of the command and
// the unbalanced-quote warning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Splits each line of a table with split_line and compares the words, the unread rest and whether
// a warning appeared. quorerr points to one temporary file for the whole loop, so a warning shows
// as a moved file position, and the first line of that file is checked at the end.
struct Case {
    const char* line;
    std::vector<std::string> words;
    const char* rest; // the line after the command
    bool warned;
};

// Either quote mark toggles the same state and is dropped. In "it's" x; y the apostrophe closes
// the quote and the next mark opens another, which swallows the semicolon and never closes. A tab
// inside quotes becomes a space.
const Case cases[] = {
    {"", {}, "", false},
    {"  \t ", {}, "", false},
    {"  a  b\t", {"a", "b"}, "", false},
    {"a;b", {"a"}, "b", false},
    {"; a", {}, " a", false},
    {"a ;; b", {"a"}, "; b", false},
    {"a # b; c", {"a"}, "", false},
    {"a#b;c", {"a"}, "", false},
    {"'a;b' \"c#d\" e", {"a;b", "c#d", "e"}, "", false},
    {"\"x y\"z", {"x yz"}, "", false},
    {"'' \"\"", {"", ""}, "", false},
    {"a\t\"b\tc\"", {"a", "b c"}, "", false},
    {"'say \"hi\"' x", {"say hi", "x"}, "", false},
    {"\"it's\" x; y", {"its x; y"}, "", true},
    {"a 'b c", {"a", "b c"}, "", true},
    {"a\nb", {"a", "b"}, "", false},
};

TEST(SplitLine, WordsAndRest) {
    FILE* errors = tmpfile();
    ASSERT_NE(errors, nullptr);
    FILE* saved = quorerr;
    quorerr = errors;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        long before = ftell(errors);
        int argc = -1;
        char** argv = nullptr;
        const char* rest = split_line(c.line, &argc, &argv);

        std::vector<std::string> words(argv, argv + argc);
        EXPECT_EQ(words, c.words);
        EXPECT_STREQ(rest, c.rest);
        EXPECT_EQ(ftell(errors) != before, c.warned);
        // The words have been copied into strings by now, so the argument vector can be released.
        com_free_argv(argc, argv);
    }
    rewind(errors);
    char first[64] = "";
    ASSERT_NE(fgets(first, sizeof first, errors), nullptr);
    EXPECT_STREQ(first, "ignoring unbalanced quote ...\n");
    quorerr = saved;
    fclose(errors);
}

} // namespace
