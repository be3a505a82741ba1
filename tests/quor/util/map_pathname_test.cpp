// Names mapped for the FPGA vendor tools, and the in-place character swap.
#include <gtest/gtest.h>

#include <string>

#include "util/util.h"

namespace {

TEST(MapPathname, MappedNames) {
    // A leading '*' becomes the prefix e_, any other start gets z_ in front, and later characters
    // are replaced one for one: in "*a/b[3]" the slash turns into o and each bracket into an
    // underscore.
    const struct {
        const char* name;
        const char* mapped;
    } cases[] = {
        {"*a/b[3]", "e_aob_3_"}, {"x$<1>", "z_xSb1b"}, {"n", "z_n"}, {"{f}\\g", "z__f__g"},
        {"a*b", "z_aeb"},        {"*", "e_"},          {"", "z_"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(util_map_pathname(c.name), c.mapped) << c.name;
}

TEST(MapPathname, LongNameWhole) {
    std::string name(2000, 'q');
    name[1000] = '/';
    std::string expected = "z_" + name;
    // The two-character prefix moves the slash from index 1000 to 1002.
    expected[1002] = 'o';
    EXPECT_EQ(util_map_pathname(name.c_str()), expected);
    /* the next call overwrites the result */
    EXPECT_STREQ(util_map_pathname("a"), "z_a");
}

TEST(MapPathname, CharacterSwap) {
    char text[] = "a.b.c";
    // Compares addresses: the swap returns its own argument.
    EXPECT_EQ(util_strchch(text, '.', '/'), text);
    EXPECT_STREQ(text, "a/b/c");
    EXPECT_STREQ(util_strchch(text, 'x', 'y'), "a/b/c");
}

} // namespace
