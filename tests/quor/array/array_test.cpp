// Growable arrays: growth, typed stores and reads, copies, sorting and
// dropping of equal neighbours, and exhausted memory under a returning hook.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "array/array.h"
#include "util/util.h"

namespace {

// These tests drive the growable array through its typed macros and compare both the elements and
// the bookkeeping fields capacity, count, object_size and insert_guard. Int contents are read back
// into a vector, so one comparison covers order, length and values. The sorting, dropping and
// out-of-memory callbacks get no context pointer, so what they see is collected in namespace-level
// variables. The last test replaces the global MMoutOfMemory hook and must put it back for the
// code that runs after it.
std::vector<int> ints_of(const array_t* a) {
    std::vector<int> values;
    for (int i = 0; i < array_length(a); i++)
        values.push_back(array_item(int, a, i));
    return values;
}

// Capacity after each store into a new array of ints made with capacity 0
// (3 places) or from a duplicate of an empty one (0 places).
TEST(Array, GrowthRules) {
    struct Case {
        const char* name;
        bool from_empty_dup;
        std::vector<int> indices; // stored one after another
        std::vector<int> capacities;
        int count;
    };
    // Each capacity follows from one rule: a store past the end grows to the larger of twice the
    // capacity and index + 1. From 6, index 7 needs 8 places and gets 12, while index 20 needs 21
    // and gets 21. From 0, doubling gives nothing, so index 0 yields 1.
    const Case cases[] = {
        {"in place", false, {0, 1, 2}, {3, 3, 3}, 3},
        {"at the end doubles",
         false,
         {0, 1, 2, 3, 4, 5, 6, 12, 13, 24},
         {3, 3, 3, 6, 6, 6, 12, 24, 24, 48},
         25},
        {"far beyond jumps to the index", false, {3, 20}, {6, 21}, 21},
        {"just beyond doubles", false, {3, 7}, {6, 12}, 8},
        {"empty duplicate", true, {0, 1, 2, 3}, {1, 2, 4, 4}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        array_t* a = array_make(int, 0);
        if (c.from_empty_dup) {
            array_t* dup = array_dup(a);
            array_free(a);
            // The duplicate takes the place of the original, so the loop and the final free below
            // serve both kinds of case.
            a = dup;
            EXPECT_EQ(a->capacity, 0);
        }
        std::vector<int> capacities;
        for (int index : c.indices) {
            EXPECT_EQ(array_store(int, a, index, index + 100), 1);
            capacities.push_back(a->capacity);
        }
        EXPECT_EQ(capacities, c.capacities);
        // The count is the highest stored index plus one, not the number of stores: ten stores
        // ending at index 24 give 25.
        EXPECT_EQ(array_length(a), c.count);
        // Outside a store the guard holds the negated element size, -4 for int here and -8 for
        // double in the next test.
        EXPECT_EQ(a->insert_guard, -4);
        array_free(a);
    }
}

TEST(Array, MakeAndGapsReadAsZero) {
    array_t* a = array_make(double, 10);
    EXPECT_EQ(a->capacity, 10);
    EXPECT_EQ(a->count, 0);
    EXPECT_EQ(a->object_size, 8);
    EXPECT_EQ(a->insert_guard, -8);
    array_free(a);

    array_t* b = array_make(int, 0);
    array_store(int, b, 5, 9);
    EXPECT_EQ(ints_of(b), (std::vector<int>{0, 0, 0, 0, 0, 9}));
    // grown places beyond the count are zero too, and so are stores into them
    array_store(int, b, 40, 1);
    EXPECT_EQ(array_item(int, b, 39), 0);
    EXPECT_EQ(array_item(int, b, 20), 0);
    // an explicit resize at least doubles, and zero-fills what it adds
    EXPECT_EQ(b->capacity, 41);
    // The request for 1 place is far below the present 41, so doubling decides and gives 82. The
    // next request, 500, exceeds 164 and is taken as it is.
    EXPECT_EQ(array_resize(b, 1), 1);
    EXPECT_EQ(b->capacity, 82);
    EXPECT_EQ(array_resize(b, 500), 1);
    EXPECT_EQ(b->capacity, 500);
    // Resizing changes the capacity alone; the count stays at 41 until the store at 499.
    EXPECT_EQ(b->count, 41);
    array_store(int, b, 499, 2);
    // Place 300 was added by the resize to 500, and the store at 499 fits without growing, so this
    // zero comes from the resize.
    EXPECT_EQ(array_item(int, b, 300), 0);
    array_free(b);
}

// An element of mixed member types that is stored by value. The comparison looks at key alone, so
// tag can tell equal pins apart.
struct Pin {
    int key;
    char tag;
    double load;
};

TEST(Array, TypedElements) {
    array_t* loads = array_make(double, 0);
    array_store_last(double, loads, 1.5);
    array_store_last(double, loads, 2); // converted to the element type
    // Overwrites the first element without changing the count, so the last element is still 2.0.
    array_store(double, loads, 0, -0.25);
    EXPECT_EQ(array_item(double, loads, 0), -0.25);
    EXPECT_EQ(array_item_last(double, loads), 2.0);

    array_t* pins = array_make(Pin, 1);
    // The outer parentheses keep the commas of the braced value from splitting the macro's
    // arguments.
    array_store_last(Pin, pins, (Pin{3, 'a', 0.5}));
    array_store_last(Pin, pins, (Pin{4, 'b', 1.5}));
    EXPECT_EQ(pins->object_size, (int)sizeof(Pin));
    EXPECT_EQ(array_item(Pin, pins, 1).tag, 'b');
    EXPECT_EQ(array_item_last(Pin, pins).load, 1.5);

    const char* names[] = {"a", "b"};
    array_t* words = array_make(const char*, 0);
    for (const char* name : names)
        array_store_last(const char*, words, name);
    // Both sides are pointers, so this compares addresses: the array holds the pointers
    // themselves, not copies of the text.
    EXPECT_EQ(array_item(const char*, words, 1), names[1]);
    const char** copy = array_items_copy(const char*, words);
    EXPECT_EQ(copy[0], names[0]);
    EXPECT_EQ(copy[1], names[1]);
    FREE(copy);

    array_free(loads);
    array_free(pins);
    array_free(words);
    array_free(nullptr);
}

TEST(Array, CopiesAreIndependent) {
    array_t* a = array_make(int, 0);
    for (int i = 0; i < 5; i++)
        array_store_last(int, a, i);

    array_t* dup = array_dup(a);
    // Five appends left the original with capacity 6; the duplicate is cut to the count.
    EXPECT_EQ(dup->capacity, 5);
    array_store(int, dup, 0, 50);
    EXPECT_EQ(ints_of(a), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ints_of(dup), (std::vector<int>{50, 1, 2, 3, 4}));

    int* data = static_cast<int*>(array_do_data(a));
    EXPECT_EQ(std::vector<int>(data, data + 5), ints_of(a));
    // Writing to the returned block must not reach the array. The caller owns the block and
    // releases it with FREE.
    data[0] = 7;
    EXPECT_EQ(array_item(int, a, 0), 0);
    FREE(data);

    array_t* empty = array_make(int, 0);
    int* nothing = array_items_copy(int, empty);
    // An empty array still yields a block that has to be freed, so null does not stand for "no
    // elements".
    EXPECT_NE(nothing, nullptr);
    FREE(nothing);

    array_free(a);
    array_free(dup);
    array_free(empty);
}

TEST(Array, AppendAndJoin) {
    struct Case {
        const char* name;
        std::vector<int> first;
        std::vector<int> second; // empty with `self`
        bool self;
        std::vector<int> appended;
        int capacity; // of the first after appending
    };
    // The capacities start from 3 and use the growth rule of stores with the combined count. Two
    // plus seven elements exceed twice 3, so the result is 9; four onto themselves need 8, and 6
    // doubles to 12. In that case the source is the array being grown, whose block may move.
    const Case cases[] = {
        {"fits", {1}, {2}, false, {1, 2}, 3},
        {"doubles", {1, 2, 3}, {4}, false, {1, 2, 3, 4}, 6},
        {"takes the total when more than double",
         {1, 2},
         {3, 4, 5, 6, 7, 8, 9},
         false,
         {1, 2, 3, 4, 5, 6, 7, 8, 9},
         9},
        {"onto itself", {1, 2, 3, 4}, {}, true, {1, 2, 3, 4, 1, 2, 3, 4}, 12},
        {"empty onto empty", {}, {}, false, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        array_t* a1 = array_make(int, 0);
        array_t* a2 = array_make(int, 0);
        for (int v : c.first)
            array_store_last(int, a1, v);
        for (int v : c.second)
            array_store_last(int, a2, v);

        // The join comes before the append because the append changes a1.
        array_t* joined = array_join(a1, c.self ? a1 : a2);
        EXPECT_EQ(ints_of(joined), c.appended);
        // The joined array is exactly full, with capacity 0 for the empty pair, so the store
        // further down has to grow it.
        EXPECT_EQ(joined->capacity, (int)c.appended.size());
        EXPECT_EQ(array_length(a1), (int)c.first.size());

        EXPECT_EQ(array_append(a1, c.self ? a1 : a2), 1);
        EXPECT_EQ(ints_of(a1), c.appended);
        EXPECT_EQ(a1->capacity, c.capacity);
        EXPECT_EQ(ints_of(a2), c.second);

        // the joined array grows like any other
        array_store_last(int, joined, 0);
        EXPECT_EQ(array_item_last(int, joined), 0);
        array_free(joined);
        array_free(a1);
        array_free(a2);
    }
}

// The result is the difference of the keys, which must fit in an int; the keys used here are 1 to
// 3.
int compare_pins(const void* first, const void* second) {
    return static_cast<const Pin*>(first)->key - static_cast<const Pin*>(second)->key;
}

// Comparing instead of subtracting avoids overflow for values far apart. The pair 3, 5 gives -1,
// 5, 3 gives 1 and 3, 3 gives 0.
int compare_ints(const void* first, const void* second) {
    int a = *static_cast<const int*>(first);
    int b = *static_cast<const int*>(second);
    return a < b ? -1 : a > b;
}

std::string dropped_tags;
void note_dropped(void* element) { dropped_tags += static_cast<Pin*>(element)->tag; }

TEST(Array, SortAndUniq) {
    array_t* numbers = array_make(int, 0);
    for (int v : {5, -1, 3, 3, 0, 9, 2})
        array_store_last(int, numbers, v);
    array_sort(numbers, compare_ints);
    EXPECT_EQ(ints_of(numbers), (std::vector<int>{-1, 0, 2, 3, 3, 5, 9}));
    array_uniq(numbers, compare_ints, nullptr);
    EXPECT_EQ(ints_of(numbers), (std::vector<int>{-1, 0, 2, 3, 5, 9}));
    array_free(numbers);

    // of each run of equal neighbours the last one stays
    const Pin pins[] = {{1, 'a', 0}, {1, 'b', 0}, {2, 'c', 0}, {2, 'd', 0},
                        {2, 'e', 0}, {3, 'f', 0}, {1, 'g', 0}};
    array_t* a = array_make(Pin, 0);
    for (const Pin& pin : pins)
        array_store_last(Pin, a, pin);
    dropped_tags.clear();
    // The pin g has the same key as a and b but is not next to them, so it stays. An unsorted
    // array therefore keeps equal elements that are apart.
    array_uniq(a, compare_pins, note_dropped);
    std::string kept;
    for (int i = 0; i < array_length(a); i++)
        kept += array_item(Pin, a, i).tag;
    EXPECT_EQ(kept, "bef"
                    "g");
    EXPECT_EQ(dropped_tags, "acd");
    // Seven stores grew the array from 3 through 6 to 12, and dropping elements does not shrink
    // it.
    EXPECT_EQ(a->capacity, 12);
    array_free(a);

    array_t* empty = array_make(int, 0);
    array_sort(empty, compare_ints);
    array_uniq(empty, compare_ints, nullptr);
    EXPECT_EQ(array_length(empty), 0);
    array_free(empty);
}

std::vector<int> hook_sizes;
void record_size(int size) { hook_sizes.push_back(size); }

// With a hook that returns, impossible sizes are reported as -10000 or null
// and leave the array as it was.
TEST(Array, ExhaustedMemoryUnderReturningHook) {
    // The checks below are EXPECTs, which carry on after a failure, so the line restoring the hook
    // is still reached.
    void (*saved)(int) = MMoutOfMemory;
    MMoutOfMemory = record_size;

    EXPECT_EQ(array_do_alloc(4, INT_MAX), nullptr);
    EXPECT_EQ(array_make(double, 1 << 29), nullptr);

    array_t* a = array_make(int, 0);
    array_store_last(int, a, 7);
    // Index 2^29 needs 2^29 + 1 ints, just over 2^31 bytes. With INT_MAX on the next line, index +
    // 1 itself no longer fits in an int.
    EXPECT_EQ(array_store(int, a, 1 << 29, 1), -10000);
    EXPECT_EQ(array_store(int, a, INT_MAX, 1), -10000);
    EXPECT_EQ(array_resize(a, INT_MAX), -10000);
    EXPECT_EQ(a->capacity, 3);
    EXPECT_EQ(a->insert_guard, -4);
    EXPECT_EQ(ints_of(a), std::vector<int>{7});

    array_t* bytes = array_make(char, 0);
    // Even one-byte elements fail here, since the place after INT_MAX cannot be counted in an int.
    EXPECT_EQ(array_store(char, bytes, INT_MAX, 'z'), -10000);
    EXPECT_EQ(array_length(bytes), 0);
    EXPECT_EQ(array_make(int, 1 << 29), nullptr); // 2^31 bytes, one above the limit
    array_free(bytes);

    EXPECT_EQ(array_store(int, a, 2, 8), 1); // the array is still usable
    EXPECT_EQ(ints_of(a), (std::vector<int>{7, 0, 8}));
    EXPECT_FALSE(hook_sizes.empty());
    array_free(a);
    MMoutOfMemory = saved;
}

} // namespace
