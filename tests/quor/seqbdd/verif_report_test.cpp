// The option records' defaults and the two reports: processor time and the
// failing minterm.
#include "seqbdd_test_support.h"

#include "util/util.h"

namespace {

// The initializer runs start_once while static objects are set up, before the test bodies. Nothing
// here reads the value.
const bool started = ntbdd_test::start_once();

TEST(VerifOptions, Defaults) {
    verif_options_t options;
    verif_options_init(&options);
    EXPECT_EQ(options.timeout, 0);
    EXPECT_EQ(options.keep_network, 1);
    EXPECT_EQ(options.n_iter, 1);
    EXPECT_EQ(options.reverse_status, 0);
    EXPECT_EQ(options.method, PRODUCT_METHOD);
    EXPECT_EQ(options.verbose, 0);
    EXPECT_EQ(options.sim_file, nullptr);
    EXPECT_EQ(options.ordering_depth, 2);
    EXPECT_EQ(options.use_manual_order, 0);
    EXPECT_EQ(options.order_file, nullptr);
    EXPECT_EQ(options.order_network, nullptr);
    EXPECT_EQ(options.total_time, 0);
    // last_time is only bounded from above: the clock may move on between the init call and this
    // line, so an equality check would fail now and then.
    EXPECT_LE(options.last_time, util_cpu_time());

    prl_options_t prl;
    prl_options_init(&prl);
    EXPECT_EQ(prl.verbose, 0);
    EXPECT_EQ(prl.ordering_depth, 1);
    EXPECT_EQ(prl.timeout, 0);
    EXPECT_EQ(prl.total_time, 0);
    EXPECT_STREQ(prl.method_name, "product");
    EXPECT_EQ(prl.method, PRODUCT_METHOD);
    EXPECT_EQ(prl.bdd_order, nullptr);
    EXPECT_EQ(prl.reverse_status, 0);
    EXPECT_EQ(prl.local_retime, 1);
    EXPECT_EQ(prl.max_fanin, 1073741824);
    EXPECT_EQ(prl.max_depth, 1073741824);
    EXPECT_EQ(prl.remove_boot, 1);

    // The empty braces zero the record without an init function, so the sum checks three fields in
    // one line.
    prl_dep_options_t dep = {};
    EXPECT_EQ(dep.insert_one_p + dep.verbose + dep.insert_one, 0);
    EXPECT_EQ(CONSISTENCY_METHOD, 0);
    EXPECT_EQ(BULL_METHOD, 1);
}

TEST(VerifReports, ElapsedTime) {
    for (const char* message : {"extract network info", (const char*)nullptr}) {
        verif_options_t options;
        verif_options_init(&options);
        // Moving last_time back by 1500 makes the report see at least that much elapsed time
        // without any waiting. With total_time at 2000, the line reads about elapsed(1.5),
        // total(3.5).
        options.last_time -= 1500;
        options.total_time = 2000;
        int before = options.last_time;
        auto texts = quor_test::quor_streams_of([&] { report_elapsed_time(&options, message); });
        // The report moves last_time up to the moment it measured, so the difference is exactly
        // the time it printed. The expected text is built from it and does not depend on how fast
        // the test ran.
        int elapsed = options.last_time - before;
        EXPECT_GE(elapsed, 1500);
        EXPECT_EQ(options.total_time, 2000 + elapsed);
        char expected[200];
        snprintf(expected, sizeof expected, "*** [elapsed(%2.1f),total(%2.1f)] ***\n",
                 elapsed * 0.001, options.total_time * 0.001);
        std::string text = expected;
        // A null message leaves just the line with the times.
        if (message)
            text += std::string(message) + "...\n";
        EXPECT_EQ(texts.first, text);
    }
}

TEST(VerifReports, FailingMinterm) {
    network_t* network = network_alloc();
    node_t* a = network_test::add_input(network, "a");
    node_t* b = network_test::add_input(network, "b");
    // a gets variable 1 and b variable 0, which is why the report lists b before a.
    st_table_t* var_table = ntbdd_test::leaves_of({a, b}, {1, 0});
    bdd_manager_t* manager = bdd_start(2);
    bdd_t* b_var = bdd_get_variable(manager, 0);
    bdd_t* a_var = bdd_get_variable(manager, 1);
    bdd_t* one = bdd_one(manager);
    bdd_t* both = bdd_and(a_var, b_var, 1, 1);
    // The failing minterm lies in states but outside output. In the first row b holds and a b does
    // not, so b=1, a=0 prints as "10". In the last row only a=0 is needed, and b prints as '-'.
    struct Case {
        const char* what;
        bdd_t* states;
        bdd_t* output;
        const char* values;
    } cases[] = {
        {"b without a", b_var, both, "10"},
        {"a without b", a_var, b_var, "01"},
        {"anything but a", one, a_var, "-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto texts = quor_test::quor_streams_of(
            [&] { report_inconsistency(c.states, c.output, var_table); });
        EXPECT_EQ(texts.first, std::string("\nWARNING: verification failed\nfailing minterm ->\n"
                                           "b a \n") +
                                   c.values + "\n");
    }
    // The handles are released while their manager still exists.
    for (bdd_t* f : {b_var, a_var, one, both})
        bdd_free(f);
    bdd_end(manager);
    st_free_table(var_table);
    network_free(network);
}

} // namespace
