// Next-state logic from signal transition graphs: the per-graph record of
// the hazard-removal commands and its daemons, the inputs and outputs that
// astg_to_f makes, and the asynchronous latches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <pthread.h>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "../espresso/cube_helpers.h"
#include "astg/astg.h"
#include "astg_test_support.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "io/io.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "util/util.h"

namespace {

const bool started = quor_test::start_environment_once();

const char* const handshake_text = ".inputs r\n.outputs a\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\n"
                                   ".marking {<a-,r+>}\n.end\n";

array_t* hazards_of(bwd_record_t* record, const char* name) {
    char* value = nullptr;
    return st_lookup(record->hazards, name, &value) ? (array_t*)value : nullptr;
}

TEST(BwdRecord, DaemonsMakeCopyRenewAndRelease) {
    astg_graph_t* graph = astg_test::graph_from_text(handshake_text);
    ASSERT_NE(graph, nullptr);
    bwd_record_t* record = bwd_record(graph);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->change_count, 0);
    EXPECT_EQ(array_length(record->signal_names), 0);

    /* a hazard with cubes, a delay and a name */
    define_cube_size(2);
    set_t cube = set_clear(set_new(4), 4);
    set_insert(cube, 1);
    bwd_hazard_t hazard{util_strsav("r"), util_strsav("a_"), '+',     '-',    0,
                        set_save(cube),   set_save(cube),    nullptr, nullptr};
    array_t* hazards = array_make(bwd_hazard_t, 0);
    array_store_last(bwd_hazard_t, hazards, hazard);
    st_insert(record->hazards, util_strsav("a"), (char*)hazards);
    double* delay = ALLOC(double, 1);
    *delay = 2.5;
    st_insert(record->delays, util_strsav("a"), (char*)delay);
    array_store_last(char*, record->signal_names, util_strsav("r"));
    set_free(cube);

    /* the copy holds copies, and its own change count */
    astg_graph_t* copy = astg_duplicate(graph, "copy");
    bwd_record_t* copied = bwd_record(copy);
    ASSERT_NE(copied, record);
    EXPECT_EQ(copied->change_count, copy->change_count);
    array_t* copied_hazards = hazards_of(copied, "a");
    ASSERT_NE(copied_hazards, nullptr);
    ASSERT_NE(copied_hazards, hazards);
    ASSERT_EQ(array_length(copied_hazards), 1);
    bwd_hazard_t h = array_item(bwd_hazard_t, copied_hazards, 0);
    EXPECT_STREQ(h.signal1, "r");
    EXPECT_STREQ(h.signal2, "a_");
    EXPECT_EQ(h.sense1, '+');
    EXPECT_EQ(h.sense2, '-');
    ASSERT_NE(h.on_cube1, nullptr);
    EXPECT_NE(h.on_cube1, hazard.on_cube1);
    EXPECT_TRUE(setp_equal(h.on_cube1, hazard.on_cube1));
    EXPECT_EQ(h.on_cube2, nullptr);
    char* copied_delay = nullptr;
    ASSERT_TRUE(st_lookup(copied->delays, "a", &copied_delay));
    EXPECT_EQ(*(double*)copied_delay, 2.5);
    ASSERT_EQ(array_length(copied->signal_names), 1);
    EXPECT_STREQ(array_item(char*, copied->signal_names, 0), "r");

    /* a changed graph forgets everything */
    astg_do_daemons(graph, nullptr, ASTG_DAEMON_INVALID);
    record = bwd_record(graph);
    EXPECT_EQ(record->change_count, 0);
    EXPECT_EQ(hazards_of(record, "a"), nullptr);
    EXPECT_EQ(array_length(record->signal_names), 0);

    /* release: the leak checker sees the rest */
    astg_delete(copy);
    astg_delete(graph);
}

std::string node_names(lsList_t* nodes) {
    std::string names;
    for (lsHandle_t* item = nodes->first; item; item = item->next)
        names += std::string(names.empty() ? "" : " ") + node_long_name((node_t*)item->data);
    return names;
}

TEST(BwdAstgToF, InputsNamesAndRecordOfTheSignals) {
    /* a (input), b (output) and the dummy c, in this order */
    astg_graph_t* graph = astg_test::graph_from_text(
        ".inputs a\n.outputs b\n.dummy c\n.graph\na+ b+\nb+ c\nc a-\na- b-\nb- a+\n"
        ".marking {<b-,a+>}\n.end\n");
    ASSERT_NE(graph, nullptr);
    network_t* network = network_alloc();
    astg_set_current(&network, graph, 0);
    ASSERT_EQ(com_execute(&network, "astg_to_f -l"), 0);
    EXPECT_EQ(node_names(network->pi), "a b_");
    EXPECT_EQ(node_names(network->po), "b_next");
    bwd_record_t* record = bwd_record(graph);
    ASSERT_EQ(array_length(record->signal_names), 2);
    EXPECT_STREQ(array_item(char*, record->signal_names, 0), "a");
    EXPECT_STREQ(array_item(char*, record->signal_names, 1), "b");
    EXPECT_EQ(record->change_count, graph->change_count);
    EXPECT_NE(hazards_of(record, "b"), nullptr); // the entry exists, even when empty
    network_free(network);
}

// The covers that -v 2 prints (on-set and off-set before and after the
// minimum covers), without the covering solver's statistics.
std::string printed_covers(const std::string& out) {
    std::string covers;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        std::string line = out.substr(at, end - at);
        at = end == std::string::npos ? out.size() : end + 1;
        bool cube_line = !line.empty() && line.find_first_not_of("01-") == std::string::npos;
        if (cube_line || line.find("set cover") != std::string::npos)
            covers += line + "\n";
    }
    return covers;
}

TEST(BwdAstgToF, CubesFromTheReachableMarkings) {
    /* signals a b c s in this order: cube variables a b c s_ */
    const struct {
        const char* what;
        const char* graph;
        const char* covers;
        const char* outputs;
    } rows[] = {
        {"a+ s+ a- s-: the states where s is enabled give a with s free; the literal a",
         ".inputs a\n.outputs s\n.graph\na+ s+\ns+ a-\na- s-\ns- a+\n.marking {<s-,a+>}\n.end\n",
         "on-set cover\n1-\noff-set cover\n0-\nfinal on-set cover\n1-\nfinal off-set cover\n0-\n",
         "s_next"},
        {"a and b concurrent, keeping s disabled: one cube with both free",
         ".inputs a b c\n.outputs s\n.graph\ns- a+ b+\na+ c+\nb+ c+\nc+ s+\ns+ a- b-\na- c-\n"
         "b- c-\nc- s-\n.marking {<c-,s->}\n.end\n",
         "on-set cover\n--11\n111-\noff-set cover\n--00\n000-\n"
         "final on-set cover\n--1-\nfinal off-set cover\n--0-\n",
         "s_next"},
        {"a free choice between a+ and b+: never both free",
         ".inputs a b c\n.outputs s\n.graph\np a+ b+\na+ a-\nb+ b-\na- q\nb- q\nq c+\nc+ s+\n"
         "s+ c-\nc- s-\ns- p\n.marking {p}\n.end\n",
         "on-set cover\n001-\noff-set cover\n000-\n0-00\n-000\n"
         "final on-set cover\n--1-\nfinal off-set cover\n--0-\n",
         "s_next"},
        {"a C-element asked for set and reset: S, M and R",
         ".inputs a b\n.outputs s\n.graph\na+ s+\nb+ s+\ns+ a- b-\na- s-\nb- s-\ns- a+ b+\n"
         ".marking {<s-,a+> <s-,b+>}\n.end\n",
         "on-set cover\n11-\n1-1\n-11\noff-set cover\n00-\n0-0\n-00\n"
         "final on-set cover\n-11\n1-1\n11-\nfinal off-set cover\n-00\n0-0\n00-\n",
         "s_nS_ s_nM_ s_nR_ s_next"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        astg_graph_t* graph = astg_test::graph_from_text(row.graph);
        ASSERT_NE(graph, nullptr);
        network_t* network = network_alloc();
        astg_set_current(&network, graph, 0);
        FILE* saved = quorout;
        quorout = stdout;
        int status = -1;
        std::string out =
            astg_test::stdout_of([&] { status = com_execute(&network, "astg_to_f -l -h -v 2 s"); });
        quorout = saved;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(printed_covers(out), row.covers);
        EXPECT_EQ(node_names(network->po), row.outputs);
        network_free(network);
    }
}

// The text with the cube that heads each list of conflict markings replaced
// by "‹c›".
std::string cubes_masked(const std::string& text) {
    std::string masked;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        size_t space = line.find(' ');
        if (space != std::string::npos && line.find_first_not_of("01-") == space &&
            line.find("-set markings") != std::string::npos)
            line = "‹c›" + line.substr(space);
        masked += line;
        at = end;
    }
    return masked;
}

TEST(BwdAstgToF, ConflictReportAndConstantOutput) {
    /* a rises twice per cycle, and b rises only after the first rise: the
       code a=1 b=0 is on both sides, whatever the independent input c does,
       so the conflict cube leaves c free; each side lists the last marking
       entered per fired set ({b,c} on the on-set side; {a,c} and {a} on the
       off-set side, both last from the state a=0 b=0 c=1) */
    std::string text = ".inputs a c\n.outputs b\n.graph\na+ b+\nb+ a-\na- b-\nb- a+/1\n"
                       "a+/1 a-/1\na-/1 a+\nc+ c-\nc- c+\n.marking {<a-/1,a+> <c-,c+>}\n.end\n";
    const struct {
        const char* command;
        const char* function; // of b_next
    } rows[] = {
        {"astg_to_f -l", "constant 0"},
        {"astg_to_f -l -f", "the input a"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            FILE* saved = quorerr;
            quorerr = stderr;
            astg_graph_t* graph = astg_test::graph_from_text(text);
            network_t* network = network_alloc();
            astg_set_current(&network, graph, 0);
            int status = com_execute(&network, row.command);
            quorerr = saved;
            node_t* po = network_find_node(network, "b_next");
            node_t* f = po ? node_get_fanin(po, 0) : nullptr;
            if (f && node_function(f) == FUNC_ZERO)
                printf("constant 0");
            else if (f && node_function(f) == FUNC_BUF)
                printf("the input %s", node_long_name(node_get_fanin(f, 0)));
            network_free(network);
            return status;
        });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, row.function);
        EXPECT_EQ(cubes_masked(run.err), "State assignment problem for b_next:\n"
                                         "signal values a=1 c=+/- b=0\n"
                                         "‹c› on-set markings\n"
                                         "   <a+,b+> (1) <c+,c-> (1)\n"
                                         "‹c› off-set markings\n"
                                         "   <b-,a+/1> (1) <c+,c-> (1)\n"
                                         "   <b-,a+/1> (1) <c+,c-> (1)\n");
    }
}

std::string cube_text(const unsigned int* cube) { return cube ? pc1(cube) : "none"; }

// "signal2 sense2 -> signal1 sense1 value [on1 off1 on2 off2]" per record.
std::string hazard_text(array_t* hazards) {
    std::string text;
    for (int i = 0; i < array_length(hazards); i++) {
        bwd_hazard_t h = array_item(bwd_hazard_t, hazards, i);
        text += std::string(h.signal2) + h.sense2 + " -> " + h.signal1 + h.sense1 + " " +
                (h.value ? std::string(1, h.value) : "none") + " [" + cube_text(h.on_cube1) + " " +
                cube_text(h.off_cube1) + " " + cube_text(h.on_cube2) + " " +
                cube_text(h.off_cube2) + "]\n";
    }
    return text;
}

TEST(BwdFindHazards, RecordsOfTheTrajectoriesAcrossTheOppositeSet) {
    /* the inputs a and b run b+ a- b- a+ from a=1 b=0; the dummy s never
       changes, so its next value is 0 everywhere and the cover examined is
       the off-set cover given */
    astg_graph_t* graph = astg_test::graph_from_text(
        ".inputs a b\n.dummy s\n.graph\nb+ a-\na- b-\nb- a+\na+ b+\n.marking {<a+,b+>}\n.end\n");
    ASSERT_NE(graph, nullptr);
    network_t* network = network_alloc();
    astg_set_current(&network, graph, 0);
    ASSERT_EQ(com_execute(&network, "astg_to_f -l -h"), 0); // the state graph and the inputs
    node_t* inputs[2];
    int n = 0;
    for (lsHandle_t* item = network->pi->first; item && n < 2; item = item->next)
        inputs[n++] = (node_t*)item->data;
    ASSERT_EQ(n, 2);
    astg_signal_t* s = astg_find_named_signal(graph, "s");
    ASSERT_NE(s, nullptr);

    const struct {
        const char* what;
        std::vector<std::string> cover;
        int old;
        const char* debug; // the lines at debug level 3 that must appear
        const char* records;
    } rows[] = {
        {"cover {ab', b}: b rises then a falls across a'b', one record (the exchanged pair "
         "fails the distance test)",
         {"10", "-1"},
         0,
         "",
         "b+ -> a- none [10 00 -1 00]\n"},
        {"cover {b}: no pair of cover cubes, an empty array; from a=0 b=0 the transition "
         "cube meets only the opposite set",
         {"-1"},
         0,
         "F_1 empty: no need to check for hazards\n",
         ""},
        {"the older algorithm: the value and no cubes",
         {"10", "-1"},
         1,
         "",
         "b+ -> a- 0 [none none none none]\n"},
    };
    st_table_t* hazards = bwd_record(graph)->hazards; // released with the graph
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        define_cube_size(2);
        set_family_t* on = parse_cover({"00"});
        set_family_t* off = parse_cover(row.cover);
        FILE* saved = quorout;
        quorout = stdout;
        astg_debug_flag = 3;
        std::string out = astg_test::stdout_of(
            [&] { bwd_find_hazards(graph, s, inputs, 2, on, off, hazards, "s_next", row.old); });
        astg_debug_flag = 0;
        quorout = saved;
        EXPECT_NE(out.find(row.debug), std::string::npos) << out;
        /* one entry, holding this run's array */
        EXPECT_EQ(hazards->num_entries, 1);
        array_t* records = hazards_of(bwd_record(graph), "s");
        ASSERT_NE(records, nullptr);
        EXPECT_EQ(hazard_text(records), row.records);
        sf_free(on);
        sf_free(off);
    }
    network_free(network);
}

TEST(BwdAstgToF, SetResetFormStopsOnACubeWithTheSignalAtZero) {
    /* a+ s- a- s+: the on-set cover is a'; handed a's variable as the
       signal's own, the set-reset split meets a 0 there */
    astg_graph_t* graph = astg_test::graph_from_text(
        ".inputs a\n.outputs s\n.graph\na+ s-\ns- a-\na- s+\ns+ a+\n.marking {<s+,a+>}\n.end\n");
    ASSERT_NE(graph, nullptr);
    network_t* network = network_alloc();
    astg_set_current(&network, graph, 0);
    ASSERT_EQ(com_execute(&network, "astg_to_f -l -h"), 0);
    network_t* fresh = network_alloc(); // without the s_next the command made
    node_t* inputs[2];
    for (int i = 0; i < 2; i++) {
        inputs[i] = node_alloc();
        network_add_primary_input(fresh, inputs[i]);
    }
    astg_scode initial_code = 0;
    ASSERT_EQ(bwd_check_initial_marking(graph, &initial_code), 0);
    int status = -1;
    EXPECT_EQ(astg_test::quorerr_of([&] {
                  status = bwd_astg_to_f(fresh, graph, astg_find_named_signal(graph, "s"), inputs,
                                         2, initial_code, nullptr, 0, 0, 1, 0, 0, 0);
              }),
              "illegal cube value in bwd_astg_to_f\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lsLength(fresh->po), 0);
    network_free(fresh);
    network_free(network);
}

TEST(BwdAstgToF, KeptPresentStateInputGetsALatchFromTheNextState) {
    /* a_ has no fanout (a_next = r); -r keeps it: a latch from the new
       output a_next to a_, and the output a reading it */
    astg_graph_t* graph = astg_test::graph_from_text(handshake_text);
    ASSERT_NE(graph, nullptr);
    network_t* network = network_alloc();
    astg_set_current(&network, graph, 0);
    ASSERT_EQ(com_execute(&network, "astg_to_f -r"), 0);
    EXPECT_EQ(node_names(network->pi), "r a_");
    EXPECT_EQ(node_names(network->po), "a a_next");
    ASSERT_EQ(lsLength(network->latch), 1);
    latch_t* latch = (latch_t*)network->latch->first->data;
    EXPECT_STREQ(node_long_name(latch->latch_input), "a_next");
    EXPECT_STREQ(node_long_name(latch->latch_output), "a_");
    EXPECT_EQ(latch->synch_type, ASYNCH);
    EXPECT_EQ(latch->initial_value, 0);
    network_free(network);
}

// The i-th code of the reflected Gray order on n bits, i taken modulo 2^n.
unsigned int gray_code(unsigned int i, int n) {
    i %= 1u << n;
    return i ^ (i >> 1);
}

// A ring through all 2^n codes of x0..x(n-1) in reflected Gray order, one
// signal change per step; only the last signal is an output.
std::string gray_ring(int n) {
    std::string text = ".inputs";
    for (int i = 0; i + 1 < n; i++)
        text += " x" + std::to_string(i);
    text += "\n.outputs x" + std::to_string(n - 1) + "\n.graph\n";
    std::vector<int> fired(n, 0);
    std::vector<std::string> names;
    for (unsigned int i = 0; i < 1u << n; i++) {
        unsigned int from = gray_code(i, n), to = gray_code(i + 1, n);
        int bit = __builtin_ctz(from ^ to);
        names.push_back("x" + std::to_string(bit) + ((to >> bit) & 1 ? "+" : "-") + "/" +
                        std::to_string(++fired[bit]));
    }
    for (size_t i = 0; i < names.size(); i++)
        text += names[i] + " " + names[(i + 1) % names.size()] + "\n";
    return text + ".marking {<" + names.back() + "," + names.front() + ">}\n.end\n";
}

// The node's value on the code, bit i of the code being input xi.
int value_at(node_t* node, unsigned int code) {
    for (int c = 0; c < node_num_cube(node); c++) {
        set_t cube = node_get_cube(node, c);
        bool hit = true;
        for (int j = 0; j < node_num_fanin(node) && hit; j++) {
            std::string name = node_long_name(node_get_fanin(node, j));
            int bit = std::atoi(name.c_str() + 1);
            int literal = node_get_literal(cube, j);
            hit = literal == 2 || literal == (int)((code >> bit) & 1);
        }
        if (hit)
            return 1;
    }
    return 0;
}

// Runs the body on a thread with a stack of the given size.
int on_small_stack(size_t bytes, const std::function<int()>& body) {
    struct call {
        const std::function<int()>* body;
        int status;
    } run{&body, -1};
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    auto start = [](void* argument) -> void* {
        call* c = (call*)argument;
        c->status = (*c->body)();
        return nullptr;
    };
    if (pthread_create(&thread, &attributes, start, &run) != 0)
        return 125;
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return run.status;
}

TEST(BwdAstgToF, GrayCodeRingOnASmallStack) {
    /* every code is reached once along one cycle: the exploration goes 2^n
       states deep and the hazard walks 2^(n-1); a walk that recursed once
       per state would overflow the thread's 64 KB there */
    const int n = 11;
    const size_t stack = 64 * 1024;
    std::string text = gray_ring(n);
    auto fault = [](const std::string& what) {
        fprintf(stderr, "%s\n", what.c_str());
        return 1;
    };
    quor_test::ChildRun run = quor_test::run_in_child([&] {
        return on_small_stack(stack, [&] {
            astg_graph_t* graph = astg_test::graph_from_text(text);
            if (!graph)
                return fault("the ring was not read");
            network_t* network = network_alloc();
            astg_set_current(&network, graph, 0);
            if (com_execute(&network, "astg_to_f -l") != 0)
                return fault("astg_to_f failed");
            if (lsLength(network->po) != 1)
                return fault("not one output");
            node_t* function = node_get_fanin((node_t*)network->po->first->data, 0);
            /* the output takes its value in the code that follows */
            for (unsigned int i = 0; i < 1u << n; i++)
                if (value_at(function, gray_code(i, n)) != (int)(gray_code(i + 1, n) >> (n - 1)))
                    return fault("wrong value in step " + std::to_string(i));
            if (!hazards_of(bwd_record(graph), ("x" + std::to_string(n - 1)).c_str()))
                return fault("no hazard entry");
            network_free(network);
            return 0;
        });
    });
    EXPECT_EQ(run.status, 0) << run.err;
}

network_t* network_of(const std::string& text) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    read_register_filename("t.blif");
    network_t* network = nullptr;
    read_blif(file, &network);
    fclose(file);
    read_register_filename(nullptr);
    return network;
}

TEST(BwdAstgLatch, LatchesFromNextStateOutputsToPresentStateInputs) {
    const struct {
        const char* what;
        const char* blif;
        int keep;
        int latches;
        const char* outputs;
        const char* inputs;
    } rows[] = {
        {"no present-state input: unchanged",
         ".model m\n.inputs a\n.outputs z\n.names a z\n1 1\n.end\n", 0, 0, "z", "a"},
        {"a present-state input with fanout gets a latch",
         ".model m\n.inputs a y_\n.outputs y_next\n.names a y_ y_next\n11 1\n.end\n", 0, 1,
         "y y_next", "a y_"},
        {"without fanout it goes",
         ".model m\n.inputs a y_\n.outputs y_next\n.names a y_next\n1 1\n.end\n", 0, 0, "y_next",
         "a"},
        {"without fanout but kept it gets a latch",
         ".model m\n.inputs a y_\n.outputs y_next\n.names a y_next\n1 1\n.end\n", 1, 1, "y y_next",
         "a y_"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        network_t* network = network_of(row.blif);
        ASSERT_NE(network, nullptr);
        bwd_astg_latch(network, ASYNCH, row.keep);
        EXPECT_EQ(lsLength(network->latch), row.latches);
        EXPECT_EQ(node_names(network->po), row.outputs);
        EXPECT_EQ(node_names(network->pi), row.inputs);
        if (row.latches) {
            latch_t* latch = (latch_t*)network->latch->first->data;
            EXPECT_EQ(latch->synch_type, ASYNCH);
            EXPECT_EQ(latch->initial_value, 0);
        }
        network_free(network);
    }

    /* with a graph (a is 1 after a+): the initial level of a found signal,
       a report otherwise */
    network_t* network = network_of(".model m\n.inputs r a_ y_\n.outputs a_next y_next\n"
                                    ".names r a_ a_next\n11 1\n.names r y_ y_next\n11 1\n.end\n");
    astg_graph_t* graph = astg_test::graph_from_text(
        ".inputs r\n.outputs a\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\n.marking {<a+,r->}\n.end\n");
    astg_set_current(&network, graph, 0);
    EXPECT_EQ(astg_test::quorerr_of([&] { bwd_astg_latch(network, ASYNCH, 0); }),
              "cannot find signal for y_\n");
    ASSERT_EQ(lsLength(network->latch), 2);
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        latch_t* latch = (latch_t*)item->data;
        std::string output = node_long_name(latch->latch_output);
        EXPECT_EQ(latch->initial_value, output == "a_" ? 1 : 0) << output;
    }
    network_free(network);
}

} // namespace
