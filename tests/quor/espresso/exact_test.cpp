// Exact minimisation: the primes of a cover against every cube of the space,
// minimum covers by cubes and by literals against an exhaustive search over
// the primes, the heuristic cover, make sparse, the traces and the dump of
// the prime classification.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "espresso/espresso_internal.h"
#include "minimiser_helpers.h"
#include "pla_helpers.h"
#include "sparse/sparse.h"

namespace {

using Texts = std::vector<std::string>;

/* ---- the function by brute force ---- */

// Every cube of the space (each variable any non-empty set of its parts).
std::vector<OwnedSet> every_cube() {
    std::vector<OwnedSet> cubes;
    std::function<void(int, set_t)> fill = [&](int v, set_t c) {
        if (v == cube.num_vars) {
            cubes.emplace_back(set_save(c));
            return;
        }
        int first = cube.var_first_part[v], values = values_of(v);
        for (int subset = 1; subset < (1 << values); subset++) {
            set_t q = set_diff(set_save(c), c, cube.var_parts[v]);
            for (int k = 0; k < values; k++)
                if (subset & (1 << k))
                    set_insert(q, first + k);
            fill(v + 1, q);
            set_free(q);
        }
    };
    set_t start = set_copy(new_cube(), cube.full_cube);
    fill(0, start);
    set_free(start);
    return cubes;
}

bool within(const unsigned int* c, const std::vector<char>& allowed) {
    bool inside = true;
    for_each_minterm_in(c, [&](long m) { inside = inside && allowed[m]; });
    return inside;
}

// The primes of the function that is 1 on `allowed`: implicants to which no
// part can be added, as sorted text.
Texts brute_force_primes(const std::vector<char>& allowed) {
    Texts primes;
    for (const OwnedSet& c : every_cube()) {
        if (!within(c.get(), allowed))
            continue;
        bool prime = true;
        for (int v = 0; v < cube.num_vars && prime; v++)
            for (int j = cube.var_first_part[v]; j <= cube.var_last_part[v] && prime; j++) {
                if (is_in_set(c.get(), j))
                    continue;
                set_t raised = set_save(c.get());
                set_insert(raised, j);
                prime = !within(raised, allowed);
                set_free(raised);
            }
        if (prime)
            primes.push_back(pc1(c.get()));
    }
    std::sort(primes.begin(), primes.end());
    return primes;
}

// The weight minimize_exact_literals gives a prime: its binary literals,
// the parts it lacks of the other multiple-valued variables and the outputs
// it drives (when the last variable is an output).
int literal_weight(const unsigned int* c) {
    int weight = 0;
    for (int v = 0; v < cube.num_vars; v++) {
        int held = 0;
        for (int j = cube.var_first_part[v]; j <= cube.var_last_part[v]; j++)
            held += is_in_set(c, j);
        if (v < cube.num_binary_vars)
            weight += held == 1;
        else if (v == cube.output_var)
            weight += held;
        else
            weight += values_of(v) - held;
    }
    return weight;
}

// The least total cost of primes covering every minterm of `care`, by
// trying, for the first uncovered minterm, every prime that holds it.
struct ExhaustiveCover {
    std::vector<std::vector<long>> minterms; // per prime
    std::vector<int> cost;                   // per prime
    std::vector<int> covered;                // per minterm: primes chosen holding it
    std::vector<long> care;
    int best;

    void search(int spent) {
        if (spent >= best)
            return;
        long open = -1;
        for (long m : care)
            if (!covered[m]) {
                open = m;
                break;
            }
        if (open < 0) {
            best = spent;
            return;
        }
        for (size_t p = 0; p < minterms.size(); p++) {
            bool holds = false;
            for (long m : minterms[p])
                holds = holds || m == open;
            if (!holds)
                continue;
            for (long m : minterms[p])
                covered[m]++;
            search(spent + cost[p]);
            for (long m : minterms[p])
                covered[m]--;
        }
    }
};

int least_cover_cost(const Texts& primes, const std::vector<char>& on, const std::vector<char>& dc,
                     bool by_literals) {
    ExhaustiveCover search;
    search.covered.assign(on.size(), 0);
    for (size_t m = 0; m < on.size(); m++)
        if (on[m] && !dc[m])
            search.care.push_back((long)m);
    for (const std::string& text : primes) {
        OwnedSet p = cube_from(text);
        std::vector<long> minterms;
        for_each_minterm_in(p.get(), [&](long m) { minterms.push_back(m); });
        search.minterms.push_back(minterms);
        search.cost.push_back(by_literals ? literal_weight(p.get()) : 1);
    }
    search.best = 1 << 30;
    search.search(0);
    return search.best;
}

/* ---- random functions ---- */

struct Space {
    const char* name;
    int binary;
    std::vector<int> mv_sizes;
};

// A random function as minterm cubes: each minterm ON with on_share, else
// don't-care with dc_share.
void random_function(std::mt19937& random, double on_share, double dc_share, set_family_t** F,
                     set_family_t** D) {
    std::uniform_real_distribution<double> share(0.0, 1.0);
    *F = new_cover(8);
    *D = new_cover(8);
    for (const OwnedSet& c : every_cube()) {
        if (cdist(c.get(), cube.full_cube) != 0)
            continue;
        bool minterm = true;
        for (int v = 0; v < cube.num_vars; v++) {
            int held = 0;
            for (int j = cube.var_first_part[v]; j <= cube.var_last_part[v]; j++)
                held += is_in_set(c.get(), j);
            minterm = minterm && held == 1;
        }
        if (!minterm)
            continue;
        double x = share(random);
        if (x < on_share)
            *F = sf_addset(*F, c.get());
        else if (x < on_share + dc_share)
            *D = sf_addset(*D, c.get());
    }
}

std::vector<char> either(const std::vector<char>& a, const std::vector<char>& b) {
    std::vector<char> r(a.size());
    for (size_t m = 0; m < a.size(); m++)
        r[m] = a[m] || b[m];
    return r;
}

int total_literal_weight(const set_family_t* F) {
    int weight = 0;
    for (int i = 0; i < F->count; i++)
        weight += literal_weight(sf_set(F, i));
    return weight;
}

const Space spaces[] = {
    {"2 inputs", 2, {}},
    {"3 inputs", 3, {}},
    {"4 inputs", 4, {}},
    {"5 inputs", 5, {}},
    {"6 inputs", 6, {}},
    {"4 inputs, 1 output", 4, {1}},
    {"3 inputs, 2 outputs", 3, {2}},
    {"4 inputs, 3 outputs", 4, {3}},
    {"3 inputs, 3-valued, 2 outputs", 3, {3, 2}},
};

// The primes of random covers are exactly the implicants to which no part
// can be added.
TEST(PrimesConsensus, EveryPrimeOfRandomCovers) {
    std::mt19937 random(20240611);
    for (const Space& space : spaces) {
        SCOPED_TRACE(space.name);
        CubeSpaceGuard guard(space.binary, space.mv_sizes);
        for (int n = 0; n < 25; n++) {
            int cubes = std::uniform_int_distribution<int>(0, 9)(random);
            OwnedFamily F(random_cover(random, cubes, 0.4));
            OwnedFamily P(primes_consensus(cube1list(F.get())));
            ASSERT_EQ(cover_text(P.get()), brute_force_primes(truth_table(F.get())))
                << "cover " << testing::PrintToString(cover_text(F.get()));
        }
    }
}

// Larger covers, whose consensus terms fill several chunks.
TEST(PrimesConsensus, LargerCovers) {
    std::mt19937 random(8);
    CubeSpaceGuard guard(9, {});
    for (int n = 0; n < 2; n++) {
        OwnedFamily F(random_cover(random, 120, 0.3));
        OwnedFamily P(primes_consensus(cube1list(F.get())));
        ASSERT_EQ(cover_text(P.get()), brute_force_primes(truth_table(F.get())));
    }
}

TEST(PrimesConsensus, ChosenCovers) {
    struct Case {
        const char* name;
        Texts cover;
        Texts primes;
    } const cases[] = {
        {"x y + x' y is y", {"11", "01"}, {"-1"}},
        {"no cube, no prime", {}, {}},
        {"one cube is its own prime", {"10"}, {"10"}},
        {"a full cube", {"1-", "--"}, {"--"}},
        {"x + x' is the full cube", {"1-", "0-"}, {"--"}},
        {"consensus of x y and x' z", {"11-", "0-1"}, {"-11", "0-1", "11-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CubeSpaceGuard guard(c.cover.empty() ? 2 : (int)c.cover[0].size(), {});
        OwnedFamily F(parse_cover(c.cover));
        OwnedFamily P(primes_consensus(cube1list(F.get())));
        EXPECT_EQ(cover_text(P.get()), c.primes);
    }
}

// Random functions of up to 6 variables: the exact covers are made of
// primes, cover the function and have the least cube count (literal count)
// of every cover by primes; the heuristic one is a cover of primes no smaller
// than the minimum. F, D and R are left as they were.
TEST(MinimizeExact, MinimumCoversOfRandomFunctions) {
    FlagGuard flags;
    std::mt19937 random(31337);
    for (const Space& space : spaces) {
        SCOPED_TRACE(space.name);
        CubeSpaceGuard guard(space.binary, space.mv_sizes);
        int trials = space.binary + (int)space.mv_sizes.size() >= 6 ? 8 : 20;
        for (int n = 0; n < trials; n++) {
            set_family_t *F0, *D0;
            double on_share = std::uniform_real_distribution<double>(0.2, 0.7)(random);
            double dc_share = std::uniform_real_distribution<double>(0.0, 0.3)(random);
            random_function(random, on_share, dc_share, &F0, &D0);
            OwnedFamily F(F0), D(D0);
            OwnedFamily R(off_set_of(F.get(), D.get()));
            Texts F_text = cover_text(F.get()), D_text = cover_text(D.get()),
                  R_text = cover_text(R.get());
            std::vector<char> on = truth_table(F.get()), dc = truth_table(D.get());
            Texts primes = brute_force_primes(either(on, dc));
            SCOPED_TRACE(testing::PrintToString(F_text) + " dc " + testing::PrintToString(D_text));

            skip_make_sparse = 1;
            OwnedFamily by_cubes(minimize_exact(F.get(), D.get(), R.get(), 1));
            OwnedFamily by_literals(minimize_exact_literals(F.get(), D.get(), R.get(), 1));
            OwnedFamily heuristic(minimize_exact(F.get(), D.get(), R.get(), 0));
            for (const set_family_t* result : {by_cubes.get(), by_literals.get(), heuristic.get()})
                expect_minimised(result, on, dc, {Primality::all_variables, false});

            EXPECT_EQ(by_cubes->count, least_cover_cost(primes, on, dc, false));
            EXPECT_EQ(total_literal_weight(by_literals.get()),
                      least_cover_cost(primes, on, dc, true));
            EXPECT_GE(heuristic->count, by_cubes->count);
            EXPECT_GE(by_literals->count, by_cubes->count);

            /* with make sparse: the same cube count, the function kept */
            skip_make_sparse = 0;
            OwnedFamily sparse(minimize_exact(F.get(), D.get(), R.get(), 1));
            expect_minimised(sparse.get(), on, dc, {Primality::inputs_only, false});
            EXPECT_EQ(sparse->count, by_cubes->count);

            EXPECT_EQ(cover_text(F.get()), F_text);
            EXPECT_EQ(cover_text(D.get()), D_text);
            EXPECT_EQ(cover_text(R.get()), R_text);
            if (HasFailure())
                return;
        }
    }
}

TEST(MinimizeExact, ChosenFunctions) {
    struct Case {
        const char* name;
        int binary;
        std::vector<int> mv_sizes;
        Texts on, dc;
        int skip_sparse;
        bool with_off_set;
        Texts result;
    } const cases[] = {
        {"one cube gives its prime", 3, {}, {"10-"}, {"11-"}, 0, true, {"1--"}},
        {"no cube, no cover", 3, {}, {}, {"11-"}, 0, true, {}},
        {"the cyclic function needs three of its six primes",
         3,
         {},
         {"000", "001", "010", "101", "110", "111"},
         {},
         0,
         true,
         {"0-0", "-01", "11-"}},
        {"make sparse drops an output part",
         2,
         {2},
         {"1- 10", "11 01"},
         {},
         0,
         true,
         {"1- 10", "11 01"}},
        {"without make sparse the primes stay",
         2,
         {2},
         {"1- 10", "11 01"},
         {},
         1,
         true,
         {"1- 10", "11 11"}},
        {"without an OFF-set make sparse is skipped",
         2,
         {2},
         {"1- 10", "11 01"},
         {},
         0,
         false,
         {"1- 10", "11 11"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        CubeSpaceGuard guard(c.binary, c.mv_sizes);
        OwnedFamily F(parse_cover(c.on)), D(parse_cover(c.dc));
        OwnedFamily R(off_set_of(F.get(), D.get()));
        skip_make_sparse = c.skip_sparse;
        OwnedFamily result(minimize_exact(F.get(), D.get(), c.with_off_set ? R.get() : nullptr, 1));
        if (std::string(c.name).find("cyclic") != std::string::npos) {
            /* either of the two minimum covers */
            Texts other = {"00-", "-10", "1-1"};
            std::sort(other.begin(), other.end());
            Texts one = c.result;
            std::sort(one.begin(), one.end());
            Texts got = cover_text(result.get());
            EXPECT_TRUE(got == one || got == other) << testing::PrintToString(got);
            continue;
        }
        Texts expected = c.result;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(cover_text(result.get()), expected);
        EXPECT_EQ(skip_make_sparse, c.skip_sparse);
    }
}

// The debug bits of the run are restored afterwards.
TEST(MinimizeExact, RestoresTheDebugBits) {
    FlagGuard flags;
    CubeSpaceGuard guard(2, {2});
    OwnedFamily F(parse_cover({"1- 10", "11 01"})), D(new_cover(0));
    OwnedFamily R(off_set_of(F.get(), D.get()));
    debug = SHARP_DEBUG | GASP_DEBUG;
    captured_stdout([&] { sf_free(minimize_exact(F.get(), D.get(), R.get(), 1)); });
    EXPECT_EQ(debug, SHARP_DEBUG | GASP_DEBUG);
}

// With trace, one line per step, named as below, before make sparse.
TEST(MinimizeExact, TraceLines) {
    FlagGuard flags;
    CubeSpaceGuard guard(3, {1});
    OwnedFamily F(parse_cover({"000 1", "001 1", "010 1", "101 1", "110 1", "111 1"}));
    OwnedFamily D(new_cover(0));
    trace = 1;
    skip_make_sparse = 1;
    std::string text =
        captured_stdout([&] { sf_free(minimize_exact(F.get(), D.get(), nullptr, 1)); });
    EXPECT_EQ(without_times(text),
              "# PRIMES     \tTime was T, cost is c=6(6) in=12 out=6 tot=18\n"
              "# ESSENTIALS \tTime was T, cost is c=0(0) in=0 out=0 tot=0\n"
              "# PI-TABLE   \tTime was T, cost is c=6(6) in=12 out=6 tot=18\n"
              "# MINCOV     \tTime was T, cost is c=6(6) in=12 out=6 tot=18\n");
}

/* ---- the dump of the prime classification ---- */

// The lines of a text.
Texts lines_of(const std::string& text) {
    Texts lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines between `from` and the next line starting with "#" (or the
// end), in their order.
Texts section(const Texts& lines, const std::string& from) {
    Texts found;
    size_t i = std::find(lines.begin(), lines.end(), from) - lines.begin();
    for (i++; i < lines.size() && lines[i][0] != '#'; i++)
        found.push_back(lines[i]);
    return found;
}

Texts sorted(Texts texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A line of the table (row and column numbers below 100), not a cube of
// three inputs and one output.
bool table_line(const std::string& line) {
    int row, col, length = 0;
    return sscanf(line.c_str(), "%2d %d%n", &row, &col, &length) == 2 &&
           length == (int)line.size() && line.find(' ') < 3 && line[0] != '-';
}

// ab + a'c + bc: two essential primes, one totally redundant, and the
// cyclic function: six partially redundant primes; each table row names
// the primes that cover one of its regions.
TEST(DumpIrredundant, ClassificationAndTable) {
    struct Case {
        const char* name;
        Texts on;
        Texts essential, totally, partially;
        int table_rows;
    } const cases[] = {
        {"essential and totally redundant", {"11-", "0-1"}, {"0-1 1", "11- 1"}, {"-11 1"}, {}, 0},
        {"cyclic",
         {"000", "001", "010", "101", "110", "111"},
         {},
         {},
         {"-01 1", "-10 1", "0-0 1", "00- 1", "1-1 1", "11- 1"},
         6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlagGuard flags;
        CubeSpaceGuard guard(3, {1});
        Texts on;
        for (const std::string& t : c.on)
            on.push_back(t + " 1");
        OwnedFamily F(parse_cover(on)), D(new_cover(0));
        debug = EXACT_DEBUG;
        skip_make_sparse = 1;
        std::string text =
            captured_stdout([&] { sf_free(minimize_exact(F.get(), D.get(), nullptr, 1)); });
        EXPECT_EQ(debug, EXACT_DEBUG);

        /* after the solver's statistics: the header, the three classes, the table */
        size_t at = text.find(".i 3\n.o 1\n# Essential primes are\n");
        ASSERT_NE(at, std::string::npos) << text;
        Texts lines = lines_of(text.substr(at));
        EXPECT_EQ(sorted(section(lines, "# Essential primes are")), c.essential);
        EXPECT_EQ(sorted(section(lines, "# Totally redundant primes are")), c.totally);
        /* the partially redundant primes, then the table's "row column" lines */
        Texts rest = section(lines, "# Partially redundant primes are");
        size_t cubes = std::find_if(rest.begin(), rest.end(), table_line) - rest.begin();
        EXPECT_EQ(sorted(Texts(rest.begin(), rest.begin() + cubes)), c.partially);
        int table_lines = 0;
        for (size_t i = cubes; i < rest.size(); i++)
            table_lines += table_line(rest[i]);
        EXPECT_EQ(table_lines, (int)(rest.size() - cubes));
        /* every row of the cyclic table holds two primes */
        EXPECT_EQ(table_lines, 2 * c.table_rows);
    }
}

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// With a file name the two parts go to their files; a file that cannot be
// opened is reported and its part goes to standard output.
TEST(DumpIrredundant, Files) {
    FlagGuard flags;
    CubeSpaceGuard guard(3, {});
    OwnedFamily E(parse_cover({"11-"})), Rt(parse_cover({"-11"})), Rp(new_cover(0));
    sm_matrix_t* table = sm_allocate();
    sm_insert(table, 0, 4);
    sm_insert(table, 1, 2);

    std::string base = testing::TempDir() + "dump_irredundant_test";
    char* name = util_strsav(base.c_str());
    filename = name;
    std::string out =
        captured_stdout([&] { dump_irredundant(E.get(), Rt.get(), Rp.get(), table); });
    EXPECT_EQ(out, "");
    EXPECT_EQ(file_text(base + ".primes"), ".i 3\n# Essential primes are\n11-\n"
                                           "# Totally redundant primes are\n-11\n"
                                           "# Partially redundant primes are\n");
    EXPECT_EQ(file_text(base + ".pi"), "0 4\n1 2\n");
    remove((base + ".primes").c_str());
    remove((base + ".pi").c_str());

    /* a folder that does not exist */
    FREE(name);
    std::string missing = testing::TempDir() + "no_such_folder/dump";
    name = util_strsav(missing.c_str());
    filename = name;
    testing::internal::CaptureStderr();
    out = captured_stdout([&] { dump_irredundant(E.get(), Rt.get(), Rp.get(), table); });
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "espresso: Unable to open " + missing + ".primes\n" +
                       "espresso: Unable to open " + missing + ".pi\n");
    EXPECT_EQ(out, ".i 3\n# Essential primes are\n11-\n# Totally redundant primes are\n-11\n"
                   "# Partially redundant primes are\n0 4\n1 2\n");

    /* "(stdin)" means standard output */
    FREE(name);
    name = util_strsav("(stdin)");
    filename = name;
    out = captured_stdout([&] { dump_irredundant(E.get(), Rt.get(), Rp.get(), table); });
    EXPECT_EQ(out, ".i 3\n# Essential primes are\n11-\n# Totally redundant primes are\n-11\n"
                   "# Partially redundant primes are\n0 4\n1 2\n");
    filename = nullptr;
    FREE(name);
    sm_free_space(table);
}

} // namespace
