// Hash tables: entering, finding and removing keys, growth of the bins, and
// exhausted memory.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "st/st.h"
#include "st_test_support.h"
#include "util/util.h"

namespace {

using st_test::chain;
using st_test::int_table;
using st_test::keys_in_order;
using st_test::number;
using st_test::word;

// Pins the values st_init_table picks by itself: growth starts at 11 bins, 5 entries a bin and a
// factor of 2.0, which the "defaults" row of the growth test below relies on.
TEST(StTable, DefaultsAndParameters) {
    st_table_t* table = int_table();
    EXPECT_EQ(table->num_bins, 11);
    EXPECT_EQ(table->num_entries, 0);
    EXPECT_EQ(table->max_density, 5);
    EXPECT_EQ(table->grow_factor, 2.0);
    EXPECT_EQ(table->reorder_flag, 0);
    st_free_table(table);

    // A size of zero or below is raised to one bin, so the modulus of the hash is never zero; a
    // size of 1 is taken as it is.
    for (int size : {0, -3, 1}) {
        st_table_t* small = st_init_table_with_params(st_numcmp, st_numhash, size, 1, 2.0, 1);
        EXPECT_EQ(small->num_bins, 1);
        EXPECT_EQ(small->reorder_flag, 1);
        st_free_table(small);
    }
}

// Bin counts while distinct keys are added one after another.
TEST(StTable, BinGrowth) {
    // One table shape with checkpoints. The key counts must ascend within a row, because the loop
    // below only adds keys and never takes any out.
    struct Case {
        const char* name;
        int size, density;
        double factor;
        std::vector<std::pair<int, int>> bins_after; // keys added, bin count
    };
    // Growth comes before the insertion that finds the bins full, at density times bin count. With
    // the defaults 11 * 5 = 55 keys still fit; the 56th makes 11 * 2.0 = 22, raised to the odd 23.
    // Those hold 23 * 5 = 115, so the 116th gives 47. In the last row 4 * 1.5 = 6 becomes 7, while
    // 5 * 3.0 = 15 is odd already and stays.
    const Case cases[] = {
        {"defaults",
         11,
         5,
         2.0,
         {{1, 11}, {55, 11}, {56, 23}, {115, 23}, {116, 47}, {235, 47}, {236, 95}, {476, 191}}},
        {"one bin, density 1", 0, 1, 2.0, {{1, 1}, {2, 3}, {3, 3}, {4, 7}, {8, 15}}},
        {"odd product stays", 5, 1, 3.0, {{5, 5}, {6, 15}}},
        {"factor truncated then made odd", 4, 1, 1.5, {{4, 4}, {5, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        st_table_t* table =
            st_init_table_with_params(st_numcmp, st_numhash, c.size, c.density, c.factor, 0);
        int added = 0;
        for (const auto& [keys, bins] : c.bins_after) {
            while (added < keys) {
                // Multiplying by 7 and adding 1 keeps the keys distinct, so a return of 0, meaning
                // a new key, is due each time.
                EXPECT_EQ(st_insert(table, word(added * 7 + 1), word(added)), 0);
                added++;
            }
            EXPECT_EQ(table->num_bins, bins) << "after " << keys << " keys";
            EXPECT_EQ(table->num_entries, keys);
            // entering keys already present never grows the table
            for (int k = 0; k < added; k++)
                EXPECT_EQ(st_insert(table, word(k * 7 + 1), word(-k)), 1);
            EXPECT_EQ(table->num_bins, bins);
        }
        // every key is still found with its latest record after the moves
        for (int k = 0; k < added; k++) {
            char* record = nullptr;
            ASSERT_EQ(st_lookup(table, word(k * 7 + 1), &record), 1);
            // The last round of re-entering replaced each record k by -k, so finding k here would
            // mean that st_insert on a present key had left the old record.
            EXPECT_EQ(number(record), -k);
        }
        st_free_table(table);
    }
}

// The two arrays hold equal text at different addresses: strcmp treats them as one key, while the
// pointer shows which of them the table kept.
TEST(StTable, InsertKeepsTheFirstKeyWord) {
    char first[] = "clk";
    char second[] = "clk";
    st_table_t* table = st_init_table(strcmp, st_strhash);
    EXPECT_EQ(st_insert(table, first, word(1)), 0);
    EXPECT_EQ(st_insert(table, second, word(2)), 1);
    EXPECT_EQ(table->num_entries, 1);

    char* record;
    ASSERT_EQ(st_lookup(table, "clk", &record), 1);
    EXPECT_EQ(number(record), 2);
    // A null record pointer asks only whether the key is present.
    EXPECT_EQ(st_lookup(table, "clk", nullptr), 1);
    EXPECT_EQ(st_lookup(table, "clock", &record), 0);

    st_generator_t* gen = st_init_gen(table);
    char* key;
    ASSERT_EQ(st_gen(gen, &key, nullptr), 1);
    // Both sides are char*, so EXPECT_EQ compares addresses here, not text.
    EXPECT_EQ(key, first);
    st_free_gen(gen);

    // deleting by an equal text hands back the stored word
    char* wanted = second;
    // The key argument works both ways: it goes in pointing at the text to look for and comes back
    // as the stored pointer, which lets a caller free the string it once entered.
    ASSERT_EQ(st_delete(table, &wanted, &record), 1);
    EXPECT_EQ(wanted, first);
    EXPECT_EQ(number(record), 2);
    EXPECT_EQ(table->num_entries, 0);
    EXPECT_EQ(st_delete(table, &wanted, nullptr), 0);
    st_free_table(table);
}

TEST(StTable, IntRecordsAndKeys) {
    st_table_t* table = int_table();
    // The return values differ between the two calls: st_add_direct gives 1 for an entry made,
    // whereas st_insert gives 0 for a new key and 1 for one already there.
    EXPECT_EQ(st_add_direct(table, word(-4), word(40)), 1);
    EXPECT_EQ(st_insert(table, word(9), word(-90)), 0);

    int value = 123;
    EXPECT_EQ(st_lookup_int(table, word(5), &value), 0);
    EXPECT_EQ(value, 123); // untouched when absent
    EXPECT_EQ(st_lookup_int(table, word(9), &value), 1);
    EXPECT_EQ(value, -90);

    int key = -4;
    char* record = nullptr;
    EXPECT_EQ(st_delete_int(table, &key, &record), 1);
    EXPECT_EQ(key, -4);
    EXPECT_EQ(number(record), 40);
    EXPECT_EQ(st_delete_int(table, &key, &record), 0);

    // Only key 9 is left after the deletion, so the generator hands out one entry and then returns
    // 0.
    st_generator_t* gen = st_init_gen(table);
    char* gen_key;
    ASSERT_EQ(st_gen_int(gen, &gen_key, &value), 1);
    EXPECT_EQ(number(gen_key), 9);
    EXPECT_EQ(value, -90);
    EXPECT_EQ(st_gen_int(gen, &gen_key, nullptr), 0);
    st_free_gen(gen);
    st_free_gen(nullptr);
    st_free_table(table);
}

TEST(StTable, FindAndFindOrAdd) {
    st_table_t* table = int_table();
    char** slot = nullptr;
    EXPECT_EQ(st_find(table, word(3), &slot), 0);

    // The slot points at the record inside the table. A new entry's record starts as null, and the
    // caller fills it by writing through the slot, with no second search.
    ASSERT_EQ(st_find_or_add(table, word(3), &slot), 0);
    EXPECT_EQ(*slot, nullptr);
    *slot = word(30);
    EXPECT_EQ(table->num_entries, 1);

    char* record;
    ASSERT_EQ(st_lookup(table, word(3), &record), 1);
    EXPECT_EQ(number(record), 30);

    ASSERT_EQ(st_find_or_add(table, word(3), &slot), 1);
    EXPECT_EQ(number(*slot), 30);
    ASSERT_EQ(st_find(table, word(3), &slot), 1);
    *slot = word(31);
    // A null slot pointer is accepted: the entry is still made, as the count of 2 shows.
    EXPECT_EQ(st_find_or_add(table, word(4), nullptr), 0);
    EXPECT_EQ(table->num_entries, 2);
    ASSERT_EQ(st_lookup(table, word(3), &record), 1);
    EXPECT_EQ(number(record), 31);
    st_free_table(table);
}

// Kept at file scope because the hook is a plain function pointer and cannot carry state of its
// own.
std::vector<int> hook_sizes;
void record_size(int size) { hook_sizes.push_back(size); }

// A growth to a bin count beyond an int is exhausted memory: reported by a
// hook that returns as -10000 with the table unchanged.
TEST(StTable, ImpossibleGrowthIsExhaustedMemory) {
    // The hook is global to the process, so it is put back at the end; the death test below needs
    // the default one.
    void (*saved)(int) = MMoutOfMemory;
    MMoutOfMemory = record_size;
    // Three keys fill three bins at density 1. A fourth asks for 3 * 1e10 bins, far above the int
    // limit of 2147483647.
    st_table_t* table = st_init_table_with_params(st_numcmp, st_numhash, 3, 1, 1e10, 0);
    for (int k = 0; k < 3; k++)
        st_insert(table, word(k), word(k));
    std::vector<long> before = keys_in_order(table);

    EXPECT_EQ(st_insert(table, word(100), nullptr), -10000);
    EXPECT_EQ(st_add_direct(table, word(100), nullptr), -10000);
    EXPECT_EQ(st_find_or_add(table, word(100), nullptr), -10000);
    EXPECT_EQ(st_insert(table, word(1), word(7)), 1); // present keys need no growth
    EXPECT_EQ(table->num_bins, 3);
    EXPECT_EQ(table->num_entries, 3);
    EXPECT_EQ(keys_in_order(table), before);
    // One call with -1 for each of the three failed additions, and none for the present key.
    EXPECT_EQ(hook_sizes, (std::vector<int>{-1, -1, -1}));

    MMoutOfMemory = saved;
    st_free_table(table);
}

// Name tables keep every key's full hash in its entry: after growth, copies,
// deletions and moves to the front, each entry sits in the bin its hash
// gives, and every key is found through another string of equal text while
// the table answers as a plain map of the same operations.
TEST(StTable, NameTablesAnswerAsAMapThroughGrowth) {
    struct Case {
        const char* what;
        int size, density;
        double grow_factor;
        int reorder;
    };
    const Case cases[] = {{"one bin, one key a bin", 1, 1, 2.0, 0},
                          {"chains of five", 11, 5, 2.0, 0},
                          {"slow growth, moves to the front", 101, 1, 1.5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        st_table_t* table =
            st_init_table_with_params(strcmp, st_strhash, c.size, c.density, c.grow_factor, c.reorder);
        // The numbers do not repeat, since 100003 is prime and i stays below it; for example i =
        // 13 gives 102947 % 100003 = 2944, hence "n2944".
        std::vector<std::string> names;
        for (int i = 0; i < 3000; i++)
            names.push_back((i % 2 ? "n" : "[") + std::to_string(i * 7919 % 100003));
        std::map<std::string, long> model;

        /* entered with their own strings, every third one removed again,
           the rest found through copies of their text */
        std::vector<char*> keys;
        for (int i = 0; i < (int)names.size(); i++) {
            // The table stores this pointer rather than a copy of the text, so the strings belong
            // to the test and are freed only after both tables.
            keys.push_back(util_strsav(names[i].c_str()));
            char** slot;
            ASSERT_EQ(st_find_or_add(table, keys[i], &slot), model.count(names[i]) ? 1 : 0);
            *slot = word(i);
            model[names[i]] = i;
        }
        // Takes out 1000 of the 3000 names, leaving gaps in the chains before the copy is made.
        for (int i = 0; i < (int)names.size(); i += 3) {
            std::string text = names[i];
            char* key = &text[0];
            char* record;
            ASSERT_TRUE(st_delete(table, &key, &record));
            EXPECT_EQ(key, keys[i]);
            EXPECT_EQ(number(record), model[names[i]]);
            model.erase(names[i]);
        }
        st_table_t* copy = st_copy(table);
        for (st_table_t* t : {table, copy}) {
            EXPECT_EQ(t->num_entries, (int)model.size());
            for (const std::string& name : names) {
                std::string text = name;
                char* record = nullptr;
                EXPECT_EQ(st_lookup(t, text.c_str(), &record), model.count(name) ? 1 : 0);
                if (model.count(name)) {
                    EXPECT_EQ(number(record), model[name]);
                }
            }
            // Hashes each key afresh against the current bin count, which would expose an entry
            // left in its old bin by a growth. In the reordering case the lookups above have
            // already relinked the chains walked here.
            for (int bin = 0; bin < t->num_bins; bin++)
                for (const st_table_entry_t* e = t->bins[bin]; e; e = e->next)
                    EXPECT_EQ(st_strhash(e->key, t->num_bins), bin);
        }
        st_free_table(copy);
        st_free_table(table);
        for (char* key : keys)
            FREE(key);
    }
}

// The first key fits the single bin and the second asks for 1e10 bins. The default hook ends the
// process, so the statements run in a child process; the size -1 appears in the message as an
// unsigned 64-bit number, 2^64 - 1.
TEST(StTableDeath, ImpossibleGrowthEndsUnderTheDefaultHook) {
    EXPECT_EXIT(
        {
            st_table_t* table = st_init_table_with_params(st_numcmp, st_numhash, 1, 1, 1e10, 0);
            st_insert(table, word(1), nullptr);
            st_insert(table, word(2), nullptr);
        },
        testing::ExitedWithCode(1),
        "^\nout of memory allocating more than 18446744073709551615 bytes\n$");
}

} // namespace
