// Don't-care generators, the filter matrix and its filters, the node's
// simplification record and simplify_node.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../factor/factor_test_support.h"
#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "network/network.h"
#include "node/node.h"
#include "simplify/simplify.h"
#include "minimize/minimize.h"
#include "sparse/sparse.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;
using network_test::cubes_of;
using network_test::node_of;
using network_test::truth_table;

// Can be called from every test that needs the records: the static flag lets the four simp daemons
// be registered once per process. They have to be in place before nodes are allocated, since
// simp_alloc is what runs on allocation.
void register_simp_daemons() {
    factor_test::register_daemons();
    static bool registered = false;
    if (registered)
        return;
    node_register_daemon(DAEMON_FREE, simp_free);
    node_register_daemon(DAEMON_ALLOC, simp_alloc);
    node_register_daemon(DAEMON_DUP, simp_dup);
    node_register_daemon(DAEMON_INVALID, simp_invalid);
    registered = true;
}

std::string record_of(node_t* node) {
    simp_record_t* r = SIMP_RECORD(node);
    return std::to_string(r->method) + "," + std::to_string(r->accept) + "," +
           std::to_string(r->dctype);
}

// Gives the inputs in the order of the network's pi list; the nodes still belong to the network.
std::vector<node_t*> inputs_of(network_t* network) {
    std::vector<node_t*> inputs;
    for (lsHandle_t* h = network->pi->first; h; h = h->next)
        inputs.push_back((node_t*)h->data);
    return inputs;
}

// The network's outputs as truth tables over its inputs.
std::string outputs_of(network_t* network) {
    // Two results can be compared as strings as long as the input and output lists keep their
    // order, since both the table columns and the order of the tables come from those lists.
    std::vector<node_t*> inputs = inputs_of(network);
    std::string text;
    for (lsHandle_t* h = network->po->first; h; h = h->next)
        text += truth_table((node_t*)h->data, inputs) + " ";
    return text;
}

// x = a b, y = x + a b' driving the output o; z = a + b without fanouts.
struct Small {
    // The network owns the five nodes, so they are valid until the destructor frees it and tests
    // must not free them one by one.
    network_t* network;
    node_t *a, *b, *x, *y, *z;
    Small() {
        register_simp_daemons();
        network = network_alloc();
        a = add_input(network, "a");
        b = add_input(network, "b");
        x = add_internal(network, "x", {a, b}, {"11"});
        y = add_internal(network, "y", {x, a, b}, {"1--", "-10"});
        z = add_internal(network, "z", {a, b}, {"1-", "-1"});
        add_output(network, y, "o");
    }
    ~Small() { network_free(network); }
};

// The generators return nodes of their own outside the network, which is why the loop frees each
// dc while Small frees the rest. They all run while the table is being initialised, before the
// first check.
TEST(SimplifyGenerators, FanoutFaninAndSatisfiability) {
    Small s;
    struct Case {
        const char* what;
        node_t* dc;
        node_function_t function;
    } cases[] = {
        {"no fanouts: 1", simp_fanout_dc(s.z), FUNC_ONE},
        {"feeds an output: 0", simp_fanout_dc(s.y), FUNC_ZERO},
        {"fanin level 0: 0", simp_tfanin_dc(s.y, 0, 0), FUNC_ZERO},
        {"fanins are inputs: 0", simp_tfanin_dc(s.x, 1, 0), FUNC_ZERO},
    };
    for (Case& c : cases) {
        EXPECT_EQ(node_function(c.dc), c.function) << c.what;
        node_free(c.dc);
    }

    /* the defaults give the satisfiability don't cares of internal fanins */
    node_t* dc = simp_tfanin_dc(s.y, 1, 0);
    // x is the one internal fanin of y, so the don't cares of y at fanin level 1 are just those of
    // x: the points where x differs from a b. In the table the first variable changes slowest: x =
    // 0 gives 0001, x = 1 gives 1110.
    node_t* sdc = simp_DI(s.x);
    EXPECT_TRUE(node_equal(dc, sdc));
    EXPECT_EQ(truth_table(sdc, {s.x, s.a, s.b}), "00011110");
    node_free(dc);
    node_free(sdc);
}

// The candidates for n are nodes computable from its fanins a, b and c. Both p, over a and b, and
// outside, over a and c, qualify, whereas single is there as the one-literal node that the don't
// cares have to leave out.
TEST(SimplifyGenerators, SupportCandidates) {
    register_simp_daemons();
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* single = add_internal(network, "single", {a}, {"0"});
    node_t* p = add_internal(network, "p", {a, b}, {"10", "01"});
    node_t* q = add_internal(network, "q", {p, c}, {"11"});
    node_t* outside = add_internal(network, "outside", {a, c}, {"11"});
    node_t* n = add_internal(network, "n", {a, b, c}, {"11-", "-11", "1-1"});
    add_output(network, n, "o");
    add_output(network, q, "o2");
    add_output(network, single, "o3");
    add_output(network, outside, "o4");

    // The names come back as one string joined by blanks, so these are substring searches. No
    // other node name here contains a "p", which keeps that search unambiguous.
    std::string names = network_test::names_of(get_sub_list(n));
    EXPECT_EQ(names.find(" n"), std::string::npos);
    EXPECT_NE(names.find("p"), std::string::npos);
    EXPECT_NE(names.find("outside"), std::string::npos);

    /* the walk skips the single literal and keeps the node itself out */
    node_t* dc = simp_sub_fanin_dc(n);
    // The don't-care node has a candidate among its fanins once it uses that candidate's function,
    // so looking through the fanins shows which ones were taken.
    for (int i = 0; i < node_num_fanin(dc); i++) {
        EXPECT_NE(node_get_fanin(dc, i), n);
        EXPECT_NE(node_get_fanin(dc, i), single);
    }
    node_free(dc);

    /* the level form uses only lower levels: p and outside sit at level 1 */
    st_table_t* levels = find_node_level(network);
    // Inputs are at level 0, p reads only inputs and is at level 1, and q reads p and c, which
    // puts it at 2. The table is keyed by node pointer and is needed until simp_level_dc has
    // returned.
    int level = 0;
    st_lookup_int(levels, (const char*)q, &level);
    EXPECT_EQ(level, 2);
    node_t* dc_q = simp_level_dc(q, levels);
    for (int i = 0; i < node_num_fanin(dc_q); i++)
        EXPECT_NE(node_get_fanin(dc_q, i), q);
    node_free(dc_q);
    st_free_table(levels);
    network_free(network);
}

// Simplifies the internal nodes one after another, so each set of don't cares is derived from a
// network already changed by the earlier steps. Don't cares that are valid only for the starting
// network would show up here as changed outputs.
TEST(SimplifyGenerators, OutputsKeepTheirFunctions) {
    register_simp_daemons();
    const int dctypes[] = {SIM_DCTYPE_FANIN, SIM_DCTYPE_FANOUT, SIM_DCTYPE_INOUT,
                           SIM_DCTYPE_SUB_FANIN};
    for (unsigned seed = 1; seed <= 4; seed++) {
        for (int dctype : dctypes) {
            // Every pair of seed and dctype builds its network afresh, because the previous run
            // has rewritten the nodes: 4 seeds by 4 types make 16 runs.
            network_t* network = network_test::generated_network(40, seed);
            network_test::reduce_nodes(network);
            std::string before = outputs_of(network);
            array_t* nodes = network_dfs(network);
            for (int i = 0; i < array_length(nodes); i++) {
                node_t* node = array_item(node_t*, nodes, i);
                // SIM_ACCEPT_ALWAYS and no filter let each result through, so a wrong don't care
                // cannot be hidden by a refused replacement. The array was collected beforehand,
                // which relies on simplify_node changing nodes in place.
                if (node_type(node) == NODE_INTERNAL)
                    simplify_node(node, SIM_METHOD_ESPRESSO, dctype, SIM_ACCEPT_ALWAYS,
                                  SIM_FILTER_NONE, nullptr);
            }
            array_free(nodes);
            EXPECT_EQ(outputs_of(network), before) << "seed " << seed << " dctype " << dctype;
            network_free(network);
        }
    }
}

// A network of the inputs i0, i1, ...
network_t* alloc_inputs_network(int inputs) {
    network_t* network = network_alloc();
    for (int i = 0; i < inputs; i++)
        add_input(network, ("i" + std::to_string(i)).c_str());
    return network;
}

// Whether the node reads the candidate.
bool reads(node_t* node, node_t* candidate) {
    // Compares node pointers, not names or functions.
    for (int i = 0; i < node_num_fanin(node); i++)
        if (node_get_fanin(node, i) == candidate)
            return true;
    return false;
}

// The cube of minterm m over n inputs.
std::string minterm(int m, int n) {
    // Bit i of m goes to position i, lowest bit first: minterm(1, 3) is "100" and minterm(5, 4) is
    // "1010". Bits of m from n upwards are ignored, so m must stay below 2^n for the cubes to be
    // distinct.
    std::string cube;
    for (int i = 0; i < n; i++)
        cube += (m >> i) & 1 ? '1' : '0';
    return cube;
}

// The support candidates found the long way: the fanins, then the whole
// transitive fanout of each in search order, each node once; a node enters
// when its fanins lie among the fanins and the nodes entered before it.
std::set<node_t*> sub_list_by_search(node_t* node) {
    // The fanins go first, then the fanouts of each fanin in turn. A node reached from several
    // fanins appears several times; the seen set below keeps its first place.
    std::vector<node_t*> order(node->fanin, node->fanin + node->nin);
    for (int i = 0; i < node->nin; i++) {
        // The level bound 1 << 30 is far above the depth of these networks, so the search is not
        // cut short.
        array_t* tfo = network_tfo(node->fanin[i], 1 << 30);
        for (int j = 0; j < array_length(tfo); j++)
            if (node_type(array_item(node_t*, tfo, j)) == NODE_INTERNAL)
                order.push_back(array_item(node_t*, tfo, j));
        array_free(tfo);
    }
    // The base starts with the fanins and kept starts empty, so a fanin has to pass the test below
    // like any other node to be listed.
    std::set<node_t*> base(node->fanin, node->fanin + node->nin), seen, kept;
    for (node_t* p : order) {
        // The insert comes first, so a node is marked as seen even when it is turned down. It is
        // not tried again later, although its missing fanins may enter the base afterwards; the
        // result therefore depends on the search order.
        if (!seen.insert(p).second || p == node)
            continue;
        // A primary input has no fanins and passes at once. An internal fanin is kept only if its
        // own fanins are in the base too. Adding p to the base lets nodes built on p qualify: in
        // SupportCandidates, p enters first and then q = p c can follow.
        if (std::all_of(p->fanin, p->fanin + p->nin, [&](node_t* q) { return base.count(q); })) {
            kept.insert(p);
            base.insert(p);
        }
    }
    return kept;
}

TEST(SimplifyGenerators, SupportCandidatesAsTheWholeSearchFindsThem) {
    register_simp_daemons();
    for (unsigned seed = 1; seed <= 3; seed++) {
        network_t* network = network_test::generated_network(120, seed);
        array_t* nodes = network_dfs(network);
        for (int i = 0; i < array_length(nodes); i++) {
            node_t* node = array_item(node_t*, nodes, i);
            if (node_type(node) != NODE_INTERNAL)
                continue;
            array_t* list = get_sub_list(node);
            std::set<node_t*> found;
            for (int k = 0; k < array_length(list); k++)
                found.insert(array_item(node_t*, list, k));
            // A set drops repeated entries, so equal sizes show that the list names no node twice.
            // The order of the list is not compared.
            EXPECT_EQ(found.size(), (std::size_t)array_length(list));
            EXPECT_TRUE(found == sub_list_by_search(node)) << "seed " << seed << " node " << i;
            array_free(list);
        }
        array_free(nodes);
        network_free(network);
    }
}

TEST(SimplifyGenerators, SupportCubeLimit) {
    /* n has 60 cubes, so the twice-the-cubes rule leaves 100 and 101 alone */
    register_simp_daemons();
    // Eight inputs give 256 minterms, enough for the ranges used here: 0 to 59 for n, 100 to 199
    // for hundred and 50 to 150 for over. Twice the cubes of n is 120, above both candidates, so
    // 100 against 101 cubes is the difference being tested.
    network_t* network = alloc_inputs_network(8);
    std::vector<node_t*> in = inputs_of(network);
    auto minterms = [](int from, int count) {
        std::vector<std::string> cubes;
        for (int m = from; m < from + count; m++)
            cubes.push_back(minterm(m, 8));
        return cubes;
    };
    node_t* n = add_internal(network, "n", in, minterms(0, 60));
    node_t* hundred = add_internal(network, "hundred", in, minterms(100, 100));
    node_t* over = add_internal(network, "over", in, minterms(50, 101));
    add_output(network, n, "o");
    node_t* dc = simp_sub_fanin_dc(n);
    EXPECT_TRUE(reads(dc, hundred));
    EXPECT_FALSE(reads(dc, over));
    EXPECT_FALSE(reads(dc, n));
    node_free(dc);
    network_free(network);
}

TEST(SimplifyGenerators, SupportLiteralLimit) {
    /* each candidate a b adds the 7 literals of p' a b + p a' + p b' */
    register_simp_daemons();
    // All 60 candidates together add 60 * 7 = 420 literals, which is over 375 in both rows. With
    // 16 fanins the adding stops once the sum passes 375: 53 candidates give 371 and the 54th
    // gives 378. With 15 fanins all 60 are used.
    struct Case {
        int fanins;
        bool stops; // at the first set above 375 literals
    } cases[] = {{16, true}, {15, false}};
    for (const Case& c : cases) {
        network_t* network = alloc_inputs_network(c.fanins);
        std::vector<node_t*> in = inputs_of(network);
        node_t* n = add_internal(network, "n", in, {std::string(c.fanins, '1')});
        add_output(network, n, "o");
        const int candidates = 60;
        // k counts the nodes across both loops and i < j keeps the pairs distinct. There are 120
        // pairs for 16 fanins and 105 for 15, so k reaches 60 before the pairs run out.
        for (int k = 0, i = 0; k < candidates; i++)
            for (int j = i + 1; j < c.fanins && k < candidates; j++, k++)
                add_internal(network, ("p" + std::to_string(k)).c_str(), {in[i], in[j]}, {"11"});
        node_t* dc = simp_sub_fanin_dc(n);
        int literals = node_num_literal(dc);
        // The node reads the candidates as well as the inputs they are built from, so taking off
        // the inputs leaves the number of candidates used.
        int used = node_num_fanin(dc) - c.fanins;
        if (c.stops) {
            EXPECT_GT(literals, 375);
            EXPECT_LE(literals, 375 + 7);
            EXPECT_LT(used, candidates);
        } else {
            EXPECT_EQ(used, candidates);
        }
        node_free(dc);
        network_free(network);
    }
}

// A don't-care node over fresh variables and f's.
struct Filter {
    // These variables stand outside any network, so nothing else frees them. Nodes built over them
    // should be freed within the test, before the destructor runs.
    node_t *a, *b, *c, *d, *e;
    Filter() {
        register_simp_daemons();
        a = node_of("a", {});
        b = node_of("b", {});
        c = node_of("c", {});
        d = node_of("d", {});
        e = node_of("e", {});
    }
    ~Filter() {
        for (node_t* p : {a, b, c, d, e})
            node_free(p);
    }
};

TEST(SimplifyFilters, RowsKeptByEachFilter) {
    Filter v;
    struct Case {
        const char* what;
        // The unused positions of f matter: for "11--" its support is a and b, so literals on c, d
        // and e count as outside. "00-11" has two of them and "00111" three. For sdist, conflicts
        // with f and outside literals add up: "00--1" has 2 + 1 = 3.
        std::vector<std::string> f;  // over a b c d
        std::vector<std::string> dc; // over a b c d e
        int filter;
        std::string kept; // cubes of the result over its own fanins
    } cases[] = {
        {"none keeps a cube over foreign variables", {"11--"}, {"----1"}, SIM_FILTER_NONE, "1"},
        {"disj_sup drops it", {"11--"}, {"----1"}, SIM_FILTER_DISJ_SUPPORT, ""},
        {"size keeps four literals inside the support",
         {"1111"},
         {"0101-"},
         SIM_FILTER_SIZE,
         "0101"},
        {"size drops them with one outside", {"111-"}, {"010-1"}, SIM_FILTER_SIZE, ""},
        {"fdist keeps two outside literals", {"11--"}, {"00-11"}, SIM_FILTER_FDIST, "0011"},
        {"fdist drops three", {"11--"}, {"00111"}, SIM_FILTER_FDIST, ""},
        {"exact drops a cube sharing one variable", {"11--"}, {"0---1"}, SIM_FILTER_EXACT, ""},
        {"sdist keeps distance two", {"11--"}, {"00---"}, SIM_FILTER_SDIST, "00"},
        {"sdist drops distance three", {"11--"}, {"00--1"}, SIM_FILTER_SDIST, ""},
        {"fdist decides row by row", {"11--"}, {"00-11", "11111"}, SIM_FILTER_FDIST, "0011"},
        {"sdist decides row by row", {"11--"}, {"01---", "10-11"}, SIM_FILTER_SDIST, "01"},
    };
    for (Case& c : cases) {
        node_t* f = node_of("f", {v.a, v.b, v.c, v.d}, c.f);
        node_t* dc = node_of(nullptr, {v.a, v.b, v.c, v.d, v.e}, c.dc);
        // Drops the variables that no cube uses, so "----1" becomes a node over e alone and its
        // cube reads "1" in the result.
        node_minimum_base(dc);
        // The filter takes dc over and the test frees only the result. In the fdist row with two
        // cubes, "11111" goes and c with it, leaving "00-11" over a b d e as "0011".
        node_t* result = simp_dc_filter(f, dc, c.filter);
        EXPECT_EQ(cubes_of(result), c.kept) << c.what;
        node_free(result);
        node_free(f);
    }
}

TEST(SimplifyFilters, ConstantsPassAndColumnsStayApart) {
    Filter v;
    node_t* f = node_of("f", {v.a, v.b, v.c}, {"1--", "-1-"});
    // A constant must come back before the filter type is looked at: 6 is in this list, although
    // SimplifyFiltersDeathTest shows it aborting for a dc that is not constant.
    for (int filter : {0, 1, 2, 3, 4, 5, 7, 6, 42}) {
        node_t* zero = node_constant(0);
        // The same node is returned, not a copy, so it is freed once.
        EXPECT_EQ(simp_dc_filter(f, zero, filter), zero);
        node_free(zero);
    }

    /* c is a fanin of f that no cube uses: d must not take its column */
    node_t* dc = node_of(nullptr, {v.d}, {"1"});
    // The fanins of f take columns 0 to 2 whether or not a cube uses them, and d gets 3. The
    // column of c has no entries and is therefore null, and the printed table skips it.
    sm_matrix_t* matrix = simp_node_to_sm(f, dc);
    EXPECT_EQ(matrix->cols[3]->user_word, v.d);
    EXPECT_EQ(matrix->cols[2], nullptr);
    auto printed = quor_test::quor_streams_of([&] { simp_sm_print(matrix); });
    EXPECT_EQ(printed.first, "\n     a  b  d\n f   1  .  .\n f   .  1  .\n d   .  .  1\n");
    sm_free_space(matrix);
    node_free(dc);
    node_free(f);
}

TEST(SimplifyFiltersDeathTest, WrongFilterType) {
    Filter v;
    node_t* f = node_of("f", {v.a}, {"1"});
    node_t* dc = node_of(nullptr, {v.b}, {"1"});
    // The call runs in a child process, so this process still owns f and dc and has to free both.
    EXPECT_DEATH(simp_dc_filter(f, dc, 6), "simplify/dc_filter.*\nWrong filter type");
    node_free(dc);
    node_free(f);
}

TEST(SimplifyRecord, CodesAndAcceptance) {
    Small s;
    EXPECT_EQ(record_of(s.x), "7,4,7");
    // The codes asked for are stored on the node: 6 for the method, 0 for acceptance and 5 for the
    // don't-care type. A duplicate carries them along, and invalidating the node puts them back to
    // 7,4,7.
    simplify_node(s.y, SIM_METHOD_SNOCOMP, SIM_DCTYPE_SUB_FANIN, SIM_ACCEPT_FCT_LITS,
                  SIM_FILTER_EXACT, nullptr);
    EXPECT_EQ(record_of(s.y), "6,0,5");
    node_t* copy = node_dup(s.y);
    EXPECT_EQ(record_of(copy), "6,0,5");
    node_free(copy);
    node_invalid(s.y);
    EXPECT_EQ(record_of(s.y), "7,4,7");

    struct Case {
        const char* what;
        // The third position is s.z, taken as a free variable; its being a + b in the network
        // plays no part in these comparisons.
        std::vector<std::string> old_cubes, new_cubes; // over a b c
        int accept;
        bool replaced;
    } cases[] = {
        {"cubes refuses equal counts", {"11-", "1-1"}, {"1--", "-1-"}, SIM_ACCEPT_CUBES, false},
        {"always takes a larger one", {"1--"}, {"11-", "10-"}, SIM_ACCEPT_ALWAYS, true},
        {"fct_lits refuses equal counts", {"11-"}, {"1-1"}, SIM_ACCEPT_FCT_LITS, false},
        {"fct_lits takes fewer literals", {"11-", "10-"}, {"1--"}, SIM_ACCEPT_FCT_LITS, true},
        {"sop_lits refuses more", {"1--"}, {"11-", "10-"}, SIM_ACCEPT_SOP_LITS, false},
    };
    for (Case& c : cases) {
        node_t* node = node_of("n", {s.a, s.b, s.z}, c.old_cubes);
        node_t* candidate = node_of(nullptr, {s.a, s.b, s.z}, c.new_cubes);
        // simp_accept takes the candidate over in either outcome, so only node and kept are freed
        // below.
        simp_accept(node, candidate, c.accept);
        node_t* kept = node_of(nullptr, {s.a, s.b, s.z}, c.replaced ? c.new_cubes : c.old_cubes);
        EXPECT_EQ(truth_table(node, {s.a, s.b, s.z}), truth_table(kept, {s.a, s.b, s.z})) << c.what;
        // The truth table alone cannot tell "11-", "10-" from "1--", which are the same function;
        // the cube counts, 2 against 1, show which cover the node holds.
        EXPECT_EQ(node_num_cube(node), node_num_cube(kept)) << c.what;
        node_free(kept);
        node_free(node);
    }
}

TEST(SimplifyRecord, FaninsAfterAcceptanceAndRefusal) {
    /* n = a b c reads p = a b after the support don't cares give p c */
    register_simp_daemons();
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    // As p equals a b, the don't cares of p allow a b c to be written as p c, which takes n from 3
    // literals to 2.
    node_t* p = add_internal(network, "p", {a, b}, {"11"});
    node_t* n = add_internal(network, "n", {a, b, c}, {"111"});
    add_output(network, p, "o1");
    add_output(network, n, "o2");
    std::string before = outputs_of(network);

    simplify_node(n, SIM_METHOD_ESPRESSO, SIM_DCTYPE_SUB_FANIN, SIM_ACCEPT_FCT_LITS,
                  SIM_FILTER_EXACT, nullptr);
    EXPECT_TRUE(reads(n, p));
    EXPECT_EQ(node_num_literal(n), 2);

    /* p = a b cannot shrink: refused, it keeps a and b */
    simplify_node(p, SIM_METHOD_ESPRESSO, SIM_DCTYPE_SUB_FANIN, SIM_ACCEPT_FCT_LITS,
                  SIM_FILTER_EXACT, nullptr);
    // The two fanins are checked to see that a refusal leaves no candidate behind in the node. The
    // record still gets the codes of the attempt, 1,0,5, even though the function was not
    // replaced.
    ASSERT_EQ(node_num_fanin(p), 2);
    EXPECT_TRUE(reads(p, a) && reads(p, b));
    EXPECT_EQ(record_of(p), "1,0,5");
    EXPECT_EQ(outputs_of(network), before);
    network_free(network);
}

} // namespace

// Minimisation without complement past the bound on its reduced off-sets
// keeps the input cover (free of contained cubes); within the bound it
// minimises. Both compute the node's function.
TEST(SimplifyNocomp, PastTheReducedOffsetBoundTheNodeKeepsItsCover) {
    network_t* network = network_alloc();
    std::vector<node_t*> inputs;
    for (const char* name : {"a", "b", "c", "d", "e", "f"})
        inputs.push_back(add_input(network, name));
    node_t* node = add_internal(network, "g", inputs,
                                {"11----", "1-1---", "-11---", "0--11-", "0---11", "1-0-0-",
                                 "110--1", "--0011"});
    // Table and literal count are taken from the untouched node; node_simplify returns a separate
    // node, so both passes start from the same cover. The eight cubes have 2+2+2+3+3+3+4+4 = 23
    // literals, hence 19 once "110--1" is gone.
    std::string table = truth_table(node, inputs);
    int literals = node_num_literal(node);
    // The limit is a global shared with other tests in the process, so it is put back after the
    // loop. The checks inside are EXPECTs, which do not leave the test early and skip that.
    long saved = minimize_ros_row_limit;
    for (long limit : {1L, saved}) {
        SCOPED_TRACE(limit);
        minimize_ros_row_limit = limit;
        node_t* result = node_simplify(node, nullptr, SIM_NOCOMP);
        // Running the small limit first also shows that the flag is cleared by the next
        // minimisation: it reads 1, then 0.
        EXPECT_EQ(minimize_gave_up(), limit == 1 ? 1 : 0);
        EXPECT_EQ(truth_table(result, inputs), table);
        if (limit == 1)
            EXPECT_EQ(node_num_literal(result), literals - 4); // "110--1" lies in "11----"
        else
            EXPECT_LT(node_num_literal(result), literals - 4);
        node_free(result);
    }
    minimize_ros_row_limit = saved;
    network_free(network);
}
