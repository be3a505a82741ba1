// The incremental and-smooth: the order of its merges along the balanced
// tree, its edge cases, and its result against the monolithic product.
#include "seqbdd_test_support.h"

#include <random>
#include <regex>

#include "seqbdd/seqbdd_internal.h"

namespace {

const bool started = ntbdd_test::start_once();

struct manager_t {
    bdd_manager_t* manager;
    explicit manager_t(int n) : manager(bdd_start(n)) {}
    ~manager_t() { bdd_end(manager); }
    bdd_t* var(int i) { return bdd_get_variable(manager, (unsigned int)i); }
};

void free_bdds(array_t* bdds) {
    for (int i = 0; i < array_length(bdds); i++)
        bdd_free(array_item(bdd_t*, bdds, i));
    array_free(bdds);
}

// A function of variables 0 .. n-1 from a truth table (bit m: minterm m,
// variable 0 the most significant).
bdd_t* from_table(manager_t& m, int n, std::uint64_t table) {
    return ntbdd_test::bdd_of_bits(m.manager, table, n);
}

TEST(IncrAndSmooth, FivePartsMergeAlongTheBalancedTree) {
    manager_t m(5);
    array_t* fns = array_make(bdd_t*, 5);
    array_t* keep = array_make(bdd_t*, 5);
    for (int i = 0; i < 5; i++) {
        array_store_last(bdd_t*, fns, m.var(i));
        array_store_last(bdd_t*, keep, m.var(i));
    }
    bdd_t* care = bdd_one(m.manager);
    verif_options_t options = seqbdd_test::options_for(PRODUCT_METHOD, nullptr);
    options.verbose = 3;
    bdd_t* result = nullptr;
    std::string out = quor_test::quor_streams_of([&] {
                          result = bdd_incr_and_smooth(fns, care, keep, &options);
                      }).first;

    /* the sizes first, then one report per merge: b into a */
    EXPECT_EQ(out.substr(0, 1), "[");
    EXPECT_NE(out.find("(#4->2),(#4->2),]\n"), std::string::npos) << out;
    std::vector<std::string> merges;
    std::regex merge("\\(#(\\d)->#(\\d),\\d+\\),");
    for (std::sregex_iterator it(out.begin(), out.end(), merge), end; it != end; ++it)
        merges.push_back((*it)[2].str() + "<-" + (*it)[1].str());
    EXPECT_EQ(merges, (std::vector<std::string>{"0<-1", "0<-2", "3<-4", "0<-3"}));
    EXPECT_EQ(out.back(), '\n');

    bdd_t* all = bdd_multiway_and(m.manager, fns);
    EXPECT_TRUE(bdd_equal(result, all));
    bdd_free(all);
    bdd_free(result);
    bdd_free(care);
    free_bdds(fns);
    free_bdds(keep);
}

TEST(IncrAndSmooth, OnePartAndNoPart) {
    manager_t m(4);
    /* f = x0 x1 + x0' x2 x3 under the care set x0 + x3, keeping x1 and x2 */
    bdd_t* f = from_table(m, 4, 0xF013);
    bdd_t* x0 = m.var(0);
    bdd_t* x3 = m.var(3);
    bdd_t* care = bdd_or(x0, x3, 1, 1);
    array_t* fns = array_make(bdd_t*, 1);
    array_store_last(bdd_t*, fns, f);
    array_t* keep = array_make(bdd_t*, 2);
    array_store_last(bdd_t*, keep, m.var(1));
    array_store_last(bdd_t*, keep, m.var(2));
    array_t* gone = array_make(bdd_t*, 2);
    array_store_last(bdd_t*, gone, bdd_dup(x0));
    array_store_last(bdd_t*, gone, bdd_dup(x3));
    verif_options_t options = seqbdd_test::options_for(PRODUCT_METHOD, nullptr);

    bdd_t* result = bdd_incr_and_smooth(fns, care, keep, &options);
    bdd_t* constrained = bdd_cofactor(f, care);
    bdd_t* expected = bdd_smooth(constrained, gone);
    EXPECT_TRUE(bdd_equal(result, expected));

    array_t* none = array_make(bdd_t*, 0);
    bdd_t* one = bdd_incr_and_smooth(none, care, keep, &options);
    EXPECT_TRUE(bdd_is_tautology(one, 1));

    for (bdd_t* bdd : {result, constrained, expected, one, x0, x3, care})
        bdd_free(bdd);
    array_free(none);
    free_bdds(fns);
    free_bdds(keep);
    free_bdds(gone);
}

// The conjunction of k random parts over 6 variables under a random care
// set, some variables kept: the same as conjoining the parts and then
// quantifying, for every part count up to 9.
TEST(IncrAndSmooth, EqualsTheMonolithicProduct) {
    std::mt19937_64 random(71);
    const int n = 6;
    manager_t m(n);
    for (int k = 1; k <= 9; k++) {
        for (int round = 0; round < 6; round++) {
            SCOPED_TRACE("parts " + std::to_string(k) + " round " + std::to_string(round));
            array_t* fns = array_make(bdd_t*, k);
            for (int i = 0; i < k; i++) {
                /* each part on a few variables, so that quantification comes early */
                bdd_t* f = from_table(m, n, random() | random());
                std::uint64_t mask = random();
                array_t* smooth = array_make(bdd_t*, 0);
                for (int v = 0; v < n; v++)
                    if (mask >> v & 1)
                        array_store_last(bdd_t*, smooth, m.var(v));
                bdd_t* part = bdd_smooth(f, smooth);
                bdd_free(f);
                free_bdds(smooth);
                array_store_last(bdd_t*, fns, part);
            }
            bdd_t* care = from_table(m, n, random() | random() | 1);
            array_t* keep = array_make(bdd_t*, 0);
            array_t* gone = array_make(bdd_t*, 0);
            std::uint64_t kept = random();
            for (int v = 0; v < n; v++)
                array_store_last(bdd_t*, (kept >> v & 1) ? keep : gone, m.var(v));
            verif_options_t options = seqbdd_test::options_for(PRODUCT_METHOD, nullptr);

            bdd_t* result = bdd_incr_and_smooth(fns, care, keep, &options);
            bdd_t* product = bdd_one(m.manager);
            for (int i = 0; i < k; i++) {
                bdd_t* part = bdd_cofactor(array_item(bdd_t*, fns, i), care);
                bdd_t* next = bdd_and(product, part, 1, 1);
                bdd_free(part);
                bdd_free(product);
                product = next;
            }
            bdd_t* expected = bdd_smooth(product, gone);
            EXPECT_TRUE(bdd_equal(result, expected));
            for (bdd_t* bdd : {result, product, expected, care})
                bdd_free(bdd);
            free_bdds(fns);
            free_bdds(keep);
            free_bdds(gone);
        }
    }
}

} // namespace
