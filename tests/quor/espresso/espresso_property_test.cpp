// Random PLAs of up to 12 inputs and 4 outputs with don't-cares, minimised
// under each setting of the option flags and checked against truth tables:
// the result covers the ON-set, lies within ON + DC, is made of primes, is
// irredundant, has no more cubes than the input, and D and R are unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "minimiser_helpers.h"
#include "pla_helpers.h"

namespace {

// The text of a random PLA: each input free with probability free_share,
// each output 1 with probability 0.4 and don't-care with dc_share.
std::string random_pla_text(std::mt19937& random, int inputs, int outputs, int cubes,
                            double free_share, double dc_share) {
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::string text = ".i " + std::to_string(inputs) + "\n.o " + std::to_string(outputs) + "\n";
    for (int c = 0; c < cubes; c++) {
        for (int i = 0; i < inputs; i++)
            text += share(random) < free_share ? '-' : "01"[random() & 1];
        text += ' ';
        for (int o = 0; o < outputs; o++) {
            double x = share(random);
            text += x < 0.4 ? '1' : x < 0.4 + dc_share ? '-' : '0';
        }
        text += '\n';
    }
    return text;
}

struct Setting {
    const char* name;
    std::function<void()> set_flags;
    bool per_output;
    CoverCheck check;
};

// Make sparse lowers outputs on purpose: its cubes are prime in the inputs.
const CoverCheck prime_cover = {Primality::all_variables, true};
const CoverCheck sparse_cover = {Primality::inputs_only, true};

const Setting settings[] = {
    {"defaults", [] {}, false, sparse_cover},
    {"without make sparse", [] { skip_make_sparse = 1; }, false, prime_cover},
    {"single expand", [] { single_expand = 1; }, false, sparse_cover},
    {"single expand without make sparse",
     [] {
         single_expand = 1;
         skip_make_sparse = 1;
     },
     false, prime_cover},
    {"essentials kept in the loop", [] { remove_essential = 0; }, false, sparse_cover},
    {"super gasp", [] { use_super_gasp = 1; }, false, sparse_cover},
    {"super gasp without make sparse",
     [] {
         use_super_gasp = 1;
         skip_make_sparse = 1;
     },
     false, prime_cover},
    {"random order", [] { use_random_order = 1; }, false, sparse_cover},
    {"ON-set simplified first", [] { recompute_onset = 1; }, false, sparse_cover},
    {"no unwrapping", [] { unwrap_onset = 0; }, false, sparse_cover},
    // one make-sparse round may leave cubes that later expansions made redundant
    {"one make-sparse round",
     [] { force_irredundant = 0; },
     false,
     {Primality::inputs_only, false}},
    {"output by output", [] {}, true, sparse_cover},
};

TEST(EspressoProperty, RandomPlas) {
    const int plas_per_setting = 14;
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        std::mt19937 random(2024);
        for (int k = 0; k < plas_per_setting; k++) {
            int inputs = 1 + k % 12, outputs = 1 + (int)(random() % 4);
            int cubes = 1 + (int)(random() % (3 * inputs + 6));
            std::uniform_real_distribution<double> free_share(0.2, 0.7);
            std::string text =
                random_pla_text(random, inputs, outputs, cubes, free_share(random), 0.15);
            SCOPED_TRACE(text);

            FlagGuard flags;
            setting.set_flags();
            ReadPla r(text, 1, 1);
            ASSERT_EQ(r.status, 1);
            std::vector<char> on = truth_table(r.pla->on_set), dc = truth_table(r.pla->dc_set);
            std::vector<std::string> d_before = cover_text(r.pla->dc_set);
            std::vector<std::string> r_before = cover_text(r.pla->off_set);
            int input_count = r.pla->on_set->count;

            if (setting.per_output)
                so_espresso(r.pla, 0);
            else
                r.pla->on_set = espresso(r.pla->on_set, r.pla->dc_set, r.pla->off_set);

            expect_minimised(r.pla->on_set, on, dc, setting.check);
            if (!setting.per_output) {
                EXPECT_LE(r.pla->on_set->count, input_count);
            }
            EXPECT_EQ(cover_text(r.pla->dc_set), d_before);
            EXPECT_EQ(cover_text(r.pla->off_set), r_before);
            if (HasFailure())
                return;
        }
    }
}

} // namespace
