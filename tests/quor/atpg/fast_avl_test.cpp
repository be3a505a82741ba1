// Implication trees: equal keys, generators against a sorted multiset,
// recycling through the free lists, release order and the invariant check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "atpg/fast_avl_internal.h"

namespace {

// Exercises the fast_avl tree as a multiset by casting small integers to `char*` keys and values
// ordered by `fast_avl_numcmp`. Results are compared with sorted vectors, with a separate walk
// over the nodes, or with the exact text the invariant check prints. The library's free lists
// outlive each tree, so the tests that count records start from `fast_avl_cleanup`. The callbacks
// append to one shared vector, which has to be cleared before each walk that is compared.
char* word(intptr_t n) { return (char*)n; }
intptr_t number(const char* w) { return (intptr_t)w; }

struct FreeLists {
    int trees, nodes, generators, nodelists;
};

FreeLists free_lists() {
    FreeLists f;
    fast_avl_freelist_lengths(&f.trees, &f.nodes, &f.generators, &f.nodelists);
    return f;
}

// Drains a generator into a vector, keys by default or values on request; a nonzero `backward`
// yields descending key order.
std::vector<intptr_t> generated(fast_avl_tree_t* tree, int backward, bool values = false) {
    std::vector<intptr_t> out;
    fast_avl_generator_t* gen = fast_avl_init_gen(tree, backward);
    char *key, *value;
    while (fast_avl_gen(gen, &key, &value))
        out.push_back(number(values ? value : key));
    fast_avl_free_gen(gen);
    return out;
}

// Global because the visit and free callbacks are plain function pointers with no context argument
// to carry a destination.
std::vector<intptr_t> visited;
void record_visit(char* key, char*) { visited.push_back(number(key)); }
void record_free(void* key) { visited.push_back(number((char*)key)); }

// Independent recursion over the raw links, left subtree, right subtree, then the node, giving the
// reference for the release order.
void post_order(fast_avl_node_t* node, std::vector<intptr_t>& out) {
    if (!node)
        return;
    post_order(node->left, out);
    post_order(node->right, out);
    out.push_back(number(node->key));
}

// The check prints its findings to stdout and returns their count, so both are captured; a sound
// tree yields `{0, ""}`.
std::pair<int, std::string> check(fast_avl_tree_t* tree) {
    testing::internal::CaptureStdout();
    int faults = fast_avl_check_tree(tree);
    return {faults, testing::internal::GetCapturedStdout()};
}

TEST(FastAvl, EmptyTreeAndEqualKeys) {
    fast_avl_tree_t* tree = fast_avl_init_tree(fast_avl_numcmp);
    fast_avl_generator_t* gen = fast_avl_init_gen(tree, 0);
    EXPECT_EQ(0, fast_avl_gen(gen, nullptr, nullptr));
    fast_avl_free_gen(gen);
    EXPECT_EQ(0, fast_avl_lookup(tree, word(5), nullptr));

    EXPECT_EQ(0, fast_avl_insert(tree, word(5), word(100)));
    // The result 1 reports that the key was already there, yet the entry is still added: the count
    // becomes 2 and the generator gives equal keys in insertion order, 100 before 200.
    EXPECT_EQ(1, fast_avl_insert(tree, word(5), word(200)));
    EXPECT_EQ(2, avl_count((avl_tree_t*)tree));
    EXPECT_EQ(std::vector<intptr_t>({100, 200}), generated(tree, 0, true));
    char* value = nullptr;
    EXPECT_EQ(1, fast_avl_lookup(tree, word(5), &value));
    fast_avl_free_tree(tree, nullptr, nullptr);
}

TEST(FastAvl, RandomInsertionsAgainstSortedMultiset) {
    std::mt19937 random(7);
    for (int size : {1, 2, 3, 10, 100, 1000, 10000}) {
        fast_avl_tree_t* tree = fast_avl_init_tree(fast_avl_numcmp);
        std::vector<intptr_t> keys;
        for (int i = 0; i < size; i++) {
            // Keys fall in 0 to size/2, so size 10 draws from only six values and must repeat at
            // least four times.
            intptr_t key = (intptr_t)(random() % (size / 2 + 1)); // many duplicates
            // Presence has to be determined before the key is appended, since it predicts the
            // return value of the insertion.
            bool present = std::find(keys.begin(), keys.end(), key) != keys.end();
            if (size <= 1000)
                EXPECT_EQ(present ? 1 : 0, fast_avl_insert(tree, word(key), nullptr));
            else
                fast_avl_insert(tree, word(key), nullptr);
            keys.push_back(key);
        }
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, generated(tree, 0));
        std::vector<intptr_t> descending(keys.rbegin(), keys.rend());
        EXPECT_EQ(descending, generated(tree, 1));
        visited.clear();
        fast_avl_foreach(tree, record_visit, 0);
        EXPECT_EQ(keys, visited);
        visited.clear();
        fast_avl_foreach(tree, record_visit, 1);
        EXPECT_EQ(descending, visited);
        EXPECT_EQ(std::make_pair(0, std::string()), check(tree));
        EXPECT_EQ(size, avl_count((avl_tree_t*)tree));
        fast_avl_free_tree(tree, nullptr, nullptr);
    }
}

TEST(FastAvl, ReleasedRecordsAreReused) {
    // Empties lists filled by earlier tests, so the absolute counts below hold in any test order.
    fast_avl_cleanup();
    fast_avl_tree_t* tree = fast_avl_init_tree(fast_avl_numcmp);
    for (int i = 0; i < 50; i++)
        fast_avl_insert(tree, word(i), nullptr);
    fast_avl_free_tree(tree, nullptr, nullptr);
    FreeLists before = free_lists();
    EXPECT_EQ(1, before.trees);
    EXPECT_EQ(50, before.nodes);

    fast_avl_tree_t* again = fast_avl_init_tree(fast_avl_numcmp);
    // The single tree record on the free list must be handed out again, hence the same address.
    EXPECT_EQ(tree, again);
    // Fifty insertions, now in descending key order, use up exactly the fifty recycled nodes.
    for (int i = 0; i < 50; i++)
        fast_avl_insert(again, word(50 - i), nullptr);
    FreeLists after = free_lists();
    EXPECT_EQ(0, after.trees);
    EXPECT_EQ(0, after.nodes);
    fast_avl_free_tree(again, nullptr, nullptr);

    fast_avl_cleanup();
    FreeLists none = free_lists();
    EXPECT_EQ(0, none.trees + none.nodes + none.generators + none.nodelists);
}

TEST(FastAvl, GeneratorNodeListsAreReusedWhenLargeEnough) {
    fast_avl_cleanup();
    fast_avl_tree_t* small = fast_avl_init_tree(fast_avl_numcmp);
    fast_avl_tree_t* large = fast_avl_init_tree(fast_avl_numcmp);
    for (int i = 0; i < 2; i++)
        fast_avl_insert(small, word(i), nullptr);
    for (int i = 0; i < 5; i++)
        fast_avl_insert(large, word(i), nullptr);

    // Creating a generator and freeing it unused is enough to park its node list, sized for the
    // two entries of `small`.
    fast_avl_free_gen(fast_avl_init_gen(small, 0));
    EXPECT_EQ(1, free_lists().nodelists);

    /* the list of capacity 2 is too small: released, a new one of 5 made */
    fast_avl_generator_t* gen = fast_avl_init_gen(large, 0);
    EXPECT_EQ(5, gen->nodes->capacity);
    EXPECT_EQ(0, free_lists().nodelists);
    // The address is kept before the generator is freed, to recognise the list when it comes back.
    fast_avl_nodelist_t* list = gen->nodes;
    fast_avl_free_gen(gen);

    /* large enough: reused */
    gen = fast_avl_init_gen(small, 1);
    EXPECT_EQ(list, gen->nodes);
    // A reused list keeps its capacity of 5 although `small` needs only 2.
    EXPECT_EQ(5, gen->nodes->capacity);
    fast_avl_free_gen(gen);

    fast_avl_free_tree(small, nullptr, nullptr);
    fast_avl_free_tree(large, nullptr, nullptr);
    fast_avl_cleanup();
}

TEST(FastAvl, FreeFunctionsRunInPostOrder) {
    fast_avl_tree_t* tree = fast_avl_init_tree(fast_avl_numcmp);
    for (int key : {8, 3, 12, 1, 5, 10, 14, 4, 6, 5})
        fast_avl_insert(tree, word(key), word(key));
    std::vector<intptr_t> expected;
    // The expected order must be taken before the release, because it depends on the shape
    // balancing gave the tree.
    post_order(tree->root, expected);
    std::vector<intptr_t> twice;
    // Each entry was stored with its value equal to its key, so every node contributes the same
    // number twice.
    for (intptr_t k : expected) {
        twice.push_back(k); // key, then value
        twice.push_back(k);
    }
    visited.clear();
    fast_avl_free_tree(tree, record_free, record_free);
    EXPECT_EQ(twice, visited);
}

TEST(FastAvl, CheckReportsCorruptedTrees) {
    fast_avl_tree_t* tree = fast_avl_init_tree(fast_avl_numcmp);
    // This order needs no rotation: 2 is the root, with leaves 1 and 3 at height 0 and the root at
    // height 1.
    for (int key : {2, 1, 3})
        fast_avl_insert(tree, word(key), nullptr);
    fast_avl_node_t* root = tree->root;
    char buffer[200];

    root->height = 5;
    snprintf(buffer, sizeof buffer, "Bad height for 0x%08" PRIxPTR ": computed=1 stored=5\n",
             (uintptr_t)root);
    EXPECT_EQ(std::make_pair(1, std::string(buffer)), check(tree));

    // The height is restored first so that the misplaced key is the only fault; in order the keys
    // now read 9, 2, 3.
    root->height = 1;
    root->left->key = word(9);
    snprintf(buffer, sizeof buffer, "Bad ordering between 0x%08" PRIxPTR " and 0x%08" PRIxPTR,
             (uintptr_t)root, (uintptr_t)root->left);
    EXPECT_EQ(std::make_pair(1, std::string(buffer)), check(tree));

    /* the right child moved below the left one, key 0: out of balance */
    root->left->key = word(1);
    fast_avl_node_t* moved = root->right;
    moved->key = word(0);
    root->right = nullptr;
    root->left->left = moved;
    // Heights are updated to match the chain 2, 1, 0, leaving balance as the sole fault: an empty
    // right side counts as -1 and the left has height 1, so -1 - 1 = -2.
    root->left->height = 1;
    root->height = 2;
    snprintf(buffer, sizeof buffer, "Out of balance at node 0x%08" PRIxPTR ", balance = -2\n",
             (uintptr_t)root);
    EXPECT_EQ(std::make_pair(1, std::string(buffer)), check(tree));
    // All three nodes are still linked below the root, so the ordinary release reaches each of
    // them.
    fast_avl_free_tree(tree, nullptr, nullptr);
}

} // namespace
