// Permutations, mixed-radix combinations and integer partitions.
#include <algorithm>
#include <functional>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "genlib/genlib.h"

namespace {

// Runs the partition, combination and permutation generators to exhaustion and compares what they
// yield, in order, with lists written out as text. Partitions and combinations are pulled: an init
// call makes a generator, each next call fills the caller's array and returns nonzero while a
// result was produced, and a free call ends it. Permutations are pushed instead: gl_permute calls
// back for each order, and the callback collects strings through its data pointer. text_of turns a
// filled array into a space-separated string, so sequences compare as plain vectors of text.
std::string text_of(const int* values, int n) {
    std::string text;
    for (int i = 0; i < n; i++)
        text += (i ? " " : "") + std::to_string(values[i]);
    return text;
}

TEST(GeneratorsTest, PartitionsFewestPartsFirst) {
    struct PartitionCase {
        int n;
        bool less_than;
        std::vector<std::string> expected; // parts, zeros padded, and the count
    };
    const std::vector<PartitionCase> cases = {
        {4, false, {"3 1 0 0/2", "2 2 0 0/2", "2 1 1 0/3", "1 1 1 1/4"}},
        {5,
         false,
         {"4 1 0 0 0/2", "3 2 0 0 0/2", "3 1 1 0 0/3", "2 2 1 0 0/3", "2 1 1 1 0/4",
          "1 1 1 1 1/5"}},
        {3, true, {"1 1 0/2", "2 1 0/2", "1 1 1/3"}},
        {1, false, {}},
        {1, true, {}},
    };
    for (const PartitionCase& c : cases) {
        gl_gen_partition_t* gen = gl_init_gen_partition(c.n);
        // The longest partition of n is n ones, so n entries are enough; shorter ones are padded
        // with zeros.
        std::vector<int> parts(c.n);
        int count;
        std::vector<std::string> seen;
        // The less-than variant also yields smaller sums: for 3 it gives 1+1 before 2+1 and 1+1+1.
        // Neither variant yields a single part, so 1 has no partitions here.
        auto next = c.less_than ? gl_next_partition_less_than : gl_next_partition;
        while (next(gen, parts.data(), &count))
            seen.push_back(text_of(parts.data(), c.n) + "/" + std::to_string(count));
        EXPECT_EQ(seen, c.expected) << c.n;
        // An exhausted generator must keep answering 0 when asked again.
        EXPECT_EQ(next(gen, parts.data(), &count), 0);
        gl_free_gen_partition(gen);
    }

    /* every partition of 8 into two or more parts, once: 22 - 1 of them */
    gl_gen_partition_t* gen = gl_init_gen_partition(8);
    std::vector<int> parts(8);
    int count;
    std::set<std::string> distinct;
    while (gl_next_partition(gen, parts.data(), &count)) {
        // Descending order over the whole array also forces the zero padding to the end.
        EXPECT_TRUE(std::is_sorted(parts.begin(), parts.end(), std::greater<int>()));
        EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), 0), 8);
        distinct.insert(text_of(parts.data(), 8));
    }
    EXPECT_EQ(distinct.size(), 21u);
    gl_free_gen_partition(gen);
}

TEST(GeneratorsTest, CombinationsCountDigitZeroFastest) {
    struct CombinationCase {
        std::vector<int> counts;
        int filter; // 0 all, 1 non-decreasing, -1 non-increasing
        std::vector<std::string> expected;
    };
    const std::vector<CombinationCase> cases = {
        {{2, 3}, 0, {"0 0", "1 0", "0 1", "1 1", "0 2", "1 2"}},
        {{1, 1, 1}, 0, {"0 0 0"}},
        {{}, 0, {}},
        {{2, 0}, 0, {}},
        {{2, 3}, 1, {"0 0", "0 1", "1 1", "0 2", "1 2"}},
        {{2, 3}, -1, {"0 0", "1 0", "1 1"}},
    };
    for (const CombinationCase& c : cases) {
        int n = (int)c.counts.size();
        gl_gen_combination_t* gen = gl_init_gen_combination(c.counts.data(), n);
        // One spare entry keeps data() pointing at real storage when counts is empty.
        std::vector<int> digits(n + 1);
        // The filters drop tuples without changing the order: of the six for {2, 3},
        // non-decreasing loses only "1 0", while non-increasing keeps "0 0", "1 0" and "1 1".
        auto next = c.filter == 0   ? gl_next_combination
                    : c.filter == 1 ? gl_next_nondecreasing_combination
                                    : gl_next_nonincreasing_combination;
        std::vector<std::string> seen;
        while (next(gen, digits.data()))
            seen.push_back(text_of(digits.data(), n));
        EXPECT_EQ(seen, c.expected) << text_of(c.counts.data(), n);
        EXPECT_EQ(next(gen, digits.data()), 0);
        gl_free_gen_combination(gen);
    }
}

// The array holds pointers to single characters, so pointers to b, a and c are recorded as "bac".
void record_order(void** array, int n, void* data) {
    std::string order;
    for (int i = 0; i < n; i++)
        order += *(char*)array[i];
    ((std::vector<std::string>*)data)->push_back(order);
}

TEST(GeneratorsTest, PermuteVisitsEveryOrderOnceAndRestoresTheArray) {
    char letters[] = "abcdef";
    for (int n = 0; n <= 6; n++) {
        std::vector<void*> array;
        for (int i = 0; i < n; i++)
            array.push_back(&letters[i]);
        std::vector<void*> first = array;
        std::vector<std::string> seen;
        gl_permute(array.data(), n, record_order, &seen);

        // 0! is 1: even an empty array must produce one call, which records an empty string and
        // gives front() an element to read.
        int factorial = 1;
        for (int i = 2; i <= n; i++)
            factorial *= i;
        EXPECT_EQ((int)seen.size(), factorial) << n;
        EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()).size(), seen.size()) << n;
        EXPECT_EQ(seen.front(), std::string(letters, n)) << n;
        EXPECT_EQ(array, first) << n;
    }
}

} // namespace
