// The text functions: copies, decimal text and concatenations in new blocks.
#include <gtest/gtest.h>

#include <climits>

#include "util/util.h"

namespace {

// Makes each text through a function in a table, compares it with the expected one and releases
// the block. The second test writes into one copy to show that the source and the expanded text do
// not share its storage, and checks that copying null gives null.
TEST(Strings, NewTexts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        char* (*make)();
        const char* expected;
    };
    // INT_MIN has no positive counterpart in an int, so code that simply negates the number would
    // overflow there; its text also needs the most room, 11 characters and the terminator.
    const Case cases[] = {
        {"copy", [] { return util_strsav("net.blif"); }, "net.blif"},
        {"empty copy", [] { return util_strsav(""); }, ""},
        {"zero", [] { return util_inttostr(0); }, "0"},
        {"negative", [] { return util_inttostr(-7); }, "-7"},
        {"thousand", [] { return util_inttostr(1000); }, "1000"},
        {"most negative", [] { return util_inttostr(INT_MIN); }, "-2147483648"},
        {"largest", [] { return util_inttostr(INT_MAX); }, "2147483647"},
        {"three with an empty middle", [] { return util_strcat3("a", "", "c"); }, "ac"},
        {"three", [] { return util_strcat3("net", ".", "blif"); }, "net.blif"},
        {"four", [] { return util_strcat4("a", "bc", "", "d"); }, "abcd"},
        {"four empty", [] { return util_strcat4("", "", "", ""); }, ""},
        {"tilde kept", [] { return util_tilde_expand("~/lib/x.genlib"); }, "~/lib/x.genlib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char* text = c.make();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.expected);
        FREE(text);
    }
}

TEST(Strings, CopiesAreNewBlocks) {
    const char* name = "x";
    char* copy = util_strsav(name);
    char* expanded = util_tilde_expand(name);
    EXPECT_NE(copy, name);
    EXPECT_NE(expanded, name);
    // The change must show in neither of the other two texts, so all three have their own storage.
    copy[0] = 'y';
    EXPECT_STREQ(name, "x");
    EXPECT_STREQ(expanded, "x");
    FREE(copy);
    FREE(expanded);
    EXPECT_EQ(util_strsav(nullptr), nullptr);
}

} // namespace
