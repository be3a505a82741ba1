// The services every netlist reader shares: messages with the file and line,
// nodes found by name, temporary and file-derived names, and the completion
// of a model's inputs and outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io_test_support.h"
#include "util/util.h"

namespace {

using io_test::CaughtStreams;
using io_test::read_blif_text;

// Sets the global file name and line, empties the error text and raises one error, so the returned
// string holds that message alone. The name and line stay set afterwards, which is why the test
// clears the name at its end.
std::string message_of(const char* file, int line, const char* format, const char* argument) {
    read_register_filename(file);
    read_lineno = line;
    error_init();
    read_error(format, argument);
    return error_string();
}

TEST(ReadError, PrefixAndWholeMessages) {
    // This name goes into both the prefix and the argument, giving a message of over 6000
    // characters that must come back uncut.
    const std::string long_name(3000, 'm');
    EXPECT_EQ(message_of(nullptr, 0, "model %s already defined", "m"), "model m already defined\n");
    EXPECT_EQ(message_of("dir/x.blif", 7, "model %s already defined", "m"),
              "\"dir/x.blif\", line 7: model m already defined\n");
    // An argument holding conversion signs must come out as plain text; formatting the finished
    // message a second time would act on its "%s%n".
    EXPECT_EQ(message_of("x.blif", 2, "input '%s' is multiply defined", "%s%n"),
              "\"x.blif\", line 2: input '%s%n' is multiply defined\n");
    EXPECT_EQ(message_of(long_name.c_str(), 3, "model %s already defined", long_name.c_str()),
              "\"" + long_name + "\", line 3: model " + long_name + " already defined\n");

    /* the registered name registered again */
    read_register_filename("again.blif");
    // The argument is the reader's own global pointer, so the old string must stay readable until
    // the new name has been taken from it.
    read_register_filename(read_filename);
    EXPECT_EQ(message_of(read_filename, 4, "%s", "text"), "\"again.blif\", line 4: text\n");
    read_register_filename(nullptr);
}

// Gives each test a network of its own, freed before the base class tears down.
class ReadServices : public CaughtStreams {
  protected:
    network_t* network = network_alloc();
    void TearDown() override {
        network_free(network);
        CaughtStreams::TearDown();
    }
    // Looks the name up or creates it, then turns the node into a primary input, since a newly
    // created node is internal.
    node_t* input(const char* name) {
        node_t* node = read_find_or_create_node(network, name);
        network_change_node_type(network, node, NODE_PI);
        return node;
    }
};

TEST_F(ReadServices, NodesFoundOrCreated) {
    node_t* a = input("a");
    // The output node now bears the same name as its driver, so a lookup of "a" has two
    // candidates.
    node_t* output = network_add_primary_output(network, a);
    EXPECT_STREQ(output->name, "a");

    /* an output's name gives its driver; a new name a new node */
    EXPECT_EQ(read_find_or_create_node(network, "a"), a);
    node_t* x = read_find_or_create_node(network, "x");
    EXPECT_EQ(network_find_node(network, "x"), x);
    EXPECT_EQ(x->type, NODE_INTERNAL);
    EXPECT_EQ(read_find_or_create_node(network, "x"), x);
}

TEST_F(ReadServices, MadeUpAndFileNames) {
    node_t* made_up = node_alloc();
    network_add_node(network, made_up);
    int number;
    ASSERT_TRUE(node_is_madeup_name(made_up->name, &number));
    // The number is kept behind a blank: a made-up name with number 12 becomes " 12". A bracketed
    // name without a number, as below, stays as it is.
    read_change_madeup_name(network, made_up);
    EXPECT_EQ(std::string(made_up->name), " " + std::to_string(number));
    node_t* named = input("[x]");
    read_change_madeup_name(network, named);
    EXPECT_STREQ(named->name, "[x]");

    const char* files[][2] = {{"a/b/c.blif", "c.blif"}, {"c.blif", "c.blif"}, {"dir/", ""}};
    for (const auto& file : files) {
        read_filename_to_netname(network, file[0]);
        EXPECT_STREQ(network_name(network), file[1]) << file[0];
    }
}

// The node is both an input and a listed output, and the output keeps the name. Prefixing gives
// "IN-a", which is taken, so the prefix is added again to give "IN-IN-a".
TEST_F(ReadServices, InputNamedAsOutputIsRenamedToAFreeName) {
    node_t* a = input("a");
    input("IN-a");
    lsList_t* outputs = lsCreate();
    lsNewEnd(outputs, (lsGeneric)a, nullptr);
    read_hack_outputs(network, outputs);
    // Frees the list only; the node in it still belongs to the network.
    lsDestroy(outputs, nullptr);

    EXPECT_STREQ(a->name, "IN-IN-a");
    EXPECT_STREQ(network_get_po(network, 0)->name, "a");
    EXPECT_EQ(err(), "Warning: input and output named \"a\":  renaming input \"IN-IN-a\"\n");
    EXPECT_TRUE(network_check(network));
}

// The inputs, then the outputs, of a network by name.
std::string io_names(network_t* network) {
    std::string names;
    for (lsHandle_t* item = network->pi->first; item; item = item->next)
        names += std::string(((node_t*)item->data)->name) + " ";
    names += "/";
    for (lsHandle_t* item = network->po->first; item; item = item->next)
        names += std::string(" ") + ((node_t*)item->data)->name;
    return names;
}

// Each text is read whole and its inputs and outputs compared in order. In the last case x is read
// by the table of y, so just y and z become outputs.
TEST_F(ReadServices, CompletionOfInputsAndOutputs) {
    struct Case {
        const char* title;
        const char* text;
        const char* io;
        const char* errors;
    } cases[] = {
        {"undriven nodes of a model without inputs become inputs",
         ".outputs f\n.names a b f\n11 1\n", "a b / f", ""},
        {"an undriven node is zero, silently while no input is read",
         ".inputs a\n.outputs f\n.names x f\n1 1\n", "a / f", ""},
        {"an undriven node read beside an input is zero with a warning",
         ".model w\n.inputs a\n.outputs f\n.names a x f\n11 1\n", "a / f",
         "Warning: network `w', node \"x\" is not driven (zero assumed)\n"},
        {"without declared outputs every node nothing reads is one",
         ".inputs a b\n.names a b x\n11 1\n.names x y\n0 1\n.names a z\n1 1\n", "a b / y z", ""},
    };
    for (const Case& c : cases) {
        auto outcome = read_blif_text(c.text);
        EXPECT_EQ(outcome.status, 1) << c.title;
        // Stops here on a null network, which io_names would dereference.
        ASSERT_NE(outcome.network, nullptr) << c.title;
        EXPECT_EQ(io_names(outcome.network), c.io) << c.title;
        EXPECT_EQ(outcome.errors, c.errors) << c.title;
        network_free(outcome.network);
    }
}

} // namespace
