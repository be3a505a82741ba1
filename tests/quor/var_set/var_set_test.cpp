// Bit sets: layout, single elements, set algebra, counting, fullness,
// printing, equality and hashing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "var_set/var_set.h"

namespace {

// A set of n elements holding the listed members.
var_set_t* make_set(int n, std::vector<int> members) {
    // A new set has all bits clear, so only the members need setting; each must lie between 0 and
    // n - 1. The caller releases the set.
    var_set_t* set = var_set_new(n);
    for (int member : members)
        var_set_set_elt(set, member);
    return set;
}

// Returns what var_set_print writes, by way of an anonymous file. Printing starts at position 0,
// so the position afterwards is the length of the text; it must be taken before the rewind.
std::string printed(var_set_t* set) {
    FILE* file = tmpfile();
    var_set_print(file, set);
    std::string text(ftell(file), '\0');
    rewind(file);
    fread(text.data(), 1, text.size(), file);
    fclose(file);
    return text;
}

TEST(VarSet, LayoutOfNewSets) {
    struct Case {
        int n;
        int words;
    };
    // The number of words is n / 32 rounded up: 32 elements fit in one word, 33 need two and 65
    // need three. A set of no elements has no words at all.
    for (Case c : {Case{0, 0}, {1, 1}, {31, 1}, {32, 1}, {33, 2}, {64, 2}, {65, 3}}) {
        SCOPED_TRACE(c.n);
        var_set_t* set = var_set_new(c.n);
        EXPECT_EQ(set->n_elts, c.n);
        EXPECT_EQ(set->n_words, c.words);
        for (int i = 0; i < c.words; i++)
            EXPECT_EQ(set->data[i], 0u);
        EXPECT_EQ(var_set_n_elts(set), 0);
        EXPECT_EQ(var_set_is_empty(set), 1);
        var_set_free(set);
    }
}

TEST(VarSet, ElementsAreBitsOfWords) {
    var_set_t* set = make_set(70, {0, 5, 31, 32, 69});
    // Element i is bit i % 32 of word i / 32. Elements 0, 5 and 31 give 1 + 0x20 + 0x80000000 in
    // the first word, 32 is bit 0 of the second, and 69 is bit 5 of the third.
    EXPECT_EQ(set->data[0], 0x80000021u);
    EXPECT_EQ(set->data[1], 0x1u);
    EXPECT_EQ(set->data[2], 0x20u);
    for (int i = 0; i < 70; i++)
        EXPECT_EQ(var_set_get_elt(set, i), i == 0 || i == 5 || i == 31 || i == 32 || i == 69) << i;
    var_set_set_elt(set, 5); // already a member
    var_set_clear_elt(set, 31);
    var_set_clear_elt(set, 30); // not a member
    // Setting a member again and clearing a non-member change nothing, so only bit 31 has gone; 0,
    // 5, 32 and 69 remain.
    EXPECT_EQ(set->data[0], 0x21u);
    EXPECT_EQ(var_set_n_elts(set), 4);
    var_set_clear(set);
    EXPECT_EQ(var_set_is_empty(set), 1);
    var_set_free(set);
}

TEST(VarSet, CountUsesEveryByteOfEveryWord) {
    // Elements 0, 9, 18 and 27 lie in the four different bytes of the first word; 32 and 63 are
    // the ends of the second word, and 95 is the last bit of the third.
    var_set_t* set = make_set(96, {0, 9, 18, 27, 31, 32, 63, 95});
    EXPECT_EQ(var_set_n_elts(set), 8);
    var_set_free(set);

    /* bits beyond the last element are counted too */
    var_set_t* forty = var_set_new(40);
    // Forty elements use only the low 8 bits of the second word. The count still takes in all 64
    // bits, whereas the set does not pass as full, since fullness wants the unused bits clear.
    forty->data[0] = forty->data[1] = ~0u;
    EXPECT_EQ(var_set_n_elts(forty), 64);
    EXPECT_EQ(var_set_is_full(forty), 0);
    var_set_free(forty);
}

TEST(VarSet, NotKeepsBitsBeyondTheLastElementClear) {
    // The sizes lie on both sides of the word boundaries, where a mask for the last word goes
    // wrong most easily.
    for (int n : {1, 31, 32, 33, 63, 64, 65, 100}) {
        SCOPED_TRACE(n);
        var_set_t* some = make_set(n, {0, n - 1});
        var_set_t* result = var_set_new(n);
        EXPECT_EQ(var_set_not(result, some), result);
        // For n = 1 the members 0 and n - 1 are the same element, so its complement is empty;
        // otherwise two elements are missing.
        EXPECT_EQ(var_set_n_elts(result), n == 1 ? 0 : n - 2);
        EXPECT_EQ(var_set_get_elt(result, 0), 0);
        EXPECT_EQ(var_set_get_elt(result, n - 1), 0);
        var_set_clear(some);
        var_set_not(result, some);
        // The complement of the empty set counts n and not the bits of its words: 33 for n = 33,
        // although two words have 64 bits.
        EXPECT_EQ(var_set_n_elts(result), n);
        EXPECT_EQ(var_set_is_full(result), 1);
        var_set_free(some);
        var_set_free(result);
    }
    /* 33 elements: the second word holds only bit 0 */
    var_set_t* empty = var_set_new(33);
    var_set_t* full = var_set_new(33);
    var_set_not(full, empty);
    EXPECT_EQ(full->data[0], ~0u);
    EXPECT_EQ(full->data[1], 1u);
    var_set_free(empty);
    var_set_free(full);
}

TEST(VarSet, Fullness) {
    struct Case {
        int n;
        std::vector<unsigned> words;
        int full;
    };
    // A full set has exactly its n low bits set. For 33 elements the last word must be 1: with 3 a
    // bit beyond the end is set, and with ~2u in the first word element 1 is missing. Five
    // elements need 0x1f. No elements count as full, although the layout test finds such a set
    // empty too.
    const Case cases[] = {
        {64, {~0u, ~0u}, 1}, {64, {~0u, ~1u}, 0}, {33, {~0u, 1u}, 1},
        {33, {~0u, 3u}, 0},  {33, {~2u, 1u}, 0},  {5, {0x1fu}, 1},
        {5, {0x0fu}, 0},     {32, {~0u}, 1},      {0, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        var_set_t* set = var_set_new(c.n);
        // The words are written directly, so that bits beyond the last element can be set as well.
        for (size_t i = 0; i < c.words.size(); i++)
            set->data[i] = c.words[i];
        EXPECT_EQ(var_set_is_full(set), c.full);
        var_set_free(set);
    }
}

TEST(VarSet, OrAndIntersect) {
    var_set_t* a = make_set(40, {1, 3, 35});
    var_set_t* b = make_set(40, {3, 4, 39});
    var_set_t* c = make_set(40, {0, 2, 36});
    var_set_t* result = var_set_new(40);

    EXPECT_EQ(var_set_or(result, a, b), result);
    // Each element prints as two characters, so the first ten show elements 0 to 4. The union is
    // 1, 3, 4, 35 and 39, five members.
    EXPECT_EQ(printed(result).substr(0, 10), "0 1 0 1 1 ");
    EXPECT_EQ(var_set_n_elts(result), 5);
    EXPECT_EQ(var_set_get_elt(result, 39), 1);

    EXPECT_EQ(var_set_and(result, a, b), result);
    EXPECT_EQ(var_set_n_elts(result), 1);
    EXPECT_EQ(var_set_get_elt(result, 3), 1);

    EXPECT_EQ(var_set_intersect(a, b), 1);
    // Both sets have a bit in the second word, 35 as bit 3 and 36 as bit 4, so finding both words
    // nonzero is not enough: the bits themselves must meet.
    EXPECT_EQ(var_set_intersect(a, c), 0);
    EXPECT_EQ(var_set_intersect(b, c), 0);

    /* the result may be an operand */
    var_set_or(a, a, c);
    // The operand a is also the result here: {1, 3, 35} and {0, 2, 36} share nothing, which makes
    // six members.
    EXPECT_EQ(var_set_n_elts(a), 6);

    for (var_set_t* set : {a, b, c, result})
        var_set_free(set);
}

TEST(VarSet, CopyAndAssignAreIndependent) {
    var_set_t* original = make_set(50, {2, 49});
    var_set_t* copy = var_set_copy(original);
    EXPECT_EQ(copy->n_elts, 50);
    EXPECT_EQ(copy->n_words, 2);
    EXPECT_EQ(var_set_equal(copy, original), 1);
    var_set_set_elt(copy, 7);
    EXPECT_EQ(var_set_get_elt(original, 7), 0);

    // The target starts with members the original lacks, so equality below shows that they were
    // replaced and not merged.
    var_set_t* target = make_set(50, {0, 1, 40});
    EXPECT_EQ(var_set_assign(target, original), target);
    EXPECT_EQ(var_set_equal(target, original), 1);
    var_set_clear_elt(original, 2);
    EXPECT_EQ(var_set_get_elt(target, 2), 1);

    for (var_set_t* set : {original, copy, target})
        var_set_free(set);
}

TEST(VarSet, EqualAndCmpAnswerOppositely) {
    var_set_t* a = make_set(40, {1, 33});
    var_set_t* same = make_set(40, {1, 33});
    // This set differs from a only in the second word; the first word is 2 in both, so a
    // comparison must go on past it.
    var_set_t* other_word = make_set(40, {1, 34});
    var_set_t* empty_a = var_set_new(0);
    var_set_t* empty_b = var_set_new(0);
    struct Case {
        var_set_t* x;
        var_set_t* y;
        int equal;
    };
    const Case cases[] = {
        {a, same, 1},
        {a, a, 1},
        {a, other_word, 0},
        {empty_a, empty_b, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(var_set_equal(c.x, c.y), c.equal);
        // var_set_cmp gives 0 for equal sets, as strcmp does, and 1 for the unequal pair here. It
        // takes its sets as character pointers, hence the casts.
        EXPECT_EQ(var_set_cmp((const char*)c.x, (const char*)c.y), !c.equal);
    }
    for (var_set_t* set : {a, same, other_word, empty_a, empty_b})
        var_set_free(set);
}

TEST(VarSet, HashIsTheWrappingSumOfTheWords) {
    var_set_t* set = var_set_new(64);
    set->data[0] = 1;
    set->data[1] = 2;
    EXPECT_EQ(var_set_hash(set), 3u);
    set->data[0] = 0xffffffffu;
    // 0xffffffff + 2 is 0x100000001, of which 32 bits keep 1.
    EXPECT_EQ(var_set_hash(set), 1u);
    var_set_free(set);

    var_set_t* empty = var_set_new(0);
    EXPECT_EQ(var_set_hash(empty), 0u);
    var_set_free(empty);
}

TEST(VarSet, Print) {
    struct Case {
        int n;
        std::vector<int> members;
        const char* text;
    };
    // Every element is followed by a space, the last one too, so the line ends in a space and a
    // newline; a set without elements prints the newline alone.
    const Case cases[] = {
        {0, {}, "\n"},
        {5, {1, 3}, "0 1 0 1 0 \n"},
        {3, {0, 1, 2}, "1 1 1 \n"},
    };
    for (const Case& c : cases) {
        var_set_t* set = make_set(c.n, c.members);
        EXPECT_EQ(printed(set), c.text);
        var_set_free(set);
    }
    /* a member in the second word */
    var_set_t* wide = make_set(34, {33});
    std::string expected;
    // Elements 0 to 32 are absent, so 33 zeros stand before the single member.
    for (int i = 0; i < 33; i++)
        expected += "0 ";
    EXPECT_EQ(printed(wide), expected + "1 \n");
    var_set_free(wide);
}

} // namespace
