// Logical lines of netlist files (comments, continued lines, escapes, white
// space, line numbers) and the tokens of a line.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "io/io_internal.h"
#include "util/util.h"

namespace {

// Every logical line of a text with the line number after it was read.
std::vector<std::pair<std::string, int>> logical_lines(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    read_lineno = 0;
    std::vector<std::pair<std::string, int>> lines;
    char* buffer = nullptr;
    int size = 0;
    // The same buffer and size are passed to each call, so the buffer is freed once, after the
    // loop; emplace_back copies the text before the next call overwrites it.
    while (read_line(file, &buffer, &size) == 0)
        lines.emplace_back(buffer, read_lineno);
    FREE(buffer);
    fclose(file);
    return lines;
}

// The number is the count of newlines read so far: a line continued over three physical lines
// reports 3, "last" without a newline stays at 1, and a lone comment line without one reports 0.
// Comment-only and blank lines give no entry but still count, so "x y" is at 3.
TEST(ReadLine, LogicalLinesAndTheirLastPhysicalLine) {
    const std::string long_name(3000, 'n');
    struct Case {
        const char* title;
        std::string text;
        std::vector<std::pair<std::string, int>> lines;
    } cases[] = {
        {"white space runs", " a  b\t\v\f c \r\n", {{"a b c", 1}}},
        {"comments and blank lines", "# head\n\n  x y # tail\nz\n", {{"x y", 3}, {"z", 4}}},
        {"continued lines", ".names a \\\n b \\\n  f\n11 1\n", {{".names a b f", 3}, {"11 1", 4}}},
        {"escaped characters", "a\\#b c\\\\d\n", {{"a#b c\\d", 1}}},
        {"a last line without newline", "x\nlast", {{"x", 1}, {"last", 1}}},
        {"a comment at the end of the file", "x # no newline", {{"x", 0}}},
        {"only a continuation", "\\\n", {}},
        {"a line longer than the buffer step", long_name + " f\n", {{long_name + " f", 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logical_lines(c.text), c.lines) << c.title;
}

// Passing null to gettoken continues the line given before, and read_wordlist takes what is left
// of that same line, so the order of the calls matters.
TEST(ReadLine, TokensAndTheRestOfTheLine) {
    char line[] = ".cover 2 1 3 a b f";
    char* rest;
    EXPECT_STREQ(gettoken(line, &rest), ".cover");
    EXPECT_STREQ(rest, "2 1 3 a b f");
    EXPECT_STREQ(gettoken(nullptr, &rest), "2");
    EXPECT_STREQ(rest, "1 3 a b f");

    char** words;
    // With ".cover" and "2" already taken, the words 1, 3, a, b and f remain.
    ASSERT_EQ(read_wordlist(&words), 5);
    EXPECT_STREQ(words[0], "1");
    EXPECT_STREQ(words[4], "f");
    FREE(words);
    EXPECT_EQ(gettoken(nullptr, &rest), nullptr);
    EXPECT_EQ(rest, nullptr);

    /* more words than the list's first capacity */
    char many[] = "w 0 1 2 3 4 5 6 7 8 9 10 11";
    // A new line replaces the used-up one; taking "w" first leaves the twelve words 0 to 11.
    gettoken(many, nullptr);
    ASSERT_EQ(read_wordlist(&words), 12);
    EXPECT_STREQ(words[11], "11");
    FREE(words);
}

} // namespace
