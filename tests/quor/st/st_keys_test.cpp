// The built-in compare and hash functions.
#include <gtest/gtest.h>

#include <climits>

#include "st/st.h"
#include "st_test_support.h"

namespace {

using st_test::word;

TEST(StKeys, Hashes) {
    struct Case {
        const char* name;
        int (*hash)(const char*, int);
        const char* key;
        int modulus;
        int expected;
    };
    // The expected string values follow h * 997 + c with c as a signed byte, and a negative result
    // loses its sign: "ab" gives 97 * 997 + 98 = 96807, "a\xff" gives 96709 - 1 = 96708, and
    // "\xff" alone gives -1, reported as 1. The wide pointer is cut to its low 32 bits, 0x10,
    // before the division, giving 4.
    const Case cases[] = {
        {"pointer divided by 4", st_ptrhash, word(0x1234), 11, (0x1234 / 4) % 11},
        {"pointer low bits dropped", st_ptrhash, word(0x1237), 11, (0x1234 / 4) % 11},
        {"pointer beyond 32 bits", st_ptrhash, word(0x500000010L), 1000, 4},
        {"number", st_numhash, word(25), 11, 3},
        {"negative number", st_numhash, word(-7), 11, 7},
        {"most negative number", st_numhash, word(INT_MIN), 1000003, 2147483648LL % 1000003},
        {"empty string", st_strhash, "", 11, 0},
        {"one byte", st_strhash, "a", 1000003, 97},
        {"two bytes", st_strhash, "ab", 1000003, 96807},
        {"byte above 127 is negative", st_strhash, "\xff", 1000003, 1},
        {"byte 128", st_strhash, "\x80", 1000003, 128},
        {"negative byte after others", st_strhash, "a\xff", 1000003, 96708},
        {"wrapping to a positive value", st_strhash, "zzzz", 1000003, 594971},
        {"wrapping to a negative value", st_strhash, "node_name_17", 1000003, 307136},
        {"negative bytes wrapping", st_strhash, "\xff\xff\xff\xff\xff", 1000003, 432372},
        {"small modulus", st_strhash, "node_name_17", 11, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.hash(c.key, c.modulus), c.expected);
    }
}

// The functions tell equal from unequal and define no order. The two arrays have the same text but
// different addresses, and 3 and -3 differ although they hash alike.
TEST(StKeys, Compares) {
    char a[] = "x";
    char b[] = "x";
    EXPECT_EQ(st_ptrcmp(a, a), 0);
    EXPECT_EQ(st_ptrcmp(a, b), 1);
    EXPECT_EQ(st_numcmp(word(-3), word(-3)), 0);
    EXPECT_EQ(st_numcmp(word(3), word(-3)), 1);
}

// Tables of the built-in functions place keys exactly where the functions do.
int hash_through_call(const char* key, int modulus) { return st_ptrhash(key, modulus); }

TEST(StKeys, BuiltInTablesMatchCalledFunctions) {
    st_table_t* direct = st_init_table(st_ptrcmp, st_ptrhash);
    // The wrappers have addresses of their own, so this table cannot be recognised as using the
    // built-in functions.
    st_table_t* called = st_init_table([](const char* a, const char* b) { return st_ptrcmp(a, b); },
                                       hash_through_call);
    // Only the addresses serve as keys. Both tables receive them in the same order, so bin counts
    // and chain order can be compared directly.
    static int cells[200];
    for (int i = 0; i < 200; i++) {
        st_insert(direct, reinterpret_cast<char*>(&cells[i]), nullptr);
        st_insert(called, reinterpret_cast<char*>(&cells[i]), nullptr);
    }
    EXPECT_EQ(direct->num_bins, called->num_bins);
    EXPECT_EQ(st_test::keys_in_order(direct), st_test::keys_in_order(called));
    st_free_table(direct);
    st_free_table(called);
}

} // namespace
