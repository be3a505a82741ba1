// The visiting order of generators and st_foreach, the order of copies, and
// move-to-front on lookup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "st/st.h"
#include "st_test_support.h"

namespace {

using st_test::chain;
using st_test::int_table;
using st_test::keys_in_order;
using st_test::number;
using st_test::word;

// Starting with 11 bins and a density of 5, the small key sets used here cause no growth, so a
// key's bin is its magnitude modulo 11. Each record is ten times its key, which lets tests check
// that the two stay together.
st_table_t* table_of(const std::vector<long>& keys, int reorder = 0) {
    st_table_t* table = st_init_table_with_params(st_numcmp, st_numhash, 11, 5, 2.0, reorder);
    for (long key : keys)
        st_insert(table, word(key), word(key * 10));
    return table;
}

// Answering 0 tells st_foreach to go on and keep the entry; arg carries the vector through the
// untyped interface.
int collect(char* key, char* record, char* arg) {
    reinterpret_cast<std::vector<long>*>(arg)->push_back(number(key));
    return 0;
}

TEST(StOrder, GeneratorCopyAndForeach) {
    struct Case {
        const char* name;
        std::vector<long> inserted;
        std::vector<long> generated;
        // A copy walks each chain from the head and pushes entries onto the head of the new one,
        // which reverses every chain while the bins keep their order.
        std::vector<long> copy_generated;
    };
    // Keys 3 and 14 share bin 3, and 5 and 16 share bin 5, so the later of each pair is generated
    // first. By magnitude -1, 1 and -12 all fall into bin 1.
    const Case cases[] = {
        {"one chain, newest first", {1, 12, 23}, {23, 12, 1}, {1, 12, 23}},
        {"bins in index order", {5, 3, 14, 0, 16}, {0, 14, 3, 16, 5}, {0, 3, 14, 5, 16}},
        {"negative keys hash by magnitude", {-1, 1, 10, -12}, {-12, 1, -1, 10}, {-1, 1, -12, 10}},
        {"empty", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st_table_t* table = table_of(c.inserted);
        EXPECT_EQ(keys_in_order(table), c.generated);

        std::vector<long> visited;
        EXPECT_EQ(st_foreach(table, collect, reinterpret_cast<char*>(&visited)), 1);
        EXPECT_EQ(visited, c.generated);

        st_table_t* copy = st_copy(table);
        EXPECT_EQ(keys_in_order(copy), c.copy_generated);
        EXPECT_EQ(copy->num_entries, table->num_entries);
        EXPECT_EQ(copy->num_bins, table->num_bins);
        EXPECT_EQ(copy->compare, table->compare);
        EXPECT_EQ(copy->hash, table->hash);
        for (long key : c.inserted) {
            char* record;
            ASSERT_EQ(st_lookup(copy, word(key), &record), 1);
            EXPECT_EQ(number(record), key * 10);
        }
        // the copy is independent of its source
        if (!c.inserted.empty()) {
            // st_delete takes the address of the key, so the key needs a variable of its own.
            char* key = word(c.inserted[0]);
            st_delete(copy, &key, nullptr);
            EXPECT_EQ(keys_in_order(table), c.generated);
        }
        st_free_table(copy);
        st_free_table(table);
    }
}

TEST(StOrder, GrowthRebuildsChainsInBinOrder) {
    // One bin of density 2 holds the chain 4, 1; the third key grows the
    // table to 3 bins first, taking the old chain from its head and pushing
    // each entry onto the head of its new bin.
    st_table_t* table = st_init_table_with_params(st_numcmp, st_numhash, 1, 2, 2.0, 0);
    st_insert(table, word(1), nullptr);
    st_insert(table, word(4), nullptr);
    EXPECT_EQ(table->num_bins, 1);
    EXPECT_EQ(keys_in_order(table), (std::vector<long>{4, 1}));
    // Two entries in one bin have reached the density of 2. Moving the chain 4, 1 gives 1, 4 in
    // the new bin, since 1, 4 and 7 all leave 1 modulo 3, and 7 is then put in front.
    st_insert(table, word(7), nullptr);
    EXPECT_EQ(table->num_bins, 3);
    EXPECT_EQ(chain(table, 1), (std::vector<long>{7, 1, 4}));
    st_free_table(table);
}

TEST(StOrder, GeneratorEndsForGood) {
    st_table_t* table = table_of({2, 3});
    st_generator_t* gen = st_init_gen(table);
    char* key;
    char* record;
    ASSERT_EQ(st_gen(gen, &key, &record), 1);
    EXPECT_EQ(number(record), 20);
    ASSERT_EQ(st_gen(gen, &key, &record), 1);
    // An exhausted generator keeps answering 0 and leaves key at the last one delivered, which is
    // 3.
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(st_gen(gen, &key, &record), 0);
    EXPECT_EQ(number(key), 3);
    st_free_gen(gen);

    // deleting the entry just handed out does not disturb the generator
    gen = st_init_gen(table);
    std::vector<long> seen;
    while (st_gen(gen, &key, nullptr)) {
        seen.push_back(number(key));
        // The key was copied into a local variable before its entry goes away, and the generator
        // must already have moved past that entry.
        st_delete(table, &key, nullptr);
    }
    st_free_gen(gen);
    EXPECT_EQ(seen, (std::vector<long>{2, 3}));
    EXPECT_EQ(table->num_entries, 0);
    st_free_table(table);
}

struct Walk {
    std::vector<long> visited;
    long stop_at;     // answer 1 at this key
    long delete_from; // answer 2 at keys of at least this value
};

// The answers steer st_foreach: 0 goes on, 1 stops at once, 2 deletes the entry and goes on. The
// stop is tested first, so a key that meets both conditions is kept.
int walk(char* key, char* record, char* arg) {
    Walk* w = reinterpret_cast<Walk*>(arg);
    long k = number(key);
    w->visited.push_back(k);
    if (k == w->stop_at) return 1;
    return k >= w->delete_from ? 2 : 0;
}

TEST(StOrder, ForeachAnswers) {
    struct Case {
        const char* name;
        long stop_at, delete_from;
        // st_foreach gives 1 after a full walk, with or without deletions, and 0 when the callback
        // stopped it.
        int result;
        std::vector<long> visited;
        std::vector<long> left;
    };
    // inserted 1, 12, 23, 2, 13: bin 1 holds 23 12 1, bin 2 holds 13 2
    const Case cases[] = {
        {"visit all", -1, 100, 1, {23, 12, 1, 13, 2}, {23, 12, 1, 13, 2}},
        {"stop at once", 12, 100, 0, {23, 12}, {23, 12, 1, 13, 2}},
        {"delete some", -1, 12, 1, {23, 12, 1, 13, 2}, {1, 2}},
        {"delete every entry", -1, 0, 1, {23, 12, 1, 13, 2}, {}},
        {"delete then stop", 1, 12, 0, {23, 12, 1}, {1, 13, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st_table_t* table = table_of({1, 12, 23, 2, 13});
        Walk w{{}, c.stop_at, c.delete_from};
        EXPECT_EQ(st_foreach(table, walk, reinterpret_cast<char*>(&w)), c.result);
        EXPECT_EQ(w.visited, c.visited);
        // Entries deleted before a stop stay deleted: stopping at 1 after removing 23 and 12
        // leaves 1, 13, 2.
        EXPECT_EQ(keys_in_order(table), c.left);
        EXPECT_EQ(table->num_entries, (int)c.left.size());
        // Deletion does not shrink the table; even with no entry left the bins remain allocated.
        EXPECT_EQ(table->num_bins, 11);
        EXPECT_NE(table->bins, nullptr);
        st_free_table(table);
    }
}

// Bin 1 of an 11-bin table holds 23, 12, 1 (head first) before each operation.
TEST(StOrder, MoveToFrontOnLookup) {
    struct Case {
        const char* name;
        int reorder;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // can hold them.
        void (*operation)(st_table_t*);
        std::vector<long> chain_after;
    };
    // A found key goes to the head and the others keep their order, so looking up 1 turns 23, 12,
    // 1 into 1, 23, 12. The absent key 34 also falls into bin 1, so the whole chain is searched
    // without a change.
    const Case cases[] = {
        {"lookup moves the found key",
         1,
         [](st_table_t* t) { st_lookup(t, word(1), nullptr); },
         {1, 23, 12}},
        {"lookup of the middle key",
         1,
         [](st_table_t* t) { st_lookup(t, word(12), nullptr); },
         {12, 23, 1}},
        {"lookup of the head changes nothing",
         1,
         [](st_table_t* t) { st_lookup(t, word(23), nullptr); },
         {23, 12, 1}},
        {"lookup of an absent key changes nothing",
         1,
         [](st_table_t* t) { st_lookup(t, word(34), nullptr); },
         {23, 12, 1}},
        {"lookup_int",
         1,
         [](st_table_t* t) {
             int v;
             st_lookup_int(t, word(1), &v);
         },
         {1, 23, 12}},
        {"insert of a present key",
         1,
         [](st_table_t* t) { st_insert(t, word(12), nullptr); },
         {12, 23, 1}},
        {"find",
         1,
         [](st_table_t* t) {
             char** slot;
             st_find(t, word(1), &slot);
         },
         {1, 23, 12}},
        {"find_or_add of a present key",
         1,
         [](st_table_t* t) { st_find_or_add(t, word(1), nullptr); },
         {1, 23, 12}},
        {"delete of a moved key leaves the rest",
         1,
         [](st_table_t* t) {
             // The lookup first makes the chain 1, 23, 12, so the deletion has to unlink an entry
             // that is no longer at the head.
             st_lookup(t, word(1), nullptr);
             char* key = word(23);
             st_delete(t, &key, nullptr);
         },
         {1, 12}},
        {"delete in the middle",
         1,
         [](st_table_t* t) {
             char* key = word(12);
             st_delete(t, &key, nullptr);
         },
         {23, 1}},
        {"no reordering without the flag",
         0,
         [](st_table_t* t) {
             st_lookup(t, word(1), nullptr);
             st_insert(t, word(12), nullptr);
         },
         {23, 12, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st_table_t* table = table_of({1, 12, 23}, c.reorder);
        // The start chain is a precondition of each case, so a difference here ends the test
        // before the operation can blur the cause.
        ASSERT_EQ(chain(table, 1), (std::vector<long>{23, 12, 1}));
        c.operation(table);
        EXPECT_EQ(chain(table, 1), c.chain_after);
        // All keys lie in bin 1, so the generator's order must equal that chain.
        EXPECT_EQ(keys_in_order(table), c.chain_after);
        st_free_table(table);
    }
}

} // namespace
