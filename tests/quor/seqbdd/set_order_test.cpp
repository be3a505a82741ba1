// The ordering of function sets: the search to a depth, the greedy order,
// the candidates of a step, the verbose reports, and a property test over
// random set systems against the cost's definition and a brute force.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// A set system over n_elts elements, freed with it.
struct Sets {
    std::vector<var_set_t*> sets;
    set_info_t info;
    Sets(int n_elts, const std::vector<std::vector<int>>& members) {
        for (const auto& elements : members) {
            var_set_t* set = var_set_new(n_elts);
            for (int e : elements)
                var_set_set_elt(set, e);
            sets.push_back(set);
        }
        info = {n_elts, (int)sets.size(), sets.data()};
    }
    ~Sets() {
        for (var_set_t* set : sets)
            var_set_free(set);
    }
};

std::vector<int> taken(array_t* order) {
    std::vector<int> indices;
    for (int k = 0; k < array_length(order); k++)
        indices.push_back(array_item(int, order, k));
    array_free(order);
    return indices;
}

// The cost of an order by its definition: the sizes of the prefix unions.
int cost_of(const Sets& s, const std::vector<int>& order) {
    std::vector<bool> covered(s.info.n_elts, false);
    int cost = 0;
    for (int index : order) {
        for (int e = 0; e < s.info.n_elts; e++)
            if (var_set_get_elt(s.sets[index], e))
                covered[e] = true;
        cost += (int)std::count(covered.begin(), covered.end(), true);
    }
    return cost;
}

int brute_force_minimum(const Sets& s) {
    std::vector<int> order(s.info.n_sets);
    for (int k = 0; k < s.info.n_sets; k++)
        order[k] = k;
    int best = cost_of(s, order);
    while (std::next_permutation(order.begin(), order.end()))
        best = std::min(best, cost_of(s, order));
    return best;
}

// The order of find_set_order and what it printed on standard output.
std::vector<int> searched(Sets& s, int depth, int verbose, std::string* printed) {
    testing::internal::CaptureStdout();
    std::vector<int> order = taken(find_set_order(&s.info, depth, verbose));
    fflush(stdout);
    *printed = testing::internal::GetCapturedStdout();
    return order;
}

TEST(SetOrder, Examples) {
    struct Case {
        const char* what;
        int n_elts;
        std::vector<std::vector<int>> sets;
        int depth;
        std::vector<int> order;
        const char* printed; // with verbose 3
    } cases[] = {
        {"one set: its size is the cost", 5, {{0, 2, 4}}, 2, {0}, "ordering cost is: 3\n0 \n"},
        {"three overlapping sets at depth 2",
         5,
         {{1, 2}, {1, 2, 3}, {4}},
         2,
         {2, 0, 1},
         "ordering cost is: 8\n2 0 1 \n"},
        {"the same greedily",
         5,
         {{1, 2}, {1, 2, 3}, {4}},
         -1,
         {2, 0, 1},
         "ordering cost is: 8\n2 0 1 \n"},
        {"no sets: the empty order", 3, {}, 2, {}, "ordering cost is: 0\n\n"},
        {"equal sets keep index order",
         3,
         {{0, 1}, {0, 1}},
         3,
         {0, 1},
         "ordering cost is: 4\n0 1 \n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sets s(c.n_elts, c.sets);
        std::string printed;
        EXPECT_EQ(searched(s, c.depth, 3, &printed), c.order);
        EXPECT_EQ(printed, c.printed);
    }
}

TEST(SetOrder, VerboseLevels) {
    Sets s(3, {{0, 2}, {1}});
    std::string printed;
    searched(s, 1, 1, &printed);
    EXPECT_EQ(printed, "");
    searched(s, 1, 2, &printed);
    EXPECT_EQ(printed, "ordering cost is: 4\n");
    searched(s, 1, 4, &printed);
    EXPECT_EQ(printed, "1 0 1\n0 1 0\nordering cost is: 4\n1 0 \n");

    /* find_best_set_order reads depth and verbosity from the options */
    verif_options_t options;
    verif_options_init(&options);
    options.verbose = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(taken(find_best_set_order(&s.info, &options)), (std::vector<int>{1, 0}));
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ordering cost is: 4\n");
}

TEST(SetOrder, CandidatesOfAStep) {
    // New elements {0,1}, {2}, {0,1}: set 2 repeats set 0 at a higher index.
    Sets s(3, {{0, 1}, {2}, {0, 1}});
    var_set_t* none = var_set_new(3);
    struct Case {
        int depth;
        std::vector<int> indices, estimates;
    } cases[] = {
        {1, {1, 0}, {3 * 1 + 2, 3 * 2 + 1}},
        {4, {1, 0}, {5, 7}},
        {0, {1}, {0}},
        {-1, {1}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.depth);
        std::vector<int> indices, estimates;
        for (const set_candidate_t& candidate : set_order_candidates(&s.info, none, c.depth)) {
            indices.push_back(candidate.index);
            estimates.push_back(candidate.estimate);
        }
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(estimates, c.estimates);
    }

    /* after set 1, a single candidate keeps the estimate 0 */
    var_set_t* chosen = var_set_new(3);
    var_set_set_elt(chosen, 1);
    auto single = set_order_candidates(&s.info, chosen, 2);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].index, 0);
    EXPECT_EQ(single[0].estimate, 0);
    EXPECT_EQ(single[0].n_new, 2);
    var_set_free(chosen);
    var_set_free(none);
}

TEST(SetOrder, RandomSetSystems) {
    std::mt19937 random(70);
    for (int round = 0; round < 150; round++) {
        int n_sets = 1 + (int)(random() % 8);
        int n_elts = 1 + (int)(random() % 12);
        std::vector<std::vector<int>> members(n_sets);
        for (auto& elements : members)
            for (int e = 0; e < n_elts; e++)
                if (random() % 3 == 0)
                    elements.push_back(e);
        Sets s(n_elts, members);
        SCOPED_TRACE("round " + std::to_string(round));

        std::vector<int> greedy = taken(find_greedy_set_order(&s.info));
        for (int depth : {-1, 0, 1, 2, n_sets, n_sets + 3}) {
            SCOPED_TRACE("depth " + std::to_string(depth));
            std::string printed;
            std::vector<int> order = searched(s, depth, 2, &printed);

            /* a permutation whose reported cost is its cost */
            std::vector<int> sorted = order;
            std::sort(sorted.begin(), sorted.end());
            for (int k = 0; k < n_sets; k++)
                ASSERT_EQ(sorted[k], k);
            EXPECT_EQ(printed, "ordering cost is: " + std::to_string(cost_of(s, order)) + "\n");

            /* depth 0 and below: the greedy choices; deep enough: the minimum */
            if (depth <= 0) {
                EXPECT_EQ(order, greedy);
            }
            if (depth >= n_sets) {
                EXPECT_EQ(cost_of(s, order), brute_force_minimum(s));
            }
        }
    }
}

// Nested sets, the largest first: every search places the smallest first,
// so the index order is the worst one. With the time limit expired the
// search and the greedy pass stop at once and hand back the index order. A
// limit that expires at the fifth poll leaves the greedy pass the four
// choices made before it, the rest in index order; the search, which
// settles its choices from the deepest level up, then has none settled.
TEST(SetOrder, ExpiredTimeLimitEndsTheSearch) {
    const int n = 300;
    std::vector<std::vector<int>> members(n);
    for (int k = 0; k < n; k++)
        for (int e = 0; e < n - k; e++)
            members[k].push_back(e);
    Sets s(n, members);
    std::vector<int> index_order(n), greedy_start(n);
    for (int k = 0; k < n; k++)
        index_order[k] = k;
    greedy_start = {n - 1, n - 2, n - 3, n - 4};
    for (int k = 0; k < n - 4; k++)
        greedy_start.push_back(k);
    for (int depth : {-1, 0, 2}) {
        SCOPED_TRACE(depth);
        util_time_limit_expire_next();
        util_time_limit_start(100);
        EXPECT_EQ(taken(find_set_order(&s.info, depth, 0)), index_order);
        util_time_limit_stop();

        util_time_limit_expire_after(5);
        util_time_limit_start(100);
        EXPECT_EQ(taken(find_set_order(&s.info, depth, 0)), depth < 0 ? greedy_start : index_order);
        util_time_limit_stop();
    }
}

} // namespace
