// Full simplification: the range of function vectors against enumeration,
// the observability pairs against truth tables, the don't cares the engine
// leaves at the nodes, and the command's clean ends (time-out, BDD growth,
// unmatched don't-care inputs) with nothing left at the nodes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../../../bench/arith_networks.h"
#include "../ntbdd/ntbdd_test_support.h"
#include "../quor_streams.h"
#include "command/command.h"
#include "io/io.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "simplify/simplify.h"
#include "util/util.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Started during static initialization, ahead of the test bodies; the tests depend on the call,
// not on the value.
const bool started = ntbdd_test::start_once();

// The node's value under an assignment of its fanins.
int value_of(node_t* node, const std::map<node_t*, int>& values) {
    // The cover is an OR of cubes, so the first cube that holds decides for 1. A node without
    // cubes gives 0, and a cube without literals gives 1.
    for (int c = 0; c < node_num_cube(node); c++) {
        set_t cube = node_get_cube(node, c);
        bool holds = true;
        for (int j = 0; j < node->nin && holds; j++) {
            int literal = node_get_literal(cube, j);
            // Literal 2 means that the cube does not depend on this fanin. For 0 and 1 the fanin
            // must be in the map, because at() throws on a missing key.
            if (literal != 2)
                holds = values.at(node->fanin[j]) == literal;
        }
        if (holds)
            return 1;
    }
    return 0;
}

// The truth table of node over `vars` (the first the most significant).
std::string table_over(node_t* node, const std::vector<node_t*>& vars) {
    std::string table;
    int n = (int)vars.size();
    // Assignment m indexes the table. With two variables, m = 1 sets vars[0] to 0 and vars[1] to
    // 1, so the character at index 1 belongs to 0 1. The variables have to include the fanins that
    // the cover uses.
    for (int m = 0; m < (1 << n); m++) {
        std::map<node_t*, int> values;
        for (int i = 0; i < n; i++)
            values[vars[i]] = (m >> (n - 1 - i)) & 1;
        table += value_of(node, values) ? '1' : '0';
    }
    return table;
}

// Variable nodes y0, y1, ... of no network.
std::vector<node_t*> variable_nodes(int k) {
    std::vector<node_t*> vars;
    for (int i = 0; i < k; i++) {
        node_t* var = node_alloc();
        // The temporary string dies at the end of the statement, so the node needs a copy of the
        // name.
        var->name = util_strsav(("y" + std::to_string(i)).c_str());
        vars.push_back(var);
    }
    // No network owns these nodes, so the caller must free each of them.
    return vars;
}

// simp_bull_cofactor of the truth tables (over n inputs), as a truth table
// over the variables.
std::string range_table(const std::vector<std::string>& tables, int n) {
    bdd_manager_t* manager = ntbdd_start_manager(n);
    std::vector<node_t*> vars = variable_nodes((int)tables.size());
    array_t* functions = array_make(bdd_t*, 0);
    array_t* variables = array_make(node_t*, 0);
    // Entry i of functions belongs to entry i of variables. This pairing makes the first table the
    // most significant position of the result, as in image_table.
    for (size_t i = 0; i < tables.size(); i++) {
        array_store_last(bdd_t*, functions, ntbdd_test::bdd_of_table(manager, tables[i], n));
        array_store_last(node_t*, variables, vars[i]);
    }
    node_t* range = simp_bull_cofactor(functions, variables, manager, nullptr);
    // The table is read out as text first, since the range node refers to the variable nodes and
    // all of them are freed next.
    std::string table = table_over(range, vars);
    node_free(range);
    for (node_t* var : vars)
        node_free(var);
    ntbdd_end_manager(manager);
    return table;
}

// The exact image: the value vectors the functions take over all inputs.
std::string image_table(const std::vector<std::string>& tables, int n) {
    int k = (int)tables.size();
    std::string image(1u << k, '0');
    // Each input assignment marks one point, with the first function as its highest bit. For
    // "0011" and "1100", m = 0 yields the values 0 1, hence point 1, and m = 3 yields 1 0, hence
    // point 2. The image is "0110", in the same order as table_over writes it.
    for (int m = 0; m < (1 << n); m++) {
        int point = 0;
        for (int i = 0; i < k; i++)
            point = point * 2 + (tables[i][m] == '1');
        image[point] = '1';
    }
    return image;
}

// The expected strings can be checked by hand. For a b and a + b, the four assignments give the
// pairs 00, 01, 01 and 11, so only index 2 stays 0 and the range is "1101".
TEST(FullSimplifyRange, CasesOfTheRange) {
    struct Case {
        const char* what;
        std::vector<std::string> tables; // over inputs a, b (a most significant)
        const char* range;               // over y0, y1
    } cases[] = {
        {"a and a' never agree: y0 y1' + y0' y1", {"0011", "1100"}, "0110"},
        {"a and b over disjoint inputs take every pair", {"0011", "0101"}, "1111"},
        {"a member constant 1 adds its positive literal", {"1111", "0011"}, "0011"},
        {"a member constant 0 adds its complemented literal", {"0101", "0000"}, "1010"},
        {"a b and a + b: never 1 0", {"0001", "0111"}, "1101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(range_table(c.tables, 2), c.range);
    }
}

TEST(FullSimplifyRange, EqualsTheImageByEnumeration) {
    // The fixed seed repeats the same trials on each run, so the trial number in a failure is
    // enough to find the case again.
    std::mt19937 random(58);
    for (int trial = 0; trial < 300; trial++) {
        // There are 1 to 8 inputs and 1 to 5 functions, small enough to enumerate for 300 trials.
        int n = 1 + (int)(random() % 8);
        int k = 1 + (int)(random() % 5);
        std::vector<std::string> tables;
        for (int i = 0; i < k; i++) {
            /* a function of a few of the inputs, so that members share some */
            int support = (int)(random() % (1u << n));
            std::string small(1u << n, '0');
            for (char& bit : small)
                bit = random() % 3 == 0 ? '1' : '0';
            std::string table(1u << n, '0');
            // Masking the index removes the influence of inputs outside support. With n = 3 and
            // support = 5, assignments 2 and 0 both read small[0], so the middle input has no
            // effect. A support of 0 gives a constant function.
            for (int m = 0; m < (1 << n); m++)
                table[m] = small[m & support];
            tables.push_back(table);
        }
        SCOPED_TRACE("trial " + std::to_string(trial));
        // The assertion ends the test at the first mismatch, so one fault does not print hundreds
        // of long tables.
        ASSERT_EQ(range_table(tables, n), image_table(tables, n));
    }
}

TEST(FullSimplifyPairs, LargeNodesAndInputsGetNoDontCare) {
    network_t* network = network_alloc();
    std::vector<node_t*> fanins;
    // Each input goes through a buffer, so the fanins of big are internal nodes. Its pairs are
    // then decided by its size and not by the rule for primary inputs.
    for (int i = 0; i < 16; i++) {
        node_t* input = add_input(network, ("x" + std::to_string(i)).c_str());
        fanins.push_back(add_internal(network, ("g" + std::to_string(i)).c_str(), {input}, {"1"}));
    }
    /* 19 cubes over 16 fanins: 304 > 299 */
    std::vector<std::string> cubes;
    for (int c = 0; c < 19; c++) {
        std::string cube(16, '-');
        cube[c % 16] = '1';
        // Cubes 16 to 18 reuse the positions of cubes 0 to 2, and the 0 placed here keeps them
        // distinct. Cube 0 has 1 at positions 0 and 1, while cube 16 has 1 at 0 and 0 at 1; both
        // have 0 at position 5.
        cube[(c + 1) % 16] = c < 16 ? '1' : '0';
        cube[(c + 5) % 16] = '0';
        cubes.push_back(cube);
    }
    node_t* big = add_internal(network, "big", fanins, cubes);
    // The case depends on the product 16 * 19, so the test first makes sure that building the node
    // dropped no fanin or cube.
    ASSERT_EQ(node_num_fanin(big), 16);
    ASSERT_EQ(node_num_cube(big), 19);
    node_t* a = network_get_pi(network, 0);
    // mixed has a primary input and an internal node as fanins. It is small, so only its input
    // fanin is checked below.
    node_t* mixed = add_internal(network, "mixed", {a, fanins[1]}, {"11", "00"});
    for (node_t* node : {big, mixed}) {
        array_t* pairs = simp_fanin_odc_pairs(node);
        ASSERT_EQ(array_length(pairs), node_num_fanin(node));
        for (int i = 0; i < array_length(pairs); i++) {
            simp_odc_pair_t pair = array_item(simp_odc_pair_t, pairs, i);
            // The type is taken from the node's own fanin list, because the pairs are indexed by
            // that list.
            bool input = node->fanin[i]->type == NODE_PI;
            if (node == big || input) {
                // A zero don't care with a care function of one means that the fanin gets no
                // freedom at all.
                EXPECT_EQ(node_function(pair.odc), FUNC_ZERO) << node_name(node) << " " << i;
                EXPECT_EQ(node_function(pair.care), FUNC_ONE) << node_name(node) << " " << i;
            }
        }
        simp_free_odc_pairs(pairs);
    }
    network_free(network);
}

TEST(FullSimplifyPairs, DontCareWhereTheNodeIgnoresTheFanin) {
    // A fixed seed again, so a failing cover comes back on the next run.
    std::mt19937 random(61);
    for (int trial = 0; trial < 40; trial++) {
        network_t* network = network_alloc();
        std::vector<node_t*> fanins;
        for (int i = 0; i < 4; i++) {
            node_t* input = add_input(network, ("x" + std::to_string(i)).c_str());
            fanins.push_back(
                add_internal(network, ("g" + std::to_string(i)).c_str(), {input}, {"1"}));
        }
        node_t* node = add_internal(network, "n", fanins, node_test::random_cubes(random, 4, 4));
        // The fanins are read back from the node, so that position i in the tables is fanin i of
        // the pairs, whatever order or number of fanins the node ended up with.
        std::vector<node_t*> own(node->fanin, node->fanin + node->nin);
        array_t* pairs = simp_fanin_odc_pairs(node);
        for (int i = 0; i < node->nin; i++) {
            simp_odc_pair_t pair = array_item(simp_odc_pair_t, pairs, i);
            /* over the node's fanins: 1 where flipping fanin i changes nothing */
            std::string table = table_over(node, own), expected;
            // bit selects fanin i within the assignment index. For an AND of two fanins the table
            // is "0001"; for fanin 0 the bit is 2, entries 0 and 2 agree while 1 and 3 differ, and
            // the expected don't care is "1010": free exactly where the other fanin is 0.
            int n = (int)own.size(), bit = 1 << (n - 1 - i);
            for (int m = 0; m < (1 << n); m++)
                expected += table[m] == table[m ^ bit] ? '1' : '0';
            // The care function must be the exact complement: the two may neither overlap nor
            // leave a point uncovered.
            std::string complement = expected;
            for (char& c : complement)
                c = c == '1' ? '0' : '1';
            SCOPED_TRACE(node_test::rhs(node) + " fanin " + std::to_string(i));
            EXPECT_EQ(table_over(pair.odc, own), expected);
            EXPECT_EQ(table_over(pair.care, own), complement);
        }
        simp_free_odc_pairs(pairs);
        network_free(network);
    }
}

// Nothing of a full simplification stays at the nodes.
bool nothing_left(network_t* network) {
    lsGen_t* gen;
    node_t* node;
    bool none = true;
    // Once false, none stays false, but the loop still visits the remaining nodes, so the
    // generator is run to its end.
    foreach_node(network, gen, node) none = none && !node->dc_slot && !node->bdd_slot;
    return none;
}

std::string fixture(const char* name) {
    // TESTS_DIR must be set in the environment, because a std::string cannot be made from a null
    // pointer.
    return std::string(getenv("TESTS_DIR")) + "/data/" + name;
}

std::string blif_text(network_t* network) {
    // The network is written to quorout while that stream is captured, so two networks can be
    // compared as text.
    return quor_test::quor_streams_of([&] { write_blif(quorout, network, 0, 0); }).first;
}

// The engine by hand, up to the don't cares: global BDDs over the inputs in
// list order, records, and each output's external don't care.
struct EngineByHand {
    network_t* network = nullptr;
    st_table_t* order = nullptr;
    bdd_manager_t* manager = nullptr;
    st_table_t* pairing = nullptr;
    array_t* dfs = nullptr;

    explicit EngineByHand(const char* file) {
        // The command fills in network through the pointer, which starts out null.
        com_execute(&network, ("read_blif " + fixture(file)).c_str());
        std::vector<node_t*> inputs = ntbdd_test::inputs_of(network);
        std::vector<int> indices;
        // Input i gets variable i. The tables in the tests below rely on this order, with the
        // first input the most significant.
        for (size_t i = 0; i < inputs.size(); i++)
            indices.push_back((int)i);
        order = ntbdd_test::leaves_of(inputs, indices);
        manager = ntbdd_start_manager((int)inputs.size());
        copy_dcnetwork(network);
        pairing = attach_dcnetwork_to_network(network);
        dfs = network_dfs(network);
        for (int i = 0; i < array_length(dfs); i++) {
            node_t* node = array_item(node_t*, dfs, i);
            // Primary inputs get no record here, only internal nodes and outputs do.
            if (node->type == NODE_PI)
                continue;
            cspf_alloc(node);
            ntbdd_node_to_bdd(node, manager, order);
            if (node->type == NODE_PO) {
                // Only the outputs start with a don't care. Internal nodes get theirs from the
                // engine, or from the test that sets one by hand.
                CSPF(node)->exdc = find_node_exdc(node, pairing);
                // bdd_dup gives the record a handle of its own, separate from the one that
                // ntbdd_node_to_bdd returns.
                CSPF(node)->dc = bdd_dup(ntbdd_node_to_bdd(CSPF(node)->exdc, manager, order));
            }
        }
    }
    ~EngineByHand() {
        // The records hold BDDs, so they are released before the manager ends.
        for (int i = 0; i < array_length(dfs); i++)
            cspf_free(array_item(node_t*, dfs, i));
        free_dcnetwork_copy(network);
        ntbdd_end_manager(manager);
        // The pairing may be null, in which case there is no table to free.
        if (pairing)
            st_free_table(pairing);
        st_free_table(order);
        array_free(dfs);
        // The check reads the nodes' slots, so it has to come after the clean-up and before the
        // network is freed.
        EXPECT_TRUE(nothing_left(network));
        network_free(network);
    }
    node_t* node(const char* name) { return network_find_node(network, name); }
};

TEST(FullSimplifyEngine, WithoutObservabilityANodeFeedingOutputsTakesTheirDontCares) {
    EngineByHand e("exdc_shared.blif");
    ASSERT_EQ(simplify_without_odc(e.network, SIM_ACCEPT_FCT_LITS, SIM_METHOD_SNOCOMP,
                                   SIM_DCTYPE_FANIN, SIM_DCTYPE_FANIN, nullptr, e.manager,
                                   e.order),
              1);
    /* the drivers of f and g feed only their outputs (don't cares a' and
       a' + c'); x feeds both drivers */
    EXPECT_EQ(ntbdd_test::table_of(CSPF(node_get_fanin(e.node("f"), 0))->dc, 3), "11110000");
    EXPECT_EQ(ntbdd_test::table_of(CSPF(node_get_fanin(e.node("g"), 0))->dc, 3), "11111010");
    // A change at x can reach both outputs, so x may use only what both drivers allow. The AND of
    // "11110000" and "11111010" is "11110000".
    EXPECT_EQ(ntbdd_test::table_of(CSPF(e.node("x"))->dc, 3), "11110000");
}

TEST(FullSimplifyEngine, ACareSetOfZeroLeavesTheWholeFaninSpaceFree) {
    EngineByHand e("absorbed_and.blif");
    node_t* x = e.node("x");
    // A don't care of constant one leaves no point where x matters. The record takes the handle,
    // and the destructor releases it together with the record.
    CSPF(x)->dc = bdd_one(e.manager);
    ASSERT_EQ(simplify_cspf_node(x, SIM_METHOD_SNOCOMP, SIM_DCTYPE_ALL, SIM_ACCEPT_FCT_LITS,
                                 SIM_DCTYPE_FANIN, nullptr, e.manager, e.order),
              1);
    // With nothing to preserve, the node must shrink to a function without literals.
    EXPECT_EQ(node_num_literal(x), 0);
    EXPECT_EQ(SIMP_RECORD(x)->dctype, SIM_DCTYPE_ALL);
}

// In this process, so that the leak checker at its end sees whatever a run
// left unowned.
TEST(FullSimplifyCommand, EveryRunEndsCleanAndVerifies) {
    struct Case {
        const char* what;
        const char* file;
        bool expire;
        const char* line;
        const char* out;
        const char* err;
    } cases[] = {
        {"the default", "absorbed_and.blif", false, "full_simplify", "", ""},
        {"with the external don't cares", "exdc_shared.blif", false, "full_simplify", "", ""},
        {"without observability don't cares", "exdc_shared.blif", false, "full_simplify -d", "",
         ""},
        {"levels", "level_sibling.blif", false, "full_simplify -l -o 1", "", ""},
        {"a time-out at the first poll", "exdc_shared.blif", true, "full_simplify -t 1",
         "timeout occurred after 1 seconds\n", ""},
        {"a time-out without observability don't cares", "absorbed_and.blif", true,
         "full_simplify -d -t 1", "timeout occurred after 1 seconds\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        network_t* network = nullptr;
        com_execute(&network, ("read_blif " + fixture(c.file)).c_str());
        // The status of the read is not checked, so a null network is caught here before it is
        // duplicated.
        ASSERT_NE(network, nullptr);
        // The copy is taken before the command changes the network and serves as the reference for
        // the comparison.
        network_t* original = network_dup(network);
        int status = -1;
        auto texts = quor_test::quor_streams_of([&] {
            // The expiry is armed right before the command, so the time-out cases need not wait
            // out the second given by -t 1.
            if (c.expire)
                util_time_limit_expire_next();
            status = com_execute(&network, c.line);
        });
        // A time-out also counts as a normal end: the command returns 0 and only prints its
        // message.
        EXPECT_EQ(status, 0);
        EXPECT_EQ(texts.first, c.out);
        EXPECT_EQ(texts.second, c.err);
        EXPECT_TRUE(nothing_left(network));
        // The expired state must not outlast the command, or it could reach the commands run after
        // it in this process.
        EXPECT_FALSE(util_time_limit_expired());
        auto verdict = quor_test::quor_streams_of([&] {
            // The comparison takes the external don't cares into account, since simplification may
            // change an output wherever they allow it.
            net_verify_with_dc(original, network, 0, 1);
        });
        EXPECT_EQ(verdict.first, "Networks compared equal.\n");
        /* the slot serves the level orders next */
        EXPECT_EQ(com_execute(&network, "eliminate 0"), 0);
        network_free(original);
        network_free(network);
    }
}

TEST(FullSimplifyCommand, TooLargeBddsLeaveTheNetworkAsItWas) {
    network_t* network = arith_networks::array_multiplier(16);
    // The text is saved first, because a refused run must leave the written network identical and
    // not just equivalent.
    std::string before = blif_text(network);
    int status = -1;
    auto texts = quor_test::quor_streams_of(
        [&] { status = com_execute(&network, "full_simplify"); });
    // Refusing the job is not an error for the caller; only the printed message tells that nothing
    // was done.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(texts.first, "The BDD's for this circuit have more than 480000 nodes.\n"
                           "full_simplify is not performed. \n");
    EXPECT_EQ(blif_text(network), before);
    EXPECT_TRUE(nothing_left(network));
    network_free(network);
}

TEST(FullSimplifyCommand, DontCareInputsWithoutAMatchAreIgnored) {
    network_t* network = nullptr;
    com_execute(&network, ("read_blif " + fixture("absorbed_and.blif")).c_str());
    ASSERT_NE(network, nullptr);
    network_t* original = network_dup(network);
    /* f's don't care over a and an input the network lacks */
    network_t* dc = network_alloc();
    node_t* a = add_input(dc, "a");
    node_t* c = add_input(dc, "c");
    // The cube "01" over a and c is a' c. c exists only in this don't-care network, so it has no
    // input to be matched with.
    add_output(dc, add_internal(dc, "fdc", {a, c}, {"01"}), "f");
    network->dc_network = dc;
    int status = -1;
    auto texts = quor_test::quor_streams_of(
        [&] { status = com_execute(&network, "full_simplify"); });
    EXPECT_EQ(status, 0);
    // The warning goes to the second captured stream, and the command carries on and returns 0.
    EXPECT_EQ(texts.second, "full_simplify: no primary input for don't-care input c; external "
                            "don't cares ignored\n");
    EXPECT_TRUE(nothing_left(network));
    // The don't-care network attached by hand is freed and its pointer cleared, so the comparison
    // and the sweep below work without it.
    network_free(network->dc_network);
    network->dc_network = nullptr;
    // A result of 1 means equal. If the unmatched don't care had been used, f could differ from
    // the original where a is 0 and c is 1.
    EXPECT_EQ(network_verify(original, network, 0), 1);
    /* f = a, as without any don't-care network */
    com_execute(&network, "sweep");
    // When f is just a, the sweep leaves no internal node between the input and the output.
    EXPECT_EQ(network_num_internal(network), 0);
    network_free(original);
    network_free(network);
}

} // namespace

namespace {

// The node ceiling of the observability engine for one scope.
struct odc_ceiling_scope {
    // A member initializer runs before the constructor body, so saved holds the old ceiling before
    // it is overwritten. The destructor puts it back on any way out of the scope, so later tests
    // see the usual value.
    long saved = full_simplify_odc_ceiling;
    explicit odc_ceiling_scope(long ceiling) { full_simplify_odc_ceiling = ceiling; }
    ~odc_ceiling_scope() { full_simplify_odc_ceiling = saved; }
};

} // namespace

// A ceiling reached inside the engines: in the don't-care BDDs and, with
// observability don't cares, in the compatible covers. Such nodes are
// simplified with fewer don't cares (none here), -v names them, and the
// command ends well with a network that verifies.
TEST(FullSimplifyCommand, ACeilingReachedInTheEngineCutsDontCaresDown) {
    // The first line runs with observability don't cares and the second without them, so the
    // ceiling is met on both paths.
    for (const char* line : {"full_simplify -v", "full_simplify -d -v"}) {
        SCOPED_TRACE(line);
        network_t* network = arith_networks::ripple_adder(3);
        network_t* original = network_dup(network);
        int status = -1;
        std::pair<std::string, std::string> texts;
        {
            // The inner braces limit the tiny ceiling to the command itself. The comparison
            // further down runs with the restored value.
            odc_ceiling_scope small(1);
            texts = quor_test::quor_streams_of([&] { status = com_execute(&network, line); });
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(texts.second, "");
        // Reaching the ceiling inside the engine must not be reported as the refusal that too
        // large global BDDs cause.
        EXPECT_EQ(texts.first.find("full_simplify is not performed"), std::string::npos);
        /* each line names an internal node of the network; there is one at least */
        const std::string mark = "full_simplify: node ceiling reached at ";
        int named = 0;
        // The search resumes one character after each hit, so it visits the messages in turn and
        // counts them in named.
        for (size_t at = texts.first.find(mark); at != std::string::npos;
             at = texts.first.find(mark, at + 1), named++) {
            size_t start = at + mark.size();
            // The name runs from the end of the mark to the next semicolon: "reached at n5; ..."
            // gives "n5". Without a semicolon the rest of the text would be taken, and the lookup
            // below would fail.
            std::string name = texts.first.substr(start, texts.first.find(';', start) - start);
            bool found = false;
            lsGen_t* gen;
            node_t* node;
            foreach_node(network, gen, node) found = found || (node->type == NODE_INTERNAL &&
                                                               name == node_name(node));
            EXPECT_TRUE(found) << name;
        }
        // At least one message is required, otherwise the loop above would pass without checking
        // anything. The captured text is printed on failure.
        EXPECT_GT(named, 0) << texts.first;
        EXPECT_TRUE(nothing_left(network));
        auto verdict = quor_test::quor_streams_of([&] {
            net_verify_with_dc(original, network, 0, 1);
        });
        // Fewer don't cares may cost quality but not correctness, so the result must still match
        // the copy made before the run.
        EXPECT_EQ(verdict.first, "Networks compared equal.\n");
        network_free(original);
        network_free(network);
    }
}
