// AVL tables: rotations, equal keys in insertion order, deletion by the
// predecessor, generators and the invariant check.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "avl/avl.h"
#include "util/util.h"

namespace {

// Small integers stand in for keys and values by being stored in the pointer itself. They must not
// be dereferenced, so tables holding them compare with avl_numcmp and are freed without release
// functions.
char* word(intptr_t n) { return (char*)n; }
intptr_t number(const char* w) { return (intptr_t)w; }

// The tree's shape: "(left key right)" with "-" for an absent child.
std::string shape(const avl_node_t* node) {
    // A leaf prints as its bare number and an empty tree as "-". A node 7 with just a right child
    // 8 gives "(- 7 8)", so a shape string fixes the tree exactly.
    if (!node)
        return "-";
    if (!node->left && !node->right)
        return std::to_string(number(node->key));
    return "(" + shape(node->left) + " " + std::to_string(number(node->key)) + " " +
           shape(node->right) + ")";
}

// Runs avl_check_tree and returns its fault count and printed text.
std::pair<int, std::string> check(avl_tree_t* tree) {
    // The check has to run between starting and ending the capture, so its result is kept in a
    // local before the text is fetched.
    testing::internal::CaptureStdout();
    int faults = avl_check_tree(tree);
    return {faults, testing::internal::GetCapturedStdout()};
}

// Inserts in the order given, which decides the rotations, and stores null values. The caller
// frees the table.
avl_tree_t* numbers_tree(const std::vector<int>& keys) {
    avl_tree_t* tree = avl_init_table(avl_numcmp);
    for (int key : keys)
        avl_insert(tree, word(key), nullptr);
    return tree;
}

TEST(Avl, InsertionRotations) {
    struct Case {
        std::vector<int> keys;
        std::string shape;
    };
    // The last case rotates four times: at 1 when 3 arrives, at 3 when 5 arrives, at the root 2
    // when 6 arrives, and at 5 when 7 arrives. The case before it needs no rotation, since 8
    // simply hangs below 7.
    const Case cases[] = {
        {{1, 2, 3}, "(1 2 3)"},                       // single left rotation
        {{3, 2, 1}, "(1 2 3)"},                       // single right rotation
        {{3, 1, 2}, "(1 2 3)"},                       // double rotation, left side
        {{1, 3, 2}, "(1 2 3)"},                       // double rotation, right side
        {{4, 2, 6, 1, 3, 5, 7, 8}, "((1 2 3) 4 (5 6 (- 7 8)))"},
        {{1, 2, 3, 4, 5, 6, 7}, "((1 2 3) 4 (5 6 7))"},
    };
    for (const Case& c : cases) {
        avl_tree_t* tree = numbers_tree(c.keys);
        EXPECT_EQ(shape(tree->root), c.shape);
        EXPECT_EQ(avl_count(tree), (int)c.keys.size());
        EXPECT_EQ(check(tree), std::make_pair(0, std::string()));
        avl_free_table(tree, nullptr, nullptr);
    }
}

TEST(Avl, EqualKeysStayInInsertionOrder) {
    avl_tree_t* tree = avl_init_table(avl_numcmp);
    // The return value tells whether an equal key was already present. The entry is added in both
    // cases, so the second insertion returns 1 and the count still rises to 2.
    EXPECT_EQ(avl_insert(tree, word(5), word('A')), 0);
    EXPECT_EQ(tree->modified, 1);
    EXPECT_EQ(avl_insert(tree, word(5), word('B')), 1);
    EXPECT_EQ(avl_count(tree), 2);

    avl_generator_t* gen = avl_init_gen(tree, AVL_FORWARD);
    // An insertion sets the modified flag and creating a generator clears it.
    EXPECT_EQ(tree->modified, 0);
    char *key, *value;
    ASSERT_EQ(avl_gen(gen, &key, &value), 1);
    EXPECT_EQ(number(key), 5);
    EXPECT_EQ(number(value), 'A');
    ASSERT_EQ(avl_gen(gen, &key, &value), 1);
    EXPECT_EQ(number(value), 'B');
    // At the end the generator returns 0, and both output pointers may be null.
    EXPECT_EQ(avl_gen(gen, nullptr, nullptr), 0);
    avl_free_gen(gen);

    /* many equal keys among others, through all the rotations they cause */
    std::mt19937 random(3);
    std::multimap<int, int> model; // keeps equal keys in insertion order
    model.emplace(5, 'A');
    model.emplace(5, 'B');
    // With 2000 entries over 40 keys there are about 50 equal ones per key. Rotations can move
    // equal keys to either side of a node, so their order has to survive in the walk rather than
    // in the shape.
    for (int serial = 0; serial < 2000; serial++) {
        int key = (int)(random() % 40);
        avl_insert(tree, word(key), word(serial));
        model.emplace(key, serial);
    }
    EXPECT_EQ(check(tree), std::make_pair(0, std::string()));

    std::vector<std::pair<int, int>> expected(model.begin(), model.end());
    std::vector<std::pair<int, int>> forward, backward;
    gen = avl_init_gen(tree, AVL_FORWARD);
    while (avl_gen(gen, &key, &value))
        forward.emplace_back((int)number(key), (int)number(value));
    avl_free_gen(gen);
    gen = avl_init_gen(tree, AVL_BACKWARD);
    // Inserting at the front reverses the backward walk, so it must match the same expected list,
    // equal keys included.
    while (avl_gen(gen, &key, &value))
        backward.insert(backward.begin(), {(int)number(key), (int)number(value)});
    avl_free_gen(gen);
    EXPECT_EQ(forward, expected);
    EXPECT_EQ(backward, expected);
    avl_free_table(tree, nullptr, nullptr);
}

TEST(Avl, DeleteHandsOutTheStoredEntry) {
    // With strcmp the keys are matched by content. The two arrays holding "same" are equal keys at
    // different addresses, which lets the test see which pointer comes back.
    avl_tree_t* tree = avl_init_table(strcmp);
    char first[] = "same", second[] = "same", other[] = "other";
    avl_insert(tree, first, word(1));
    avl_insert(tree, other, word(3));
    avl_insert(tree, second, word(2));

    std::vector<intptr_t> values;
    for (int round = 0; round < 2; round++) {
        // A successful avl_delete replaces the key with the stored pointer, which is how a caller
        // gets back a key it must release. The search key is therefore set again for each round.
        char* key = (char*)"same";
        char* value = nullptr;
        EXPECT_EQ(avl_delete(tree, &key, &value), 1);
        EXPECT_TRUE(key == first || key == second);
        values.push_back(number(value));
        EXPECT_EQ(check(tree).first, 0);
    }
    // Which of two equal entries goes first is left open. Both must be handed out once, with their
    // own values.
    EXPECT_TRUE((values == std::vector<intptr_t>{1, 2}) || (values == std::vector<intptr_t>{2, 1}));
    char* key = (char*)"same";
    // A failed deletion must leave the output value alone, so the 9 has to survive.
    char* value = word(9);
    EXPECT_EQ(avl_delete(tree, &key, &value), 0);
    EXPECT_EQ(number(value), 9);
    EXPECT_EQ(avl_count(tree), 1);
    EXPECT_EQ(avl_lookup(tree, "other", &value), 1);
    EXPECT_EQ(number(value), 3);
    avl_free_table(tree, nullptr, nullptr);
}

TEST(Avl, DeletionShapes) {
    struct Case {
        std::vector<int> keys;
        int deleted;
        std::string shape;
    };
    // A node with two children is replaced by the largest key on its left. In the fourth case 4
    // moves up to replace 5, which leaves 3 with just 1 and 2 on its left, and a double rotation
    // turns these into (1 2 3). In the third, removing 1 leaves 2 with 3 and 4 on the right, and a
    // single rotation makes 3 the root.
    const Case cases[] = {
        {{2, 1, 3}, 2, "(- 1 3)"},                             // root replaced by its predecessor
        {{2, 1, 3}, 1, "(- 2 3)"},                             // leaf
        {{2, 1, 3, 4}, 1, "(2 3 4)"},                          // rotation after the removal
        {{5, 3, 8, 1, 4, 7, 9, 2}, 5, "((1 2 3) 4 (7 8 9))"}, // predecessor with a left child
        {{3, 2, 4, 1}, 3, "(1 2 4)"},                          // predecessor is the left child
        {{1, 2, 3}, 7, "(1 2 3)"},                             // absent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        avl_tree_t* tree = numbers_tree(c.keys);
        char* key = word(c.deleted);
        // An absent key must change nothing, so presence decides both the expected return value
        // and the expected count.
        bool present = std::find(c.keys.begin(), c.keys.end(), c.deleted) != c.keys.end();
        EXPECT_EQ(avl_delete(tree, &key, nullptr), present ? 1 : 0);
        EXPECT_EQ(shape(tree->root), c.shape);
        EXPECT_EQ(avl_count(tree), (int)c.keys.size() - (present ? 1 : 0));
        EXPECT_EQ(check(tree), std::make_pair(0, std::string()));
        avl_free_table(tree, nullptr, nullptr);
    }
}

TEST(Avl, RandomInsertionsAndDeletionsKeepTheInvariants) {
    std::mt19937 random(11);
    avl_tree_t* tree = avl_init_table(avl_numcmp);
    // The multiset mirrors the table and supplies the expected result of each step.
    std::multiset<int> model;
    for (int step = 0; step < 4000; step++) {
        int key = (int)(random() % 200);
        // Two steps in three insert on average, so the table grows while deletions keep disturbing
        // its balance.
        if (random() % 3) {
            // The expected value reads the model before this key is added to it, since avl_insert
            // reports whether an equal key existed beforehand.
            EXPECT_EQ(avl_insert(tree, word(key), word(key * 10)), model.count(key) ? 1 : 0);
            model.insert(key);
        } else {
            char* stored = word(key);
            char* value = nullptr;
            int found = model.count(key) ? 1 : 0;
            // A mismatch here ends the test, because the table and the model would disagree in
            // later steps as well.
            ASSERT_EQ(avl_delete(tree, &stored, &value), found);
            if (found) {
                EXPECT_EQ(number(stored), key);
                // Equal keys share the value key * 10, so it does not matter which duplicate was
                // taken out.
                EXPECT_EQ(number(value), key * 10);
                // Erasing through an iterator removes one copy. Erasing by key would drop all
                // duplicates and lose step with the table.
                model.erase(model.find(key));
                EXPECT_EQ(tree->modified, 1);
            }
        }
        if (step % 100 == 0) {
            ASSERT_EQ(check(tree), std::make_pair(0, std::string()));
        }
    }
    EXPECT_EQ(avl_count(tree), (int)model.size());
    std::vector<int> keys;
    avl_generator_t* gen = avl_init_gen(tree, AVL_FORWARD);
    char* key;
    while (avl_gen(gen, &key, nullptr))
        keys.push_back((int)number(key));
    avl_free_gen(gen);
    EXPECT_EQ(keys, std::vector<int>(model.begin(), model.end()));

    /* delete everything */
    for (int k : std::vector<int>(model.begin(), model.end())) {
        char* stored = word(k);
        ASSERT_EQ(avl_delete(tree, &stored, nullptr), 1);
    }
    EXPECT_EQ(tree->root, nullptr);
    EXPECT_EQ(avl_count(tree), 0);
    avl_free_table(tree, nullptr, nullptr);
}

TEST(Avl, FindOrAddHandsOutTheValueField) {
    avl_tree_t* tree = numbers_tree({});
    char** slot = nullptr;
    // A return of 0 means the key was added, with a null value, and the slot points at the value
    // field inside the table. Writing through it sets the value without a second lookup.
    EXPECT_EQ(avl_find_or_add(tree, word(4), &slot), 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    EXPECT_EQ(avl_count(tree), 1);
    *slot = word(40);
    char* value = nullptr;
    EXPECT_EQ(avl_lookup(tree, word(4), &value), 1);
    EXPECT_EQ(number(value), 40);

    char** again = nullptr;
    EXPECT_EQ(avl_find_or_add(tree, word(4), &again), 1);
    // Finding the key again returns 1 and the very same field, without adding an entry.
    EXPECT_EQ(again, slot);
    EXPECT_EQ(avl_count(tree), 1);
    EXPECT_EQ(avl_find_or_add(tree, word(2), nullptr), 0);
    EXPECT_EQ(avl_find_or_add(tree, word(1), nullptr), 0); // rotates
    EXPECT_EQ(avl_count(tree), 3);
    // Adding 4, 2 and 1 in that order forces a right rotation that brings 2 to the root. The value
    // 40 must still belong to key 4 afterwards.
    EXPECT_EQ(shape(tree->root), "(1 2 4)");
    EXPECT_EQ(avl_lookup(tree, word(4), &value), 1);
    EXPECT_EQ(number(value), 40);
    avl_free_table(tree, nullptr, nullptr);
}

TEST(Avl, FirstLastLookupAndWalks) {
    avl_tree_t* tree = numbers_tree({});
    char* key = word(77);
    char* value = word(88);
    // On an empty table the calls return 0 and leave the outputs untouched, so 77 and 88 serve as
    // markers.
    EXPECT_EQ(avl_first(tree, &key, &value), 0);
    EXPECT_EQ(avl_last(tree, &key, &value), 0);
    EXPECT_EQ(number(key), 77);
    EXPECT_EQ(number(value), 88);
    EXPECT_EQ(avl_lookup(tree, word(1), &value), 0);
    EXPECT_EQ(check(tree), std::make_pair(0, std::string()));

    for (int k : {5, 3, 9, 1, 7})
        avl_insert(tree, word(k), word(k + 100));
    EXPECT_EQ(avl_first(tree, &key, &value), 1);
    EXPECT_EQ(number(key), 1);
    EXPECT_EQ(number(value), 101);
    EXPECT_EQ(avl_last(tree, &key, nullptr), 1);
    EXPECT_EQ(number(key), 9);
    EXPECT_EQ(avl_lookup(tree, word(7), &value), 1);
    EXPECT_EQ(number(value), 107);
    EXPECT_EQ(avl_lookup(tree, word(7), nullptr), 1);
    EXPECT_EQ(avl_lookup(tree, word(4), nullptr), 0);

    // The callbacks are plain function pointers, so their lambdas cannot capture. A static string
    // is reachable without a capture.
    static std::string visited;
    visited.clear();
    avl_foreach(
        tree, [](char* k, char* v) { visited += std::to_string(number(k)) + " "; }, AVL_FORWARD);
    EXPECT_EQ(visited, "1 3 5 7 9 ");
    visited.clear();
    // The direction 1 is expected to walk from the largest key down, starting with value 109 for
    // key 9.
    avl_foreach(
        tree, [](char* k, char* v) { visited += std::to_string(number(v)) + " "; }, 1);
    EXPECT_EQ(visited, "109 107 105 103 101 ");
    avl_free_table(tree, nullptr, nullptr);
}

// The release functions receive nothing but the pointer, so they log to a variable at namespace
// scope.
std::vector<std::string> releases;
void release_key(void* key) { releases.push_back("key " + std::to_string(number((char*)key))); }
void release_value(void* value) {
    releases.push_back("value " + std::to_string(number((char*)value)));
}

TEST(Avl, FreeTableReleasesKeysThenValuesBottomUp) {
    avl_tree_t* tree = numbers_tree({});
    for (int k : {2, 1, 3})
        avl_insert(tree, word(k), word(k + 10));
    releases.clear();
    avl_free_table(tree, release_key, release_value);
    // The children are released before their parent, left before right, and within a node the key
    // goes before the value. The root 2 therefore comes last.
    EXPECT_EQ(releases, (std::vector<std::string>{"key 1", "value 11", "key 3", "value 13",
                                                  "key 2", "value 12"}));

    /* the platform release functions fit */
    tree = avl_init_table(strcmp);
    // Both strings are heap copies that the table holds until avl_free_table passes the key to
    // free and the value to MMfree.
    avl_insert(tree, util_strsav("name"), util_strsav("text"));
    avl_free_table(tree, free, MMfree);
}

TEST(Avl, NumberComparisonWraps) {
    EXPECT_EQ(avl_numcmp(word(3), word(5)), -2);
    EXPECT_EQ(avl_numcmp(word(5), word(5)), 0);
    // The comparison is an int subtraction that wraps: INT_MIN - 1 becomes INT_MAX, so INT_MIN
    // ranks above 1. Numeric order holds just for keys whose difference fits in an int.
    EXPECT_EQ(avl_numcmp(word(INT_MIN), word(1)), INT_MAX);
    EXPECT_EQ(avl_numcmp(word(-4), word(-9)), 5);
}

TEST(Avl, GeneratorStopsAtTheCollectedEntries) {
    avl_tree_t* tree = numbers_tree({1, 2});
    // The generator gathers the two entries at this point, so the walk length is fixed before 3 is
    // inserted.
    avl_generator_t* gen = avl_init_gen(tree, AVL_FORWARD);
    avl_insert(tree, word(3), nullptr); // not allowed while walking; must not read past
    int handed_out = 0;
    while (avl_gen(gen, nullptr, nullptr))
        handed_out++;
    EXPECT_EQ(handed_out, 2);
    avl_free_gen(gen);
    avl_free_table(tree, nullptr, nullptr);
}

std::string hex(const void* p) {
    char text[64];
    // The prefix is written in addition to whatever %p prints, because the text must match the
    // checker's report character for character.
    snprintf(text, sizeof text, "0x%p", p);
    return text;
}

TEST(Avl, CheckReportsEveryBrokenInvariant) {
    struct Case {
        const char* name;
        // Each case starts from a valid tree. The corrupt step returns the expected text itself,
        // since the report contains node addresses known only once the tree exists.
        std::vector<int> keys;
        // Breaks the tree and returns the expected report.
        std::string (*corrupt)(avl_tree_t*);
        int faults;
    };
    const Case cases[] = {
        {"stored height wrong", {2, 1, 3},
         [](avl_tree_t* t) {
             // Leaves have height 0, so the root above two leaves is computed as 1. The ordering
             // and the balance stay right, which leaves one fault.
             t->root->height = 5;
             return "Bad height for " + hex(t->root) + ": computed=1 stored=5\n";
         },
         1},
        {"keys out of order", {2, 1, 3},
         [](avl_tree_t* t) {
             // Key 4 now sits to the left of 2. The height and balance are unaffected, and this
             // report ends without a newline.
             t->root->left->key = word(4);
             return "Bad ordering between " + hex(t->root) + " and " + hex(t->root->left);
         },
         1},
        {"right key too small", {2, 1, 3},
         [](avl_tree_t* t) {
             t->root->right->key = word(0);
             return "Bad ordering between " + hex(t->root) + " and " + hex(t->root->right);
         },
         1},
        {"out of balance", {2, 1, 3, 4},
         [](avl_tree_t* t) {
             /* hang 1 off the tree: the root's right side is two higher */
             avl_node_t* one = t->root->left;
             // The link is cleared so that neither the check nor avl_free_table reaches the freed
             // node. An absent child counts as height -1 and the right side has height 1, giving a
             // balance of 2. The root's stored height of 2 is still correct, so there is one
             // fault.
             t->root->left = nullptr;
             free(one);
             return "Out of balance at node " + hex(t->root) + ", balance = 2\n";
         },
         1},
        {"height and balance both", {2, 1, 3, 4},
         [](avl_tree_t* t) {
             avl_node_t* one = t->root->left;
             t->root->left = nullptr;
             free(one);
             // Changing the stored height as well makes the same node fail twice. The height is
             // reported before the balance.
             t->root->height = 3;
             return "Bad height for " + hex(t->root) + ": computed=2 stored=3\n" +
                    "Out of balance at node " + hex(t->root) + ", balance = 2\n";
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        avl_tree_t* tree = numbers_tree(c.keys);
        std::string expected = c.corrupt(tree);
        EXPECT_EQ(check(tree), std::make_pair(c.faults, expected));
        avl_free_table(tree, nullptr, nullptr);
    }
}

} // namespace
