// The structural matcher: symmetric roots reported once, the fanout rules
// of the three modes, stopping from the callback, no subject node bound
// twice, every binding undone, and the trace.
#include <gtest/gtest.h>

#include <set>

#include "error/error.h"
#include "map_test_support.h"

namespace {

using namespace map_test;

// What the callback saw: one line per match, "pattern=subject" pairs in
// pattern-node order; the callback's answer comes from `stop_after`.
std::vector<std::string> matches;
// Zero means never stop; a value n makes record_match answer 0 at the nth match. It is a global,
// so a test that sets it must put it back to 0.
std::size_t stop_after = 0;
// Once set it stays set, so one bad match among several is enough to fail a case that clears it
// beforehand.
bool subject_bound_twice = false;

// The bindings exist only while the callback runs, so the names are copied into a string here
// rather than read after the enumeration.
int record_match(prim_t* prim) {
    std::string line;
    std::set<node_t*> subjects;
    for (prim_node_t* node = prim->nodes; node; node = node->next) {
        line += (line.empty() ? "" : " ") + std::string(node->name) + "=" +
                (node->binding ? node->binding->name : "?");
        // insert reports false for a node already in the set. Two unbound pattern nodes would also
        // be caught, because both would insert null.
        if (!subjects.insert(node->binding).second)
            subject_bound_twice = true;
        // Bindings are kept on both sides: the record of the bound subject node must point back to
        // this very pattern node.
        if (node->binding && map_record_of(node->binding)->prim_node != node)
            subject_bound_twice = true;
    }
    matches.push_back(line);
    // The size already counts the line just added. With stop_after 1 the first match gives 1 < 1,
    // which is false, so the answer is 0 and the search ends.
    return stop_after == 0 || matches.size() < stop_after;
}

// Owns a form network and the pattern made from it. The destructor body frees the pattern first,
// and the form goes afterwards as a member. The unique pointer also prevents copies, which would
// free prim twice.
struct pattern {
    network_ptr form;
    prim_t* prim = nullptr;
    explicit pattern(network_t* network) : form(owned(network)) {
        error_init();
        // gtest's ASSERT macros cannot be used in a constructor, so a failed conversion is only
        // recorded and the object is still built.
        EXPECT_EQ(map_network_to_prim(form.get(), &prim), 1);
    }
    ~pattern() {
        if (prim)
            prim_free(prim);
    }
};

// A subject network from a node table: names with fanin names (inputs have
// none); every node gets a mapping record.
struct subject {
    network_ptr network = owned(network_alloc());
    // Fanins are looked up by name among the nodes made so far, so a row must come after the rows
    // it names.
    subject(const std::vector<std::pair<const char*, std::vector<const char*>>>& table) {
        for (const auto& [name, fanin_names] : table) {
            std::vector<node_t*> fanins;
            for (const char* fanin : fanin_names)
                fanins.push_back(network_find_node(network.get(), fanin));
            // A row without fanins becomes an input. Otherwise the single cube is all '0', which
            // makes one fanin an inverter and two fanins a NOR, the same functions the forms use.
            if (fanins.empty())
                add_input(network.get(), name);
            else
                add_internal(network.get(), name, fanins, {std::string(fanins.size(), '0')});
        }
        // This runs after the last node is added, because still_bound() reads the mapping record
        // of every node in the network.
        map_setup_network(network.get());
    }
    node_t* operator[](const char* name) { return network_find_node(network.get(), name); }
    // Names of nodes whose records still hold a pattern node.
    std::string still_bound() {
        // All nodes are visited, not just those of a reported match, so bindings left by abandoned
        // attempts are found too.
        std::string names;
        for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
            node_t* node = (node_t*)item->data;
            if (map_record_of(node)->prim_node)
                names += std::string(node->name) + " ";
        }
        return names;
    }
};

// The pattern side of the same check. A pattern is used by several cases, so a binding left behind
// would reach the next one.
std::string pattern_still_bound(prim_t* prim) {
    std::string names;
    for (prim_node_t* node = prim->nodes; node; node = node->next)
        if (node->binding)
            names += std::string(node->name) + " ";
    return names;
}

// The form R = !(X + c), X = !Y, Y = !(a + b), output O.
network_t* deep_form() {
    network_t* network = named_form("deep_form", COMBINATIONAL);
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* c = add_input(network, "c");
    node_t* y = add_internal(network, "Y", {a, b}, {"00"});
    node_t* x = add_internal(network, "X", {y}, {"0"});
    // The two fanins of R differ in shape, an inverter chain and a plain input, so the root is not
    // symmetric and only one assignment fits.
    add_output(network, add_internal(network, "R", {x, c}, {"00"}), "O");
    return network;
}

TEST(MapMatch, Enumerations) {
    start_map();
    pattern nor_inv(nor_of_inverters_form("match_nor_inv"));
    pattern one_sided(nor_of_inverters_form("match_nor_inv1", true));
    pattern deep(deep_form());
    using table = std::vector<std::pair<const char*, std::vector<const char*>>>;
    const table two_inverters = {
        {"x", {}}, {"y", {}}, {"ix", {"x"}}, {"iy", {"y"}}, {"s", {"ix", "iy"}}};
    // The extra node t gives ix a fanout of 2. A limit of 2 therefore admits the match and a limit
    // of 1 rejects it.
    const table shared_inverter = {{"x", {}},     {"y", {}},           {"ix", {"x"}},
                                   {"iy", {"y"}}, {"s", {"ix", "iy"}}, {"t", {"ix"}}};
    // Both inverters read x, so inputs a and b would have to share one subject node. The case uses
    // a limit of 2, which x's fanout meets, so the double binding is what rules it out.
    const table shared_input = {{"x", {}}, {"ix1", {"x"}}, {"ix2", {"x"}}, {"s", {"ix1", "ix2"}}};
    const table deep_subject = {{"u", {}},          {"v", {}},      {"p", {}},
                                {"y1", {"u", "v"}}, {"x1", {"y1"}}, {"s", {"x1", "p"}}};
    const table deep_y_shared = {{"u", {}},          {"v", {}},      {"p", {}},
                                 {"y1", {"u", "v"}}, {"x1", {"y1"}}, {"s", {"x1", "p"}},
                                 {"t", {"y1"}}};
    // Here x1 has fanout 2 and the walk goes on from it to the internal node Y. The case combines
    // both mode flags with a limit of 2^30 and still expects no match, so the limit does not
    // override the other rule.
    const table deep_x_shared = {{"u", {}},          {"v", {}},      {"p", {}},
                                 {"y1", {"u", "v"}}, {"x1", {"y1"}}, {"s", {"x1", "p"}},
                                 {"t", {"x1"}}};
    // The form and table are held by reference and must outlive the array. The order of found
    // matters, because the lists are compared element by element.
    struct Case {
        const char* what;
        pattern& form;
        const table& nodes;
        int mode;
        int limit;
        std::vector<std::string> found;
    } cases[] = {
        {"symmetric root: one match",
         nor_inv,
         two_inverters,
         0,
         1073741824,
         {"O=s i2=iy i1=ix b=y a=x"}},
        {"no symmetry: both ways",
         one_sided,
         two_inverters,
         0,
         1073741824,
         {"O=s i1=ix b=iy a=x", "O=s i1=iy b=ix a=y"}},
        {"mode 0: internal node of fanout 2", nor_inv, shared_inverter, 0, 1073741824, {}},
        {"mode 2 within the limit",
         nor_inv,
         shared_inverter,
         MATCH_FANOUT_LIMIT,
         2,
         {"O=s i2=iy i1=ix b=y a=x"}},
        {"mode 2 beyond the limit", nor_inv, shared_inverter, MATCH_FANOUT_LIMIT, 1, {}},
        {"one subject node for two inputs", nor_inv, shared_input, MATCH_FANOUT_LIMIT, 2, {}},
        {"deep pattern", deep, deep_subject, 0, 1073741824, {"O=s X=x1 Y=y1 c=p b=v a=u"}},
        {"mode 0: shared node before inputs", deep, deep_y_shared, 0, 1073741824, {}},
        {"mode 8: no rule when the next step is an input",
         deep,
         deep_y_shared,
         MATCH_FANOUT_NEXT_INT,
         1073741824,
         {"O=s X=x1 Y=y1 c=p b=v a=u"}},
        {"mode 8: rule when the next step is internal",
         deep,
         deep_x_shared,
         MATCH_FANOUT_NEXT_INT | MATCH_FANOUT_LIMIT,
         1073741824,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The subject is rebuilt for each case, while the patterns are shared between cases.
        subject s(c.nodes);
        matches.clear();
        stop_after = 0;
        subject_bound_twice = false;
        gen_all_matches(s["s"], c.form.prim, record_match, 0, c.mode, c.limit);
        EXPECT_EQ(matches, c.found);
        EXPECT_FALSE(subject_bound_twice);
        EXPECT_EQ(s.still_bound(), "");
        EXPECT_EQ(pattern_still_bound(c.form.prim), "");
    }
}

// Asks for the root during the callback, while it is bound, and answers 1 so that the enumeration
// goes on to the next match.
int root_seen_by_callback(prim_t* prim) {
    matches.push_back(map_prim_get_root(prim)->name);
    return 1;
}

// Uses the one-sided pattern because it has two matches on this subject, so stopping after the
// first can be told from running to the end.
TEST(MapMatch, RootAndStop) {
    start_map();
    pattern one_sided(nor_of_inverters_form("match_nor_inv1", true));
    subject s({{"x", {}}, {"y", {}}, {"ix", {"x"}}, {"iy", {"y"}}, {"s", {"ix", "iy"}}});

    /* the callback sees the root bound */
    matches.clear();
    gen_all_matches(s["s"], one_sided.prim, root_seen_by_callback, 0, 0, 1073741824);
    EXPECT_EQ(matches, std::vector<std::string>({"s", "s"}));

    /* a callback answering 0 stops the enumeration at once */
    matches.clear();
    stop_after = 1;
    // A result of 0 means the callback stopped the search; running to the end gives a nonzero
    // result, as the last check here shows.
    EXPECT_EQ(gen_all_matches(s["s"], one_sided.prim, record_match, 0, 0, 1073741824), 0);
    EXPECT_EQ(matches.size(), 1u);
    // Stopping early must still undo the bindings on both sides.
    EXPECT_EQ(s.still_bound(), "");
    EXPECT_EQ(pattern_still_bound(one_sided.prim), "");
    stop_after = 0;

    /* a root whose fanin count differs cannot be bound */
    matches.clear();
    // ix has one fanin and the pattern root two, so nothing matches. The result is still nonzero,
    // because finding no match is not a stop.
    EXPECT_NE(gen_all_matches(s["ix"], one_sided.prim, record_match, 0, 0, 1073741824), 0);
    EXPECT_TRUE(matches.empty());
}

TEST(MapMatch, Trace) {
    start_map();
    pattern nor_inv(nor_of_inverters_form("match_nor_inv"));
    subject s({{"x", {}}, {"y", {}}, {"ix", {"x"}}, {"iy", {"y"}}, {"s", {"ix", "iy"}}});
    matches.clear();
    std::string trace =
        quorout_of([&] { gen_all_matches(s["s"], nor_inv.prim, record_match, 1, 0, 1073741824); });
    // Binding follows the pattern's walk (O, i1, a, i2, b) and unbinding runs exactly backwards.
    // The swapped attempt, iy to i1, does not appear because the root is symmetric.
    EXPECT_EQ(trace, "entering gen_all_matches() ...\n"
                     "binding s to O\n"
                     "binding ix to i1\n"
                     "binding x to a\n"
                     "binding iy to i2\n"
                     "binding y to b\n"
                     "unbinding y from b\n"
                     "unbinding iy from i2\n"
                     "unbinding x from a\n"
                     "unbinding ix from i1\n"
                     "unbinding s from O\n");
}

} // namespace
