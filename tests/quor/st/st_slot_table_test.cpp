// Slot tables (string keys, entries in one block in the order they were
// made): every operation of the table interface (the lookups from a hash
// computed beforehand included) checked against a plain model after each
// step, through growth, removals, keys added again beside
// their live entries, and the rebuilds that close the gaps they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "st/st.h"
#include "st_test_support.h"
#include "util/util.h"

namespace {

using st_test::number;
using st_test::word;

// The model: the live entries with their records, in the order they were
// made; of a key's entries, the last one made is the one found and the one
// taken out.
struct model_t {
    std::vector<std::pair<std::string, long>> entries;

    long* find(const std::string& key) {
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            if (entry->first == key)
                return &entry->second;
        return nullptr;
    }
    void erase(const std::string& key) {
        auto last = std::find_if(entries.rbegin(), entries.rend(),
                                 [&](const auto& entry) { return entry.first == key; });
        entries.erase(std::next(last).base());
    }
};

// The table holds exactly the model: every key found (through a copy of its
// text and through the stored string), the walks in the order of making.
void expect_matches(st_table_t* table, model_t& model, const std::vector<char*>& keys) {
    ASSERT_EQ(table->num_entries, (int)model.entries.size());
    std::vector<std::pair<std::string, long>> walked;
    st_generator_t* gen = st_init_gen(table);
    char* key;
    char* record;
    while (st_gen(gen, &key, &record))
        walked.emplace_back(key, number(record));
    st_free_gen(gen);
    EXPECT_EQ(walked, model.entries);
    for (char* stored : keys) {
        std::string text = stored;
        long* expected = model.find(text);
        char* found = nullptr;
        EXPECT_EQ(st_lookup(table, text.c_str(), &found), expected ? 1 : 0) << text;
        /* the lookup from a hash computed beforehand finds the same entry */
        std::uint32_t hash = st_slot_key_hash(text.c_str());
        int home = (int)(hash % (std::uint32_t)table->num_bins);
        EXPECT_EQ(home, st_slothash(text.c_str(), table->num_bins));
        for (int step = 0; step <= 2; step++)
            st_slot_prefetch(table, hash, home, step);
        const st_slot_t* entry = st_slot_find(table, text.c_str(), hash, home);
        EXPECT_EQ(entry != nullptr, expected != nullptr) << text;
        if (entry && expected) {
            EXPECT_EQ(number(entry->record), *expected) << text;
        }
        if (expected) {
            EXPECT_EQ(number(found), *expected) << text;
            char** slot;
            ASSERT_EQ(st_find(table, stored, &slot), 1);
            EXPECT_EQ(std::string(st_slot_key(table, slot)), text);
            EXPECT_EQ(st_slothash(text.c_str(), table->num_bins),
                      st_slothash(st_slot_key(table, slot), table->num_bins));
        }
    }
}

int remove_odd_records(char*, char* record, char*) { return number(record) % 2 ? 2 : 0; }

TEST(StSlotTable, AnswersAsAMapThroughGrowthAndRemovals) {
    struct Case {
        const char* what;
        int size, names, steps;
        int remove_percent; // of the steps that take a key out
        int again_percent;  // of the steps that add a key whether or not it is there
        int reserve = 0;    // entries the block is given room for at step `reserve_at`
        int reserve_at = 0;
    };
    const Case cases[] = {
        {"one bin to start", 1, 300, 2000, 20, 0},
        {"made-up names, few removals", 11, 2000, 6000, 5, 0},
        {"removals mostly, gaps closed by rebuilds", 64, 500, 6000, 45, 0},
        {"large start, nothing grows", 5001, 1000, 3000, 30, 0},
        {"bins of over a megabyte, mapped on their own", 300007, 1000, 3000, 30, 0},
        {"keys added again, found newest first", 3, 200, 4000, 25, 30},
        {"few keys added again and again, searches crowded", 7, 40, 3000, 20, 40},
        {"room reserved at the start", 11, 2000, 6000, 5, 10, 3000, 0},
        {"room reserved midway, less than made: nothing changes", 11, 2000, 6000, 5, 0, 10, 3000},
        {"room reserved midway, a block on large pages", 11, 2000, 6000, 20, 10, 200000, 3000},
        {"room reserved midway, a plain block, then growth", 3, 2000, 6000, 5, 40, 700, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 random(c.size * 7 + c.names);
        std::vector<char*> keys;
        for (int i = 0; i < c.names; i++)
            keys.push_back(util_strsav(((i % 3 ? "n" : "[") + std::to_string(i) + "]").c_str()));
        st_table_t* table = st_init_slot_table(c.size);
        model_t model;
        for (int step = 0; step < c.steps; step++) {
            if (c.reserve && step == c.reserve_at) {
                int made = table->num_made, room = table->entries_room;
                ASSERT_EQ(st_slot_reserve(table, c.reserve), 1);
                EXPECT_GE(table->entries_room, std::max(c.reserve, made));
                if (c.reserve <= room) {
                    EXPECT_EQ(table->entries_room, room);
                }
                expect_matches(table, model, keys);
            }
            char* key = keys[random() % keys.size()];
            std::string text = key;
            long value = step;
            int choice = (int)(random() % 100);
            if (choice < c.again_percent) {
                ASSERT_EQ(st_add_direct(table, key, word(value)), 1);
                model.entries.emplace_back(text, value);
            } else if (choice < c.again_percent + c.remove_percent) {
                /* taken out through a copy of the text, the stored key handed back */
                char* copy = &text[0];
                char* record = nullptr;
                ASSERT_EQ(st_delete(table, &copy, &record), model.find(text) ? 1 : 0);
                if (model.find(text)) {
                    EXPECT_EQ(copy, key);
                    EXPECT_EQ(number(record), *model.find(text));
                    model.erase(text);
                }
            } else if (step % 3 == 0) {
                ASSERT_EQ(st_insert(table, key, word(value)), model.find(text) ? 1 : 0);
                if (long* known = model.find(text))
                    *known = value;
                else
                    model.entries.emplace_back(text, value);
            } else {
                char** slot;
                ASSERT_EQ(st_find_or_add(table, key, &slot), model.find(text) ? 1 : 0);
                *slot = word(value);
                if (long* known = model.find(text))
                    *known = value;
                else
                    model.entries.emplace_back(text, value);
            }
            if (step % 500 == 0)
                expect_matches(table, model, keys);
        }
        expect_matches(table, model, keys);

        /* a copy answers alike; a walk that takes out the odd records leaves
           the rest in order, and a generator whose keys are deleted as they
           are handed out (each time the key's last entry) hands out the
           entries still there when it reaches them */
        st_table_t* copy = st_copy(table);
        expect_matches(copy, model, keys);
        st_foreach(copy, remove_odd_records, nullptr);
        model_t even = model;
        even.entries.erase(std::remove_if(even.entries.begin(), even.entries.end(),
                                          [](const auto& entry) { return entry.second % 2; }),
                           even.entries.end());
        expect_matches(copy, even, keys);
        std::vector<std::string> handed_model;
        std::vector<bool> live(even.entries.size(), true);
        for (std::size_t i = 0; i < even.entries.size(); i++) {
            if (!live[i])
                continue;
            handed_model.push_back(even.entries[i].first);
            for (std::size_t j = even.entries.size(); j-- > 0;)
                if (live[j] && even.entries[j].first == even.entries[i].first) {
                    live[j] = false;
                    break;
                }
        }
        st_generator_t* gen = st_init_gen(copy);
        char* stored;
        std::vector<std::string> handed;
        while (st_gen(gen, &stored, nullptr)) {
            char* key = stored;
            handed.push_back(stored);
            ASSERT_EQ(st_delete(copy, &key, nullptr), 1);
        }
        st_free_gen(gen);
        EXPECT_EQ(handed, handed_model);
        EXPECT_EQ(copy->num_entries, (int)(std::count(live.begin(), live.end(), true)));
        st_free_table(copy);
        expect_matches(table, model, keys);

        /* st_add_direct of new keys */
        for (int i = 0; i < 50; i++) {
            std::string text = "fresh" + std::to_string(i);
            keys.push_back(util_strsav(text.c_str()));
            ASSERT_EQ(st_add_direct(table, keys.back(), word(-i)), 1);
            model.entries.emplace_back(text, -i);
        }
        expect_matches(table, model, keys);
        st_free_table(table);
        for (char* key : keys)
            FREE(key);
    }
}

} // namespace
