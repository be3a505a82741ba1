// Printed output of the BDD interface: nodes, cubes, statistics, exact
// counts, and BLIF text checked by evaluating its tables.
#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "cuPort_test_support.h"

namespace {

// Node 5 reads as x1 if x0, else 1, which is not x0 or x1. The root !5 complements it and gives x0
// and not x1. The cube lines have one character per variable, so the unused third variable prints
// as a dash.
TEST(BddOutput, NodesAndCubes) {
    bdd_manager_t* mgr = bdd_start(3);
    bdd_t* x0 = bdd_get_variable(mgr, 0);
    bdd_t* x1 = bdd_get_variable(mgr, 1);
    bdd_t* f = bdd_and(x0, x1, 1, 0);
    bdd_t* g = bdd_or(x0, x1, 1, 1);
    bdd_t* zero = bdd_zero(mgr);
    struct {
        const char* name;
        // The lambdas capture the handles by reference and run in the loop below, so the handles
        // may be freed only after it.
        std::function<void()> print;
        const char* text;
    } cases[] = {
        {"nodes of x0 AND NOT x1", [&] { bdd_print(f); },
         "1: constant 1\n3: index 1, then 1, else !1\n5: index 0, then 3, else 1\nroot !5\n"},
        {"nodes of zero", [&] { bdd_print(zero); }, "1: constant 1\nroot !1\n"},
        {"cubes of x0 OR x1", [&] { bdd_print_minterm(g); }, "01- 1\n1-- 1\n"},
        {"cubes of x0 AND NOT x1", [&] { bdd_print_minterm(f); }, "10- 1\n"},
        {"cubes of zero", [&] { bdd_print_minterm(zero); }, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stdout_of(c.print), c.text) << c.name;
    // Only the first line, of 13 characters, and the closing text are compared; the statistics
    // between them are left open.
    std::string stats = stream_text([&](FILE* file) { bdd_print_stats(mgr, file); });
    EXPECT_EQ(stats.substr(0, 13), "variables: 3\n");
    const std::string tail = "\nMore detailed information about the semantics and values of these "
                             "parameters\ncan be found in the documentation about the CU Decision "
                             "Diagram Package.\n";
    // Must stop the test here: with a shorter text the unsigned subtraction below would wrap round
    // and substr would throw.
    ASSERT_GT(stats.size(), tail.size());
    EXPECT_EQ(stats.substr(stats.size() - tail.size()), tail);
    for (bdd_t* h : {x0, x1, f, g, zero})
        bdd_free(h);
    bdd_end(mgr);
}

// With 70 variables the constant one has 2^70 minterms, more than a 64-bit integer holds, so the
// counts need wider arithmetic.
TEST(BddOutput, ExactCounts) {
    bdd_manager_t* mgr = bdd_start(70);
    bdd_t* one = bdd_one(mgr);
    bdd_t* zero = bdd_zero(mgr);
    bdd_t* x0 = bdd_get_variable(mgr, 0);
    bdd_t* x1 = bdd_get_variable(mgr, 1);
    bdd_t* both = bdd_and(x0, x1, 1, 1);
    /* 9999 minterms over 14 variables: a subset of one */
    std::vector<bdd_node_t*> vars;
    // 14 variables give 16384 minterms, enough to pick 9999 from.
    for (int i = 0; i < 14; i++)
        vars.push_back(bdd_bdd_ith_var(mgr, i));
    bdd_t* nines = bdd_construct_bdd_t(mgr, bdd_split_set(mgr, one->node, vars.data(), 14, 9999));
    // These are bare node references and not handles, so they are given back by a dereference
    // instead of bdd_free.
    for (bdd_node_t* v : vars)
        bdd_recursive_deref(mgr, v);
    // The precision counts significant digits. x0 over 3 variables has 4 minterms, printed as 4.0
    // with two digits. 9999 cut to three digits carries into 1.00e+04, while four digits keep it
    // exact. 2^68 has 21 digits, so a precision of 22 adds a zero at the end.
    struct {
        bdd_t* f;
        int variables, precision;
        const char* text;
    } prints[] = {
        {one, 70, 3, "1.18e+21\n"}, // 1180591620717411303424
        {one, 70, 1, "1e+21\n"},       {x0, 3, 2, "4.0e+00\n"},
        {zero, 10, 3, "0.00e+00\n"},   {nines, 14, 3, "1.00e+04\n"}, // 9999 rounds up
        {nines, 14, 4, "9.999e+03\n"}, {both, 70, 22, "2.951479051793528258560e+20\n"},
    };
    for (const auto& p : prints)
        EXPECT_EQ(stream_text([&](FILE* file) {
                      bdd_print_apa_minterm(file, p.f, p.variables, p.precision);
                  }),
                  p.text);
    // The same handle is stored 70 times; the expected counts follow from the length of the array,
    // as x0 and x1 hold in a quarter of 2^70 assignments, which is 2^68.
    array_t* all = array_make(bdd_t*, 0);
    for (int i = 0; i < 70; i++)
        array_store_last(bdd_t*, all, one);
    bdd_epd_t count;
    EXPECT_EQ(bdd_epd_count_onset(both, all, &count), 0);
    // The count is the mantissa times a power of two, here 1.0 times 2^68. For zero only the
    // mantissa is checked.
    EXPECT_EQ(count.mantissa, 1.0);
    EXPECT_EQ(count.exponent, 68);
    EXPECT_EQ(bdd_epd_count_onset(zero, all, &count), 0);
    EXPECT_EQ(count.mantissa, 0.0);
    // Frees the array alone. free_handles would free the one handle 70 times, and it is still
    // needed below.
    array_free(all);
    /* ratios: 2^68 / 3 against 2^70 / 12 are equal */
    EXPECT_EQ(bdd_apa_compare_ratios(70, both, one, 3, 12), 0);
    // Cross-multiplying shows the sign: 2^68 * 13 is more than 2^70 * 3, which is 2^68 * 12, so
    // the first ratio is larger. With 11 it is smaller.
    EXPECT_EQ(bdd_apa_compare_ratios(70, both, one, 3, 13), 1);
    EXPECT_EQ(bdd_apa_compare_ratios(70, both, one, 3, 11), -1);
    for (bdd_t* h : {one, zero, x0, x1, both, nines})
        bdd_free(h);
    bdd_end(mgr);
}

// A BLIF network of .names tables, evaluated signal by signal.
struct Blif {
    std::vector<std::string> inputs, outputs;
    // One .names block. Its rows are alternatives, so a table without rows is the constant zero.
    struct Table {
        std::vector<std::string> fanins;
        std::vector<std::string> rows; // on-set rows of fanin values
    };
    // Keyed by the signal that the table computes.
    std::map<std::string, Table> tables;
    bool ended = false;

    // Reads line by line and lets the first word decide. Rows carry no signal name, so they go to
    // the table of the latest .names line, which must name at least one signal. Other dot words,
    // such as .model, are passed over.
    explicit Blif(const std::string& text) {
        std::istringstream in(text);
        std::string line, current;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string first, word;
            words >> first;
            if (first == ".inputs" || first == ".outputs") {
                while (words >> word)
                    (first == ".inputs" ? inputs : outputs).push_back(word);
            } else if (first == ".names") {
                std::vector<std::string> signals;
                while (words >> word)
                    signals.push_back(word);
                // The last name is the output and those before it are the fanins: .names a b f
                // describes f in terms of a and b.
                current = signals.back();
                signals.pop_back();
                // This also creates the entry, so a table that gets no rows can still be looked
                // up.
                tables[current].fanins = signals;
            } else if (first == ".end") {
                ended = true;
            } else if (first[0] != '.') {
                // Without fanins the only word of the row is the output value, which must not be
                // kept as a fanin value. Otherwise the first word holds the fanin values, as 10 in
                // the row 10 1.
                std::string values = tables[current].fanins.empty() ? "" : first;
                tables[current].rows.push_back(values);
            }
        }
    }
    // Works backwards from a signal to the inputs by recursion, so the tables must not form a
    // cycle. A signal that is neither assigned nor defined makes at() throw.
    bool value(const std::string& signal, const std::map<std::string, bool>& assignment) const {
        auto input = assignment.find(signal);
        if (input != assignment.end())
            return input->second;
        const Table& t = tables.at(signal);
        for (const std::string& row : t.rows) {
            bool match = true;
            // A dash accepts either value: the row 1-0 matches when the first fanin is 1 and the
            // third is 0. One matching row is enough for the signal to be true.
            for (size_t i = 0; i < t.fanins.size(); i++)
                if (row[i] != '-' && (row[i] == '1') != value(t.fanins[i], assignment))
                    match = false;
            if (match)
                return true;
        }
        return false;
    }
};

// The text is checked by its meaning: it is parsed again and evaluated on each assignment, so the
// way the nodes are split into tables stays free.
TEST(BddOutput, BlifTablesComputeTheFunctions) {
    std::mt19937 rng(4406);
    const int n = 5;
    bdd_manager_t* mgr = bdd_start(n);
    char* inames[] = {(char*)"a", (char*)"b", (char*)"c", (char*)"d", (char*)"e"};
    char* onames[] = {(char*)"first", (char*)"second", (char*)"third"};
    for (int trial = 0; trial < 20; trial++) {
        std::vector<TruthTable> tables = {tt_random(rng, n), tt_random(rng, n), tt_random(rng, n)};
        std::vector<bdd_t*> handles;
        std::vector<bdd_node_t*> nodes;
        for (const TruthTable& t : tables) {
            handles.push_back(handle_of(mgr, t));
            // Borrowed from the handles, which therefore stay alive until both dumps are done.
            nodes.push_back(handles.back()->node);
        }
        int status = 0;
        std::string text = stream_text([&](FILE* file) {
            status = bdd_dump_blif(mgr, 3, nodes.data(), inames, onames, (char*)"m", file);
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(text.substr(0, 10), ".model m\n.");
        Blif blif(text);
        EXPECT_TRUE(blif.ended);
        EXPECT_EQ(blif.inputs, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(blif.outputs, (std::vector<std::string>{"first", "second", "third"}));
        // Bit i of x is the value of input i, the same numbering as the bits of the truth table: x
        // = 5 sets a and c.
        for (int x = 0; x < (1 << n); x++) {
            std::map<std::string, bool> assignment;
            for (int i = 0; i < n; i++)
                assignment[inames[i]] = (x >> i) & 1;
            for (int k = 0; k < 3; k++)
                EXPECT_EQ(blif.value(onames[k], assignment), (bool)tables[k].bits[x]);
        }
        /* the body alone, with default names */
        std::string body = stream_text([&](FILE* file) {
            // Only the first of the three nodes is written, as the count is 1. Null name arrays
            // ask for default names, and f0 at the end of a line is the one for the first output.
            status = bdd_dump_blif_body(mgr, 1, nodes.data(), nullptr, nullptr, file);
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(body.find(".model"), std::string::npos);
        EXPECT_NE(body.find(" f0\n"), std::string::npos);
        for (bdd_t* h : handles)
            bdd_free(h);
    }
    bdd_end(mgr);
}

} // namespace
