// Random comparison of two networks by sim_verify: what it reports on a
// difference, fewer patterns than a word, and a network deeper than any
// recursion could follow.
#include "sim_test_support.h"

#include <cstdint>
#include <regex>
#include <string>

#include "../quor_streams.h"

namespace {

const bool started = sim_test::start_once();

struct Verdict {
    int result;
    std::string out;
};

Verdict verify(network_t* a, network_t* b, int patterns) {
    Verdict verdict{};
    verdict.out =
        quor_test::quor_streams_of([&] { verdict.result = sim_verify(a, b, patterns); }).first;
    return verdict;
}

TEST(SimVerify, DifferenceReportedWithItsInputVector) {
    /* and against or: they differ exactly where the two inputs differ */
    network_t* a = sim_test::cover_network(2, {"11"});
    network_t* b = sim_test::cover_network(2, {"1-", "-1"});
    Verdict verdict = verify(a, b, 1024);
    EXPECT_EQ(verdict.result, 1);
    std::smatch bits;
    ASSERT_TRUE(std::regex_match(
        verdict.out, bits,
        std::regex("verification failed on input value: ([01]) ([01]) \n"
                   "internal network outputs: 0 \n"
                   "read-in network outputs: 1 \n"
                   "Note that the inputs and outputs are matched up by order, not by name\n")))
        << verdict.out;
    EXPECT_NE(bits[1], bits[2]);
    network_free(a);
    network_free(b);
}

TEST(SimVerify, FewerPatternsThanAWordSimulateNothing) {
    network_t* a = sim_test::cover_network(2, {"11"});
    network_t* b = sim_test::cover_network(2, {"1-", "-1"});
    for (int patterns : {0, 31}) {
        Verdict verdict = verify(a, b, patterns);
        EXPECT_EQ(verdict.result, 0);
        EXPECT_EQ(verdict.out, "Passed verification with 0 random input vectors\n");
    }
    network_free(a);
    network_free(b);
}

TEST(SimVerify, DeepChainWithoutRecursion) {
    /* 10^5 inverters compute a itself: equal to itself, unequal to one inverter */
    network_t* chain = sim_test::inverter_chain(100000);
    network_t* inverter = sim_test::inverter_chain(1);
    Verdict same = verify(chain, chain, 4096);
    EXPECT_EQ(same.result, 0);
    EXPECT_EQ(same.out, "Passed verification with 4096 random input vectors\n");
    EXPECT_EQ(verify(chain, inverter, 4096).result, 1);

    /* the output driver's word from the input's word alone */
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    st_insert(table, (const char*)network_get_pi(chain, 0), (char*)(std::uintptr_t)0x1234abcdu);
    node_t* driver = node_get_fanin(network_get_po(chain, 0), 0);
    EXPECT_EQ((unsigned int)simulate_network_32_rec(chain, table, driver), 0x1234abcdu);
    st_free_table(table);
    network_free(chain);
    network_free(inverter);
}

} // namespace
