// Fatal stops of the node package, each in a child process: the report on
// standard error and the abort.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include "../exact_text.h"
#include "../network/network_test_support.h"
#include "network/network.h"
#include "node/node.h"

namespace {

using network_test::add_input;
using network_test::add_internal;

// One fatal stop: the call that causes it and the three parts of the expected report. The line
// belongs to the report text, so it is compared too, and a different number fails the test.
struct FatalCase {
    const char* what;
    // Run inside the child process, which is why the cases leave their networks and nodes unfreed.
    std::function<void()> run;
    const char* file;
    int line;
    const char* message;
};

std::string report(const FatalCase& c) {
    return "Fatal error: file " + std::string(c.file) + ", line " + std::to_string(c.line) + "\n" +
           c.message + "\n";
}

// A network with inputs a, b and one node f reading them.
network_t* small_network(node_t** f) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    *f = add_internal(network, "f", {a, b}, {"11"});
    return network;
}

// The body of the loop changes the node being walked. With two fanins, the loop has to go round
// again after the first change, and it must stop there instead of continuing over a replaced
// array.
void fanin_loop_with_replacement() {
    node_t* f;
    network_t* network = small_network(&f);
    node_t* c = add_input(network, "c");
    int i;
    node_t* fanin;
    foreach_fanin(f, i, fanin) {
        (void)fanin;
        /* the fanin array is replaced as the function operations do it */
        fanin_remove_fanout(f);
        // The old fanins lose f as fanout before the entry is overwritten, and the new ones gain
        // it afterwards. In the other order, the fanout entry of the old fanin could no longer be
        // found through f.
        f->fanin[0] = c;
        fanin_add_fanout(f);
        node_invalid(f);
        // Set by hand because the fanin array was written directly here.
        f->fanin_changed = 1;
    }
}

TEST(NodeDeath, FatalStopsReportTheirSourceAndLine) {
    const FatalCase cases[] = {
        {"fanout index past the end",
         [] {
             // Input a has f as its sole fanout, so 0 is the one valid index and 1 is the first
             // one past the end.
             node_t* f;
             network_t* network = small_network(&f);
             node_get_fanout(network_get_pi(network, 0), 1);
         },
         "node/fan", 129, "node_get_fanout: bad fanout index"},
        {"negative fanout index",
         [] {
             // The lower bound needs its own case: a check against the count alone would let -1
             // through.
             node_t* f;
             network_t* network = small_network(&f);
             node_get_fanout(network_get_pi(network, 0), -1);
         },
         "node/fan", 129, "node_get_fanout: bad fanout index"},
        {"fanout count outside a network", [] { node_num_fanout(node_alloc()); }, "node/fan", 174,
         "node_num_fanout: node is not in a network, fanout undefined"},
        {"fanout outside a network", [] { node_get_fanout(node_alloc(), 0); }, "node/fan", 174,
         "node_num_fanout: node is not in a network, fanout undefined"},
        {"fanout loop outside a network",
         [] {
             // The node was never added to a network, so it has no fanout list to walk; the empty
             // loop body is never reached.
             node_t* node = node_alloc();
             lsGen_t* gen;
             node_t* fanout;
             foreach_fanout(node, gen, fanout) {}
         },
         "node/fan", 80, "foreach_fanout: node is not in a network, fanout undefined"},
        {"fanin index past the end",
         [] {
             // The function has fanins a and b at indices 0 and 1, so 2 is the first bad index.
             node_t* f;
             small_network(&f);
             node_get_fanin(f, 2);
         },
         "node/fan", 112, "node_get_fanin: bad fanin index"},
        {"daemon kind 4",
         [] { node_register_daemon((node_daemon_kind_t)4, [](node_t*, node_t*) {}); },
         "node/nodeutil", 211, "node_register_daemon: bad daemon type"},
        {"fanins replaced inside a fanin loop", fanin_loop_with_replacement, "node/node", 703,
         "foreach_fanin: node changed during generation"},
        {"cube of a node without a function", [] { node_get_cube(node_alloc(), 0); }, "node/node",
         694, "node_get_cube: node does not have a function"},
        {"cube index past the cover",
         [] {
             // The cover is the single cube a b, so index 1 is already past it.
             node_t* f;
             small_network(&f);
             node_get_cube(f, 1);
         },
         "node/node", 697, "node_get_cube: cube index out of bounds"},
        {"empty literal",
         [] {
             node_t* f;
             small_network(&f);
             // A cube holds two bits per fanin, at 2 i for the complemented and 2 i + 1 for the
             // plain literal, and both when the fanin is unused. Clearing bits 2 and 3 leaves
             // fanin 1 with neither, a state that is not a literal.
             set_t cube = node_get_cube(f, 0);
             set_remove(cube, 2);
             set_remove(cube, 3);
             node_get_literal(cube, 1);
         },
         "node/node", 700, "node_get_literal: bad cube"},
        {"code 0", [] { node_error(0); }, "node/node", 694,
         "node_get_cube: node does not have a function"},
        {"code 1", [] { node_error(1); }, "node/node", 697,
         "node_get_cube: cube index out of bounds"},
        {"code 2", [] { node_error(2); }, "node/node", 700, "node_get_literal: bad cube"},
        {"code 4", [] { node_error(4); }, "node/node", 703,
         "foreach_fanin: node changed during generation"},
        {"code 5", [] { node_error(5); }, "node/node", 706,
         "foreach_fanout: node changed during generation"},
        {"code 3", [] { node_error(3); }, "node/node", 709, "error code unused"},
        {"code -1", [] { node_error(-1); }, "node/node", 709, "error code unused"},
    };
    // Each case runs in its own child process, so an abort ends that child and the loop goes on
    // with the next case.
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Three things must hold: the call does not return normally, the process dies of SIGABRT
        // rather than exiting with a code, and standard error matches the report.
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), quor_test::exact(report(c)));
    }
}

// A node without a cover, and a constant.
node_t* no_cover() { return node_alloc(); }

TEST(NodeDeath, FunctionOperationsStopOnNodesWithoutAFunction) {
    // For operations on two nodes, the node without a cover is passed in one position and a valid
    // constant in the other, so the stop comes from the missing cover and not from the partner.
    const FatalCase cases[] = {
        {"constant 2", [] { node_constant(2); }, "node/node", 234,
         "node_constant: phase must be 0 or 1"},
        {"and", [] { node_and(node_constant(1), no_cover()); }, "node/node", 26,
         "node_and: node does not have a function"},
        {"or", [] { node_or(no_cover(), node_constant(1)); }, "node/node", 86,
         "node_or: node does not have a function"},
        {"not", [] { node_not(no_cover()); }, "node/node", 139,
         "node_not: node does not have a function"},
        {"largest cube divisor", [] { node_largest_cube_divisor(no_cover()); }, "node/node", 251,
         "node_largest_cube_divisor: node does not have a function"},
        {"contains", [] { node_contains(node_constant(0), no_cover()); }, "node/node", 283,
         "node_contains: node does not have a function"},
        {"equal by name", [] { node_equal_by_name(no_cover(), node_constant(0)); }, "node/node",
         340, "node_equal_by_name: node does not have a function"},
        {"sort for printing", [] { node_sort_for_printing(no_cover()); }, "node/node", 393,
         "node_sort_for_printing: node does not have a function"},
        {"function of a cube-less cover with fanins",
         [] {
             node_t* f = network_test::node_of(nullptr, {node_alloc()});
             // The new family has room for one cube but holds none, and its width of 2 bits fits
             // the single fanin. A cover without cubes is constant 0, which in minimum base would
             // have no fanins.
             f->F = sf_new(1, 2);
             node_function(f);
         },
         "node/node", 462, "node_function: function is not minimum-base"},
        {"function of a cube missing a fanin",
         [] {
             // The single cube 1- does not depend on the second fanin, so that fanin should not be
             // there in minimum base.
             node_function(network_test::node_of(nullptr, {node_alloc(), node_alloc()}, {"1-"}));
         },
         "node/node", 462, "node_function: function is not minimum-base"},
        {"literal count", [] { node_num_literal(no_cover()); }, "node/node", 585,
         "node_num_literal: node does not have a function"},
        {"cube count", [] { node_num_cube(no_cover()); }, "node/node", 607,
         "node_num_cube: node does not have a function"},
        {"literal counts", [] { node_literal_count(no_cover()); }, "node/node", 624,
         "node_literal_count: node does not have a function"},
        {"complement", [] { node_complement(no_cover()); }, "node/node", 654,
         "node_complement: node does not have a function"},
        {"minimum base", [] { node_minimum_base(no_cover()); }, "node/nodemisc", 240,
         "node_minimum_base: node does not have a function"},
        {"replace", [] { node_replace(node_constant(0), no_cover()); }, "node/nodemisc", 348,
         "node_replace: node does not have a function"},
        {"re-expressing an empty variable",
         [] {
             node_t* a = node_alloc();
             node_t* f = network_test::node_of(nullptr, {a}, {"1"});
             // The cube has the plain literal of a, which is bit 1; bit 0 was clear already, so
             // removing this one bit empties the variable.
             set_remove(node_get_cube(f, 0), 1);
             // With the count 1, &f serves as an array of one node. The expected message ends in
             // its own newline, so the report has an empty line at the end.
             node_sf_adjust(f, &f, 1);
         },
         "node/nodemisc", 209, "do_sf_permute: improper set encountered\n"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), quor_test::exact(report(c)));
    }
}

// A network with inputs a, b, an internal node n = a b and a node m
// reading n; the cover of m holds an empty variable at n's pin when asked.
network_t* fanout_network(node_t** n, node_t** m, bool empty_pin) {
    // Node n sits at index 1 of m's fanins, so its literal occupies bits 2 and 3 of m's cube.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    *n = add_internal(network, "n", {a, b}, {"11"});
    *m = add_internal(network, "m", {a, *n}, {"11"});
    // Both bits are cleared after the network is complete, so n and its link to m are in order and
    // the bad literal is met only when m's cover is read.
    if (empty_pin) {
        set_remove(node_get_cube(*m, 0), 2);
        set_remove(node_get_cube(*m, 0), 3);
    }
    return network;
}

// A node over a and b whose first cube has an empty variable b.
node_t* bad_cube_node(node_t* a, node_t* b) {
    // The cover is a b + a. After the clearing, the first cube has no bit left for b while the
    // second still has both, so code that goes through the cubes meets the bad one first.
    node_t* f = network_test::node_of(nullptr, {a, b}, {"11", "1-"});
    set_remove(node_get_cube(f, 0), 2);
    set_remove(node_get_cube(f, 0), 3);
    return f;
}

TEST(NodeDeath, AlgebraAndMinimisationStops) {
    // The nodes handed in are valid except for one defect each, so that a case reaches the check
    // it names and does not stop earlier.
    const FatalCase cases[] = {
        {"division without a function", [] { node_div(node_constant(1), no_cover(), nullptr); },
         "node/divide", 364, "node_div: node does not have a function"},
        {"cofactor by an OR",
         [] {
             node_t* a = node_alloc();
             node_t* b = node_alloc();
             node_t* f = network_test::node_of(nullptr, {a, b}, {"11"});
             // The second argument is b's OR with a, two cubes, whereas a cofactor is taken by one
             // cube. A constant 0, with no cube, is refused in the next case with a message of its
             // own.
             node_cofactor(f, network_test::node_of(nullptr, {a, b}, {"1-", "-1"}));
         },
         "node/cofct", 174, "node_cofactor: defined for a single cube only"},
        {"cofactor by constant 0", [] { node_cofactor(node_constant(1), node_constant(0)); },
         "node/cofct", 127, "node_cofactor: not defined for the 0 function"},
        {"cofactor of an empty variable",
         [] {
             node_t* a = node_alloc();
             node_t* b = node_alloc();
             // The cofactor is taken by b, the very variable that is empty in the first cube, so
             // its literal has to be looked at.
             node_cofactor(bad_cube_node(a, b), network_test::node_of(nullptr, {b}, {"1"}));
         },
         "node/cofct", 103, "node_cofactor: bad cube"},
        {"cofactor of a node without a function",
         [] {
             node_t* a = node_alloc();
             // The cube is valid and the first argument is the one without a cover.
             node_cofactor(no_cover(), network_test::node_of(nullptr, {a}, {"1"}));
         },
         "node/cofct", 84, "node_cofactor: node does not have a function"},
        {"algebraic cofactor of an empty variable",
         [] {
             node_t* a = node_alloc();
             node_t* b = node_alloc();
             node_t *pos, *neg, *rest;
             // The three result pointers are left unset, which does no harm because the call is
             // expected not to return.
             node_algebraic_cofactor(bad_cube_node(a, b), b, &pos, &neg, &rest);
         },
         "node/cofct", 48, "node_algebraic_cofactor: bad cube"},
        {"input phase in an output",
         [] {
             node_t* f;
             network_t* network = small_network(&f);
             // The new output node reads f, so f is a real fanin of it; what the output lacks is a
             // cover in which to look for the phase.
             node_input_phase(network_add_primary_output(network, f), f);
         },
         "node/iphase", 22, "node_input_phase: primary output node does not have a function"},
        {"input phase of an empty variable",
         [] {
             node_t* a = node_alloc();
             node_t* b = node_alloc();
             node_input_phase(bad_cube_node(a, b), b);
         },
         "node/iphase", 42, "node_input_phase: bad cube"},
        {"substitution without a function", [] { node_substitute(no_cover(), no_cover(), 0); },
         "node/substitute", 34, "node_substitute: node does not have a function"},
        {"inversion without a function", [] { node_invert(no_cover()); }, "node/invert", 30,
         "node_invert: node does not have a function"},
        {"inversion with an empty variable at a fanout",
         [] {
             node_t *n, *m;
             fanout_network(&n, &m, true);
             // The defect lies in m, not in n: inverting n has to flip its literal in each reader,
             // and an empty variable has no phase to flip.
             node_invert(n);
         },
         "node/invert", 63, "node_invert: bad cube literal"},
        {"inversion with a fanout of no known type",
         [] {
             node_t *n, *m;
             fanout_network(&n, &m, false);
             // Changed after the network is built, so that m is still on n's fanout list. The
             // inversion handles a reader according to its type, and this one is neither an
             // internal node nor a primary output.
             m->type = NODE_UNASSIGNED;
             node_invert(n);
         },
         "node/invert", 74, "node_invert: bad node type"},
        {"simplify without a function", [] { node_simplify(no_cover(), nullptr, 0); }, "node/node",
         501, "node_simplify: node does not have a function"},
        {"simplify by method 8",
         [] {
             node_t* f;
             small_network(&f);
             // The function itself is valid, so the stop can come only from the method number.
             // This message also carries its own newline.
             node_simplify(f, nullptr, 8);
         },
         "node/node", 552, "node_simplify: bad mode\n"},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.run(), testing::KilledBySignal(SIGABRT), quor_test::exact(report(c)));
    }
}

} // namespace
