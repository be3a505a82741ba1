// The ranges of the bull method: two equal or complementary functions, the
// cache reused for complemented vectors, and random vectors against the
// ranges found by enumerating every input.
#include "seqbdd_test_support.h"

#include <random>

#include "seqbdd/seqbdd_internal.h"

namespace {

const bool started = ntbdd_test::start_once();

// Inputs x0 .. x(n-1) are variables 0 .. n-1; range variables follow.
struct ranges_t {
    int n_inputs, n_fns;
    bdd_manager_t* manager;
    ranges_t(int inputs, int fns)
        : n_inputs(inputs), n_fns(fns), manager(bdd_start(inputs + fns)) {}
    ~ranges_t() { bdd_end(manager); }
    bdd_t* var(int i) { return bdd_get_variable(manager, (unsigned int)i); }
    array_t* range_vars() {
        array_t* vars = array_make(bdd_t*, n_fns);
        for (int j = 0; j < n_fns; j++)
            array_store_last(bdd_t*, vars, var(n_inputs + j));
        return vars;
    }
    // A function of the inputs from a truth table (bit m: input row m, x0
    // the most significant).
    bdd_t* from_table(std::uint64_t table) { return ntbdd_test::bdd_of_bits(manager, table, n_inputs); }
    // The range by enumeration: the value vectors over the range variables.
    bdd_t* enumerated(const std::vector<std::uint64_t>& tables) {
        bdd_t* range = bdd_zero(manager);
        for (int row = 0; row < (1 << n_inputs); row++) {
            bdd_t* point = bdd_one(manager);
            for (int j = 0; j < n_fns; j++) {
                bdd_t* y = var(n_inputs + j);
                bdd_t* next = bdd_and(point, y, 1, (int)(tables[j] >> row & 1));
                bdd_free(y);
                bdd_free(point);
                point = next;
            }
            bdd_t* next = bdd_or(range, point, 1, 1);
            bdd_free(range);
            bdd_free(point);
            range = next;
        }
        return range;
    }
    // bull_cofactor of the tables' functions, as in verification (no care).
    bdd_t* bull(const std::vector<std::uint64_t>& tables, bull_cache_t* cache) {
        array_t* fns = array_make(bdd_t*, n_fns);
        for (std::uint64_t table : tables)
            array_store_last(bdd_t*, fns, from_table(table));
        verif_options_t options = seqbdd_test::options_for(BULL_METHOD, nullptr);
        options.does_verification = 1;
        return bull_cofactor(fns, range_vars(), manager, nullptr, cache, nullptr, &options);
    }
};

TEST(BullRange, EqualFunctionsGiveXnorComplementaryOnesXor) {
    ranges_t r(3, 2);
    const std::uint64_t f = 0x96; /* x0 XOR x1 XOR x2 */
    bdd_t* y0 = r.var(3);
    bdd_t* y1 = r.var(4);
    bdd_t* equal = r.bull({f, f}, nullptr);
    bdd_t* xnor = bdd_xnor(y0, y1);
    EXPECT_TRUE(bdd_equal(equal, xnor));
    bdd_t* complementary = r.bull({f, ~f & 0xFF}, nullptr);
    bdd_t* xor_ = bdd_xor(y0, y1);
    EXPECT_TRUE(bdd_equal(complementary, xor_));
    for (bdd_t* bdd : {y0, y1, equal, xnor, complementary, xor_})
        bdd_free(bdd);
}

TEST(BullRange, CachedRangeServesTheComplementedVector) {
    ranges_t r(4, 4);
    bull_cache_t* cache = bull_cache_new();
    std::vector<std::uint64_t> tables = {0x8001, 0x6996, 0x00FF, 0x0F0F};
    bdd_t* first = r.bull(tables, cache);
    int cached = bull_cache_size(cache);
    EXPECT_GE(cached, 1);
    bdd_t* expected = r.enumerated(tables);
    EXPECT_TRUE(bdd_equal(first, expected));

    /* the second function complemented: the range found in the cache */
    std::vector<std::uint64_t> flipped = tables;
    flipped[1] = ~flipped[1] & 0xFFFF;
    bdd_t* second = r.bull(flipped, cache);
    EXPECT_EQ(bull_cache_size(cache), cached);
    bdd_t* flipped_expected = r.enumerated(flipped);
    EXPECT_TRUE(bdd_equal(second, flipped_expected));
    EXPECT_FALSE(bdd_equal(first, second));
    for (bdd_t* bdd : {first, expected, second, flipped_expected})
        bdd_free(bdd);
    bull_cache_free(cache);
}

// Vectors of up to 7 functions of 5 inputs, some constant, some repeated or
// complemented, many sharing inputs: the range is the enumerated one.
TEST(BullRange, RandomVectorsMatchEnumeration) {
    std::mt19937_64 random(7);
    const int n = 5;
    const std::uint64_t all = 0xFFFFFFFFull;
    for (int n_fns = 1; n_fns <= 7; n_fns++) {
        for (int round = 0; round < 12; round++) {
            SCOPED_TRACE(std::to_string(n_fns) + " functions, round " + std::to_string(round));
            ranges_t r(n, n_fns);
            bull_cache_t* cache = bull_cache_new();
            std::vector<std::uint64_t> tables;
            for (int j = 0; j < n_fns; j++) {
                std::uint64_t table;
                switch (random() % 6) {
                case 0: table = random() % 2 ? all : 0; break;
                case 1: table = j > 0 ? ~tables[random() % j] & all : random() & all; break;
                /* functions of x0 and x1 only, or of x3 and x4 only */
                case 2: table = (random() % 2 ? 0xFF00FF00ull : 0x33333333ull) ^ (random() % 2 ? all : 0); break;
                default: table = random() & all; break;
                }
                tables.push_back(table);
            }
            for (int repeat = 0; repeat < 2; repeat++) {
                bdd_t* range = r.bull(tables, cache);
                bdd_t* expected = r.enumerated(tables);
                EXPECT_TRUE(bdd_equal(range, expected));
                bdd_free(range);
                bdd_free(expected);
            }
            bull_cache_free(cache);
        }
    }
}

} // namespace
