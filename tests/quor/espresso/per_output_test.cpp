// Minimisation one output at a time: the sub-PLA of each output, the cover
// collected from them, the phase of the both-phase variant, the trace names
// and the per-output driver.
#include <gtest/gtest.h>

#include "pla_helpers.h"

namespace {

using Texts = std::vector<std::string>;

// Output 0 is not-a or not-b or not-c (its complement is one cube), output 1
// is a and b; one cube serves both.
const char* const two_outputs = ".i 3\n.o 2\n0-- 10\n-0- 10\n--0 10\n11- 01\n000 10\n";

// The truth table of output `i` of a cover, over the inputs.
std::vector<char> output_table(const set_family_t* F, int i) {
    std::vector<char> table = truth_table(F);
    int inputs = 1 << cube.num_binary_vars, outputs = values_of(cube.num_vars - 1);
    std::vector<char> column(inputs);
    for (int m = 0; m < inputs; m++)
        column[m] = table[m + (long)i * inputs];
    EXPECT_EQ((int)table.size(), inputs * outputs);
    return column;
}

// Every cube holds exactly one output, and the outputs come in order.
void expect_one_output_per_cube(const set_family_t* F) {
    int last = -1;
    for (int k = 0; k < F->count; k++) {
        int output = -1, count = 0;
        for (int i = 0; i < values_of(cube.num_vars - 1); i++)
            if (is_in_set(sf_set(F, k), cube.var_first_part[cube.num_vars - 1] + i)) {
                output = i;
                count++;
            }
        EXPECT_EQ(count, 1) << k;
        EXPECT_GE(output, last) << k;
        last = output;
    }
}

// The trace names of a run with summary set, one per line.
Texts trace_names(const std::string& text) {
    Texts names;
    for (size_t at = 0; (at = text.find("# ", at)) != std::string::npos; at++)
        names.push_back(text.substr(at + 2, text.find('\t', at) - at - 2));
    return names;
}

TEST(PerOutput, EachOutputAlone) {
    for (int exact : {0, 1}) {
        SCOPED_TRACE(exact);
        ReadPla r(two_outputs, 1, 1);
        std::vector<char> f0 = output_table(r.pla->on_set, 0), f1 = output_table(r.pla->on_set, 1);
        skip_make_sparse = 0;
        summary = 1;
        std::string text = captured_stdout([&] { so_espresso(r.pla, exact); });
        summary = 0;

        EXPECT_EQ(skip_make_sparse, 1);
        EXPECT_EQ(output_table(r.pla->on_set, 0), f0);
        EXPECT_EQ(output_table(r.pla->on_set, 1), f1);
        expect_one_output_per_cube(r.pla->on_set);
        EXPECT_EQ(r.pla->phase, nullptr);
        EXPECT_EQ(trace_names(text), exact ? (Texts{"EXACT-POS(0)", "EXACT-POS(1)"})
                                           : (Texts{"ESPRESSO-POS(0)", "ESPRESSO-POS(1)"}));
    }
}

TEST(PerOutput, BothPhases) {
    for (int exact : {0, 1}) {
        SCOPED_TRACE(exact);
        ReadPla r(two_outputs, 1, 1);
        std::vector<char> f0 = output_table(r.pla->on_set, 0), f1 = output_table(r.pla->on_set, 1);
        r.pla->phase = set_save(cube.full_cube); // an earlier phase is replaced
        summary = 1;
        std::string text = captured_stdout([&] { so_both_espresso(r.pla, exact); });
        summary = 0;

        /* output 0 kept as its complement, output 1 as it is */
        ASSERT_NE(r.pla->phase, nullptr);
        EXPECT_STREQ(pc1(r.pla->phase), "--- 01");
        std::vector<char> g0 = output_table(r.pla->on_set, 0);
        for (size_t m = 0; m < f0.size(); m++)
            EXPECT_EQ(g0[m], !f0[m]) << m;
        EXPECT_EQ(output_table(r.pla->on_set, 1), f1);
        EXPECT_EQ(cubes_in_order(r.pla->on_set), (Texts{"111 10", "11- 01"}));
        const char* kind = exact ? "EXACT" : "ESPRESSO";
        EXPECT_EQ(trace_names(text),
                  (Texts{std::string(kind) + "-POS(0)", std::string(kind) + "-NEG(0)",
                         std::string(kind) + "-POS(1)", std::string(kind) + "-NEG(1)"}));
    }
}

// The driver hands each output's sub-PLA to the callbacks, the second one
// after the way back to the output, and stops at the first 0.
int calls = 0;
std::vector<std::string> seen;

int look_at_sub_pla(PLA_t* sub, int i) {
    seen.push_back(std::to_string(i) + ":" + pc1(sf_set(sub->on_set, 0)));
    return ++calls < 3;
}

TEST(PerOutput, Driver) {
    ReadPla r(".i 1\n.o 3\n1 111\n", 0, 0);
    calls = 0;
    seen.clear();
    foreach_output_function(r.pla, look_at_sub_pla, look_at_sub_pla);
    EXPECT_EQ(seen, (Texts{"0:1 111", "0:1 100", "1:1 111"}));
    EXPECT_EQ(cubes_in_order(r.pla->on_set), (Texts{"1 111"}));
}

} // namespace
