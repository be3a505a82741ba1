// Bit sets: word layout, header flags and stamps, the Boolean operations and
// the tests and counts.
#include <gtest/gtest.h>

#include <vector>

#include "set_helpers.h"

namespace {

// Word 0 is the header, so the data starts at s + 1 and runs for the number of words the header
// gives.
std::vector<unsigned int> data_words(const unsigned int* s) {
    return std::vector<unsigned int>(s + 1, s + 1 + set_word_count(s));
}

// Filling must leave the bits beyond the size at zero, since set_ord is expected to equal the size
// exactly. For 70 elements the third word holds 70 - 64 = 6 bits, 0x3f. Size 0 keeps one data
// word, and even a filled set leaves it zero.
TEST(SetLayout, ClearAndFillWords) {
    struct Case {
        int size;
        std::vector<unsigned int> filled;
    };
    const Case cases[] = {
        {0, {0x0}},
        {1, {0x1}},
        {5, {0x1f}},
        {32, {0xffffffff}},
        {33, {0xffffffff, 0x1}},
        {64, {0xffffffff, 0xffffffff}},
        {70, {0xffffffff, 0xffffffff, 0x3f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        OwnedSet s(set_new(c.size));
        EXPECT_EQ(s[0], c.filled.size()); // header: word count only
        EXPECT_EQ(data_words(s.get()), std::vector<unsigned int>(c.filled.size(), 0));
        set_fill(s.get(), c.size);
        EXPECT_EQ(s[0], c.filled.size());
        EXPECT_EQ(data_words(s.get()), c.filled);
        EXPECT_TRUE(setp_full(s.get(), c.size));
        EXPECT_EQ(set_ord(s.get()), c.size);
    }
}

TEST(SetLayout, ElementIsBitOfItsWord) {
    OwnedSet s = make_set(70, {0, 31, 32, 40, 69});
    // Element e is bit e % 32 of data word e / 32. Elements 0 and 31 give 0x80000001, 32 and 40
    // are bits 0 and 8 of the second word, 0x101, and 69 is bit 5 of the third, 0x20.
    EXPECT_EQ(data_words(s.get()), (std::vector<unsigned int>{0x80000001, 0x101, 0x20}));
    EXPECT_EQ(elements_of(s.get()), (std::vector<int>{0, 31, 32, 40, 69}));
    set_remove(s.get(), 40);
    EXPECT_FALSE(is_in_set(s.get(), 40));
    // words_for_size counts data words only, so it is one less than a family's set_words for the
    // same size.
    EXPECT_EQ(words_for_size(32), 1);
    EXPECT_EQ(words_for_size(33), 2);
}

TEST(SetHeader, FlagsAndStamp) {
    OwnedSet r = make_set(40, {1});
    OwnedSet a = make_set(40, {1, 2, 35});
    OwnedSet b = make_set(40, {2, 35});
    // The destination and the source get different flags, so the checks below can tell whose
    // header survived.
    set_flag(r.get(), PRIME_FLAG);
    put_set_stamp(r.get(), 7);
    set_flag(a.get(), COVERED_FLAG);

    /* two-operand results keep the destination's flags and stamp */
    set_and(r.get(), a.get(), b.get());
    EXPECT_TRUE(test_flag(r.get(), PRIME_FLAG));
    EXPECT_FALSE(test_flag(r.get(), COVERED_FLAG));
    EXPECT_EQ(set_stamp(r.get()), 7);
    EXPECT_EQ(set_word_count(r.get()), 2);
    EXPECT_EQ(elements_of(r.get()), (std::vector<int>{2, 35}));

    /* a copy takes the source's header */
    set_copy(r.get(), a.get());
    EXPECT_FALSE(test_flag(r.get(), PRIME_FLAG));
    EXPECT_TRUE(test_flag(r.get(), COVERED_FLAG));
    // The source was never stamped, so the copy replaces the 7 with 0.
    EXPECT_EQ(set_stamp(r.get()), 0);
    reset_flag(r.get(), COVERED_FLAG);
    EXPECT_EQ(r[0], 2u);

    /* clearing drops flags and stamp */
    set_flag(r.get(), ACTIVE_FLAG | NONESSEN_FLAG | REDUND_FLAG | RELESSEN_FLAG);
    put_set_stamp(r.get(), 0xffff);
    // The stamp fills the upper 16 bits, the four flags together make 0x7400, and the low bits
    // still hold the word count 2. Even the largest stamp leaves flags and count intact.
    EXPECT_EQ(r[0], 0xffff7402u);
    set_clear(r.get(), 40);
    EXPECT_EQ(r[0], 2u);
}

TEST(SetOperations, BooleanResults) {
    OwnedSet a = make_set(40, {0, 1, 33, 39});
    OwnedSet b = make_set(40, {1, 2, 39});
    OwnedSet mask = make_set(40, {0, 1, 2, 3});
    // One result set serves all the cases, so each operation must overwrite what the previous one
    // left in both words.
    OwnedSet r(set_new(40));
    struct Case {
        const char* name;
        set_t (*apply)(set_t, const unsigned int*, const unsigned int*);
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"and", set_and, {1, 39}},
        {"or", set_or, {0, 1, 2, 33, 39}},
        {"diff", set_diff, {0, 33}},
        {"xor", set_xor, {0, 2, 33}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.apply(r.get(), a.get(), b.get()), r.get());
        EXPECT_EQ(elements_of(r.get()), c.expected);
    }
    // The merge takes a where the mask is set and b elsewhere. From a come 0 and 1, while 33 is
    // outside the mask. From b comes 39, while 2 is inside the mask and absent from a.
    set_merge(r.get(), a.get(), b.get(), mask.get());
    EXPECT_EQ(elements_of(r.get()), (std::vector<int>{0, 1, 39}));

    /* the result may be an operand */
    set_or(a.get(), a.get(), b.get());
    EXPECT_EQ(elements_of(a.get()), (std::vector<int>{0, 1, 2, 33, 39}));
}

// These variants write the result and also return 1 if it has an element and 0 if not. The first
// pair has bits in the same words but none in common, so testing whether the words are nonzero
// would not be enough.
TEST(SetOperations, NonEmptyResults) {
    OwnedSet a = make_set(40, {0, 35});
    OwnedSet b = make_set(40, {1, 36});
    OwnedSet none(set_new(40));
    OwnedSet r(set_new(40));
    EXPECT_EQ(set_andp(r.get(), a.get(), b.get()), 0);
    EXPECT_EQ(set_andp(r.get(), a.get(), a.get()), 1);
    EXPECT_EQ(set_orp(r.get(), none.get(), none.get()), 0);
    EXPECT_EQ(set_orp(r.get(), none.get(), b.get()), 1);
    EXPECT_EQ(elements_of(r.get()), (std::vector<int>{1, 36}));
}

TEST(SetTests, PredicatesAndCounts) {
    OwnedSet small = make_set(40, {1, 35});
    OwnedSet large = make_set(40, {0, 1, 35, 38});
    OwnedSet other = make_set(40, {2, 36});
    OwnedSet none(set_new(40));
    EXPECT_TRUE(setp_empty(none.get()));
    EXPECT_FALSE(setp_empty(small.get()));
    EXPECT_TRUE(setp_implies(small.get(), large.get()));
    EXPECT_FALSE(setp_implies(large.get(), small.get()));
    EXPECT_TRUE(setp_disjoint(small.get(), other.get()));
    EXPECT_FALSE(setp_disjoint(small.get(), large.get()));
    EXPECT_FALSE(setp_full(large.get(), 40));
    EXPECT_EQ(set_ord(large.get()), 4);
    EXPECT_EQ(set_dist(small.get(), large.get()), 2);

    /* equality ignores the headers */
    OwnedSet same = make_set(40, {1, 35});
    set_flag(same.get(), PRIME_FLAG);
    EXPECT_TRUE(setp_equal(small.get(), same.get()));
    EXPECT_FALSE(setp_equal(small.get(), large.get()));

    // set_adjcnt adds the weight to the entry of each element in the set, so the array needs one
    // entry per possible element. Elements 1 and 35 are in both sets and reach 3 + 1 = 4.
    std::vector<int> counts(40, 0);
    set_adjcnt(large.get(), counts.data(), 3);
    set_adjcnt(small.get(), counts.data(), 1);
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(counts[35], 4);
    EXPECT_EQ(counts[38], 3);
    EXPECT_EQ(counts[2], 0);
}

TEST(SetTests, BitIndexAndByteTable) {
    // bit_index gives the position of the lowest set bit, or -1 for a zero word. In 0x00f0f000 the
    // lowest is bit 12, and two groups of four make 8 ones.
    const struct {
        unsigned int word;
        int index;
        int ones;
    } cases[] = {{0x0, -1, 0}, {0x1, 0, 1}, {0x80000000, 31, 1}, {0x00f0f000, 12, 8}, {~0u, 0, 32}};
    for (const auto& c : cases) {
        EXPECT_EQ(bit_index(c.word), c.index) << std::hex << c.word;
        EXPECT_EQ(word_ones(c.word), c.ones) << std::hex << c.word;
    }
    // The table must hold the number of one bits for each of the 256 byte values.
    for (int byte = 0; byte < 256; byte++)
        EXPECT_EQ(bit_count[byte], __builtin_popcount(byte)) << byte;
}

} // namespace
