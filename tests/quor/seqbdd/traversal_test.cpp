// The traversal through its interfaces: the reached states of every method
// against explicit enumeration (fixtures and random machines), the
// don't-care network stored by extract_seq_dc, the input sequence for
// retiming, the error traces of verify_fsm and the time limit.
#include "seqbdd_test_support.h"

#include <fstream>
#include <functional>
#include <random>
#include <regex>

#include "../command/child_process.h"
#include "sim/sim.h"

namespace {

using seqbdd_test::read_text;

// Checks the sequential traversal against answers obtained without it. A truth-table machine is
// written as BLIF text, traversed with each method, and its don't-care network is simulated at
// every state and compared with a plain breadth-first search over the same tables. Later tests
// start from fixture files and compare status, output and errors with exact expected texts. The
// last test puts a counting wrapper in place of the engine's image function. The wrapper's
// counter, the function it wraps and the limit's flag are globals, so the options must be built
// before each cut run and the flag cleared after it.
const bool started = ntbdd_test::start_once();

/* ------------------------------------------------------------------------ */
/* Machines written for the tests, with their states enumerated              */
/* ------------------------------------------------------------------------ */

// A machine of n latches q0 .. q(n-1) and m inputs i0 .. i(m-1); each
// next-state function is a truth table over (latches, inputs), row bits
// q0 .. q(n-1) i0 .. i(m-1) from the most significant.
struct machine_t {
    int n, m;
    // With n = 2 and m = 1, row 5 is binary 101, which stands for q0 = 1, q1 = 0, i0 = 1.
    std::vector<std::vector<int>> next; // [latch][row]
    // A 2 leaves the latch free at the start, so k such latches give 2^k initial states.
    std::vector<int> initial;           // 0, 1 or 2 per latch

    std::string blif() const {
        std::string text = ".model random\n.inputs";
        for (int i = 0; i < m; i++)
            text += " i" + std::to_string(i);
        text += "\n.outputs z\n";
        for (int j = 0; j < n; j++)
            text += ".latch n" + std::to_string(j) + " q" + std::to_string(j) + " " +
                    std::to_string(initial[j]) + "\n";
        for (int j = 0; j < n; j++) {
            text += ".names";
            for (int k = 0; k < n; k++)
                text += " q" + std::to_string(k);
            for (int i = 0; i < m; i++)
                text += " i" + std::to_string(i);
            text += " n" + std::to_string(j) + "\n";
            // Only rows with value 1 are written. BLIF reads a function without rows as constant
            // 0, so an all-zero table needs no special case.
            for (int row = 0; row < (1 << (n + m)); row++) {
                if (!next[j][row])
                    continue;
                // Bits go out from the highest down to match the column order of the .names line:
                // with n = 2 and m = 1, row 6 becomes "110".
                for (int b = n + m - 1; b >= 0; b--)
                    text += (row >> b & 1) ? '1' : '0';
                text += " 1\n";
            }
        }
        // The comparisons built on this text look at states alone, so a copy of q0 is enough of an
        // output.
        text += ".names q0 z\n1 1\n.end\n";
        return text;
    }

    // The reachable states (bit j of a state: latch q(n-1-j)... state bits
    // as in the rows: q0 the most significant) and the depth of the
    // breadth-first traversal that finds them.
    std::vector<bool> reachable(int* depth) const {
        std::vector<bool> reached(1 << n, false);
        std::vector<int> frontier;
        for (int s = 0; s < (1 << n); s++) {
            // A state is initial unless a latch with a fixed start value disagrees with it:
            // initial {1, 0} admits only state 2 (binary 10), while {2, 0} admits states 0 and 2.
            bool initial_state = true;
            for (int j = 0; j < n; j++)
                if (initial[j] != 2 && ((s >> (n - 1 - j)) & 1) != initial[j])
                    initial_state = false;
            if (initial_state)
                frontier.push_back(s);
        }
        *depth = 0;
        while (!frontier.empty()) {
            std::vector<int> fresh;
            for (int s : frontier)
                if (!reached[s]) {
                    // Marking the state at once also drops its duplicates later in the same
                    // frontier, which is filled without any check.
                    reached[s] = true;
                    fresh.push_back(s);
                }
            // The loop ends here and not at its condition, because each fresh state puts at least
            // one successor on the frontier, even with m = 0.
            if (fresh.empty())
                break;
            // Depth counts the layers that bring a new state, the initial layer included. The
            // counter below visits states 0, 2, 1, 3 one per layer, which gives depth 4.
            ++*depth;
            frontier.clear();
            for (int s : fresh)
                for (int in = 0; in < (1 << m); in++) {
                    // The input bits fill the low end of the row, and t is built with latch 0 as
                    // its highest bit. For the counter below, state 2 with input 1 is row 5, whose
                    // entries 0 and 1 give next state 1.
                    int row = s << m | in, t = 0;
                    for (int j = 0; j < n; j++)
                        t = t << 1 | next[j][row];
                    frontier.push_back(t);
                }
        }
        return reached;
    }
};

// The random draws are made in a fixed order, so the generator's state alone decides the machine.
// A change in the number or order of draws changes every machine that follows.
machine_t random_machine(std::mt19937_64& random, int n, int m) {
    machine_t machine{n, m, {}, {}};
    for (int j = 0; j < n; j++) {
        std::vector<int> table(1 << (n + m));
        /* sparse functions keep many states unreachable */
        int bias = (int)(random() % 4);
        // Each bit is 1 with a chance of bias in 4; bias 0 makes the latch's next state constant
        // 0, and no bias forces all ones.
        for (int& bit : table)
            bit = (int)(random() % 4 < (unsigned)bias);
        machine.next.push_back(table);
        machine.initial.push_back(random() % 5 == 0 ? 2 : (int)(random() % 2));
    }
    return machine;
}

// The value of the don't-care network's first output at every state.
std::vector<bool> dc_values(network_t* dc, int n) {
    std::vector<bool> values(1 << n);
    // The evaluation order depends on the network alone, so one computation serves the simulation
    // of every state.
    array_t* order = network_dfs(dc);
    for (int s = 0; s < (1 << n); s++) {
        array_t* inputs = array_make(int, 0);
        lsGen_t* gen;
        node_t* input;
        foreach_primary_input(dc, gen, input) {
            // The latch index comes from the digits after the first character of the name, so this
            // works only for inputs named like q0 or q12. The inputs may then come in any order.
            int j = atoi(node_long_name(input) + 1);
            array_store_last(int, inputs, (s >> (n - 1 - j)) & 1);
        }
        array_t* outputs = simulate_network(dc, order, inputs);
        values[s] = array_item(int, outputs, 0) != 0;
        array_free(outputs);
        array_free(inputs);
    }
    array_free(order);
    return values;
}

// range_computation_interface with the method: the summary line and the
// don't-care network's values.
std::string range_of(network_t* network, const char* method, std::vector<bool>* unreachable,
                     int n) {
    verif_options_t options;
    char m_flag[] = "-m";
    char name[64];
    snprintf(name, sizeof name, "%s", method);
    // The words are writable arrays because the argument vector holds plain char pointers, which
    // string literals cannot supply. They are laid out as for a command's main: name first, null
    // pointer last.
    char command[] = "range";
    char* words[] = {command, m_flag, name, nullptr};
    int argc = 3;
    char** argv = words;
    EXPECT_EQ(bdd_range_fill_options(&options, &argc, &argv), 0);
    options.keep_network = 0;
    options.n_iter = 1073741824;
    // The traversal runs on a copy, so that the caller can use the same network again for the next
    // method.
    network_t* copy = network_dup(network);
    network_t* dc = nullptr;
    std::string out = quor_test::quor_streams_of([&] {
                          dc = range_computation_interface(copy, &options);
                      }).first;
    EXPECT_NE(dc, nullptr);
    // Without a don't-care network the caller's vector stays empty, which its size check then
    // catches.
    if (dc) {
        EXPECT_EQ(network_num_po(dc), 1);
        *unreachable = dc_values(dc, n);
        EXPECT_TRUE(ntbdd_test::no_bdd_left(copy));
        network_free(dc);
    }
    network_free(copy);
    bdd_range_free_options(&options);
    return out;
}

// The state count is padded to two characters, so 4 appears with an extra blank before it while 16
// does not; the comparison is exact.
std::string summary(int n, int depth, int states) {
    char line[128];
    snprintf(line, sizeof line, "\nnumber of latches = %d     depth = %d     states visited = %2d\n",
             n, depth, states);
    return line;
}

// The BLIF text and the enumeration come from the same tables, so a mismatch points at the reading
// or the traversal. The printed depth and count are compared as well as the state sets, for each
// method in turn.
void check_machine(const machine_t& machine) {
    int depth;
    std::vector<bool> reachable = machine.reachable(&depth);
    int count = 0;
    for (bool r : reachable)
        count += r;
    network_t* network = read_text(machine.blif());
    for (const char* method : {"product", "consistency", "bull"}) {
        SCOPED_TRACE(method);
        std::vector<bool> unreachable;
        EXPECT_EQ(range_of(network, method, &unreachable, machine.n),
                  summary(machine.n, depth, count));
        // This must stop the function on a mismatch, since the loop below indexes both vectors up
        // to the size of one.
        ASSERT_EQ(unreachable.size(), reachable.size());
        for (std::size_t s = 0; s < reachable.size(); s++)
            EXPECT_EQ(unreachable[s], !reachable[s]) << "state " << s;
    }
    network_free(network);
}

TEST(Traversal, MethodsReachTheEnumeratedStates) {
    /* the 2-bit counter of the fixtures, and a ring of two latches */
    machine_t counter{2, 1, {{0, 1, 0, 1, 1, 0, 1, 0}, {0, 0, 1, 1, 0, 1, 1, 0}}, {0, 0}};
    // Here n0 = q1 and n1 = q0, so the start state 10 swaps to 01 and back: two states at depth 2.
    // With m = 0 the tables have just the four latch rows.
    machine_t ring{2, 0, {{0, 1, 0, 1}, {0, 0, 1, 1}}, {1, 0}};
    for (const machine_t& machine : {counter, ring})
        check_machine(machine);
    // The fixed seed gives the same machines on every run, so a failing round can be repeated.
    std::mt19937_64 random(71);
    for (int n = 1; n <= 6; n++)
        for (int round = 0; round < 4; round++) {
            SCOPED_TRACE(std::to_string(n) + " latches, round " + std::to_string(round));
            // With at most 2 inputs and 6 latches, a table has no more than 2^8 = 256 rows.
            check_machine(random_machine(random, n, (int)(random() % 3)));
        }
}

/* ------------------------------------------------------------------------ */
/* The don't-care network stored by extract_seq_dc                           */
/* ------------------------------------------------------------------------ */

TEST(ExtractSeqDc, RingStoresOneDontCareOutputPerOutput) {
    network_t* network = seqbdd_test::read_fixture("read_blif", "ring.blif");
    ASSERT_NE(network, nullptr);
    int status = 0;
    quor_test::quor_streams_of([&] { status = com_execute(&network, "extract_seq_dc"); });
    EXPECT_EQ(status, 0);
    network_t* dc = network->dc_network;
    ASSERT_NE(dc, nullptr);
    EXPECT_STREQ(network_name(dc), "ring.dc");
    EXPECT_EQ(network_num_po(dc), network_num_po(network));
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output)
        EXPECT_NE(network_find_node(dc, node_long_name(output)), nullptr)
            << node_long_name(output);
    /* 1 exactly when q0 = q1, on every output */
    array_t* order = network_dfs(dc);
    // Bit 1 of s is q0 and bit 0 is q1. The ring moves between 10 and 01, so states 0 and 3 are
    // never reached and must give 1, while 1 and 2 must give 0.
    for (int s = 0; s < 4; s++) {
        array_t* inputs = array_make(int, 0);
        node_t* input;
        foreach_primary_input(dc, gen, input)
            array_store_last(int, inputs,
                             strcmp(node_long_name(input), "q0") == 0 ? s >> 1 : s & 1);
        array_t* outputs = simulate_network(dc, order, inputs);
        for (int k = 0; k < array_length(outputs); k++)
            EXPECT_EQ(array_item(int, outputs, k), (s >> 1) == (s & 1)) << s;
        array_free(outputs);
        array_free(inputs);
    }
    array_free(order);
    network_free(network);
}

// A manual order naming every input runs like the computed one; one that
// lacks an input stops the command.
TEST(ExtractSeqDc, ManualOrder) {
    struct Case {
        const char* order;
        int status;
        std::string out, err;
    } cases[] = {
        {"counter2_order.eqn", 0, summary(2, 4, 4), ""},
        {"counter2_missing.eqn", 1, "", "can't find ordering information in file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        network_t* network = seqbdd_test::read_blif("counter2.blif");
        ASSERT_NE(network, nullptr);
        int status = 0;
        auto texts = quor_test::quor_streams_of([&] {
            status = com_execute(
                &network, ("extract_seq_dc -O " + seqbdd_test::fixture(c.order)).c_str());
        });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(texts.first, c.out);
        EXPECT_EQ(texts.second, c.err);
        // The failed command must not attach a don't-care network to the machine.
        EXPECT_EQ(network->dc_network != nullptr, c.status == 0);
        network_free(network);
    }
}

/* ------------------------------------------------------------------------ */
/* The input sequence for retiming                                           */
/* ------------------------------------------------------------------------ */

struct sequence_t {
    // 0 when a sequence was found, 1 for the machines below that have none; the other fields then
    // stay empty.
    int status;
    std::string latches; // "q0=1 q1=0"
    // Kept beside the text because vectors without inputs are empty strings, so none and one would
    // look the same there.
    int n_vectors;
    std::string vectors; // the bytes of each vector, "01 10"
};

// Calls the extraction on a fixture and turns the tables and arrays it fills into plain strings.
// The caller of the extraction owns everything: the two tables, the array, and each vector stored
// in the array.
sequence_t input_sequence(const char* fixture, int n_steps) {
    network_t* network = seqbdd_test::read_fixture("read_blif", fixture);
    EXPECT_NE(network, nullptr);
    st_table_t* positions = st_init_table(st_ptrcmp, st_ptrhash);
    lsGen_t* pi_gen;
    node_t* input;
    foreach_primary_input(network, pi_gen, input) if (network_is_real_pi(network, input))
        st_insert(positions, (const char*)input, (char*)(intptr_t)positions->num_entries);
    // Each real input was numbered by the table's size before its insertion, giving 0, 1, 2 and so
    // on, so the final size is the length of a vector. Latch outputs are left out: c2.blif has a
    // width of 1.
    int width = positions->num_entries;
    st_table_t* values = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* vectors = array_make(char*, 0);
    sequence_t result{};
    quor_test::quor_streams_of([&] {
        result.status = seqbdd_extract_input_sequence(network, n_steps, positions, vectors, values);
    });
    // A map sorted by latch name makes the text independent of the hash table's order, which
    // follows pointer values.
    std::map<std::string, int> by_name;
    st_generator_t* gen = st_init_gen(values);
    char* key;
    int value;
    while (st_gen_int(gen, &key, &value))
        by_name[node_long_name(((latch_t*)key)->latch_output)] = value;
    st_free_gen(gen);
    for (const auto& entry : by_name)
        result.latches += (result.latches.empty() ? "" : " ") + entry.first + "=" +
                          std::to_string(entry.second);
    result.n_vectors = array_length(vectors);
    for (int i = 0; i < array_length(vectors); i++) {
        char* bytes = array_item(char*, vectors, i);
        // A blank separates vectors even when they are empty, so the ring's two vectors give one
        // blank and three give two.
        result.vectors += i ? " " : "";
        // The bytes hold the values 0 and 1 and not characters, with no terminator to rely on, so
        // the width bounds the loop.
        for (int k = 0; k < width; k++)
            result.vectors += (char)('0' + bytes[k]);
        FREE(bytes);
    }
    array_free(vectors);
    st_free_table(positions);
    st_free_table(values);
    network_free(network);
    return result;
}

TEST(InputSequence, RingCycleAndMachinesWithoutOne) {
    struct Case {
        const char* fixture;
        int n_steps;
        int status;
        const char* latches;
        int n_vectors;
        const char* vectors;
    } cases[] = {
        /* the ring returns after two steps: 0 steps start at the initial state */
        {"ring.blif", 0, 0, "q0=1 q1=0", 0, ""},
        /* one step before the cycle closes is the swapped state */
        {"ring.blif", 1, 0, "q0=0 q1=1", 1, ""},
        {"ring.blif", 2, 0, "q0=1 q1=0", 2, " "},
        {"ring.blif", 3, 0, "q0=0 q1=1", 3, "  "},
        /* the counter with enable 0 stays: a cycle of one step */
        {"c2.blif", 2, 0, "q0=0 q1=0", 2, "0 0"},
        {"no_return.blif", 1, 1, "", 0, ""},
        {"c2_undefined.blif", 1, 1, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + std::to_string(c.n_steps));
        sequence_t result = input_sequence(c.fixture, c.n_steps);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.latches, c.latches);
        EXPECT_EQ(result.n_vectors, c.n_vectors);
        EXPECT_EQ(result.vectors, c.vectors);
    }
}

/* ------------------------------------------------------------------------ */
/* Error traces and the time limit through the commands                      */
/* ------------------------------------------------------------------------ */

// Processor times shown as T, made-up node names "[n]" as "[N]".
std::string masked(const std::string& text) {
    // The character class admits blanks, so padded times are masked too. Without the masks the
    // exact comparison would depend on the speed of the run and on the numbering of nodes.
    std::string times =
        std::regex_replace(text, std::regex("elapsed\\([ 0-9.]+\\),total\\([ 0-9.]+\\)"),
                           "elapsed(T),total(T)");
    return std::regex_replace(times, std::regex("\\[[0-9]+\\]"), "[N]");
}

// Runs all lines in a child process on one shared network, so a read_blif line prepares the
// network for the command after it. The status returned is that of the last line; a failure of an
// earlier line shows only through the output and errors.
quor_test::ChildRun run_lines(const std::vector<std::string>& lines) {
    return quor_test::run_in_child([&lines] {
        network_t* network = network_alloc();
        int status = 0;
        for (const std::string& line : lines)
            status = com_execute(&network, line.c_str());
        // Buffered text must be written before the child ends, or the parent could miss it.
        fflush(stdout);
        network_free(network);
        return status;
    });
}

// The minterm has one character for each name above it, in order, with a dash where the value does
// not matter. Here 1--0-1-0- says q0:0 = 1, q1:0 = 0, q0 = 1, q1 = 0: both machines are in state
// 10, and e plays no part in the difference.
const char failing_counter[] =
    "\nWARNING: verification failed\nfailing minterm ->\n"
    "q0:0 e [N]:0:y0 q1:0 [N]:0:y1 q0 [N]:y2 q1 [N]:y3 \n1--0-1-0-\n";

TEST(VerifyFsm, ErrorTraces) {
    std::string dir = seqbdd_test::fixture("");
    // mkdtemp replaces the X characters in place, so the paths below must be built after the call.
    char temp[] = "/tmp/seqbdd_trace_XXXXXX";
    ASSERT_NE(mkdtemp(temp), nullptr);
    std::string vec = std::string(temp) + "/vec.txt";
    // Every trace, whether printed or saved to a file, ends with these lines on standard output.
    const std::string trace_end = "*** [elapsed(T),total(T)] ***\nend error trace generation...\n";
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"the trace on standard output",
         {"read_blif " + dir + "c2.blif", "verify_fsm " + dir + "bad.blif"},
         1,
         std::string(failing_counter) + failing_counter +
             "\nInput nodes: e \nsim 1 \nsim 0 \n" + trace_end,
         ""},
        {"-V reverses the status",
         {"read_blif " + dir + "c2.blif", "verify_fsm -V " + dir + "bad.blif"},
         0,
         std::string(failing_counter) + failing_counter +
             "\nInput nodes: e \nsim 1 \nsim 0 \n" + trace_end,
         ""},
        {"the trace in a file",
         {"read_blif " + dir + "c2.blif", "verify_fsm -s " + vec + " " + dir + "bad.blif"},
         1,
         std::string(failing_counter) + failing_counter +
             "\nSimulation vectors saved in file " + vec + "\n" + trace_end,
         ""},
        {"an unwritable file: standard output",
         {"read_blif " + dir + "c2.blif",
          "verify_fsm -s " + std::string(temp) + "/none/vec.txt " + dir + "bad.blif"},
         1,
         std::string(failing_counter) + failing_counter +
             "\nInput nodes: e \nsim 1 \nsim 0 \n" + trace_end,
         std::string(temp) + "/none/vec.txt: No such file or directory\n"},
        {"a difference at the initial states: one vector",
         {"read_blif " + dir + "c2.blif", "verify_fsm " + dir + "c2_start11.blif"},
         1,
         std::string("\nWARNING: verification failed\nfailing minterm ->\n"
             "q0:0 e [N]:0:y0 q1:0 [N]:0:y1 q0 [N]:y2 q1 [N]:y3 \n1--1-0-0-\n"
             "\nWARNING: verification failed\nfailing minterm ->\n"
             "q0:0 e [N]:0:y0 q1:0 [N]:0:y1 q0 [N]:y2 q1 [N]:y3 \n1--1-0-0-\n"
             "\nInput nodes: e \nsim 0 \n") +
             trace_end,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quor_test::ChildRun run = run_lines(c.lines);
        EXPECT_EQ(run.status, c.status);
        // The failure report is expected twice before the vectors. In the first case "sim 1" moves
        // both counters from 00 to 10, and "sim 0" is the vector applied where they differ;
        // machines that differ at the start need only the latter.
        EXPECT_EQ(masked(run.out), c.out);
        EXPECT_EQ(run.err, c.err);
    }
    // The file was written by the third case and is read after the loop. Unlike the printed trace,
    // it has no leading empty line.
    std::ifstream saved(vec);
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Input nodes: e \nsim 1 \nsim 0 \n");
    // The directory can only be removed once it is empty, so the file goes first.
    unlink(vec.c_str());
    rmdir(temp);
}

// In this process, so that the leak checker at its end sees any manager or
// BDD that an expired limit left behind.
TEST(TimeLimit, ExpiredLimitUnwindsTheCommands) {
    std::string dir = seqbdd_test::fixture("");
    struct Case {
        const char* line;
    } cases[] = {
        {"verify_fsm -t 5 "}, {"verify_fsm -t 5 -m bull "}, {"verify_fsm -t 5 -m consistency "},
        {"extract_seq_dc -t 5"}, {"extract_seq_dc -t 5 -m bull"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        network_t* network = seqbdd_test::read_fixture("read_blif", "c2.blif");
        ASSERT_NE(network, nullptr);
        std::string line = c.line;
        // True when the line starts with the command's name. Those lines end in a blank, so that
        // the second machine's path can be appended directly.
        bool verify = line.rfind("verify_fsm", 0) == 0;
        if (verify)
            line += dir + "c2b.blif";
        int status = 0;
        auto texts = quor_test::quor_streams_of([&] {
            // The limit is armed right before the command, after the fixture has been read, so the
            // command under test is the one to meet it.
            util_time_limit_expire_next();
            status = com_execute(&network, line.c_str());
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(texts.first, "timeout occurred after 5 seconds\n");
        EXPECT_EQ(texts.second, "");
        EXPECT_EQ(network->dc_network, nullptr);
        EXPECT_TRUE(ntbdd_test::no_bdd_left(network));
        // The command must leave the limit cleared, or the normal run below would be stopped as
        // well.
        EXPECT_FALSE(util_time_limit_expired());

        /* the next command runs normally */
        texts = quor_test::quor_streams_of([&] {
            // The string built for verify_fsm is a temporary that lives until the whole call has
            // returned, so its pointer stays valid for the command.
            status = com_execute(&network, verify ? ("verify_fsm " + dir + "c2b.blif").c_str()
                                                  : "extract_seq_dc");
        });
        EXPECT_EQ(status, 0);
        network_free(network);
    }
}

// A limit that expires at the k-th image: the engine gives up inside the
// method, and everything is released on the way out (the leak checker at
// the end of this process sees what is not).
int images_left = 0;
// The engine's own image function, saved by expiring_options for the wrapper to call. It is a
// global because the option it replaces is a plain function pointer, which cannot carry state.
compute_next_states_fn_t method_image = nullptr;

bdd_t* image_until_expiry(bdd_t* from, range_data_t* data, verif_options_t* options) {
    // The flag is raised on exactly one call: with a count of 3, the third call brings it to 0,
    // and later calls go below zero without raising it again.
    if (--images_left == 0)
        util_time_limit_flag = 1;
    // The real image is still computed with the flag already up, so the method itself has to
    // notice the expiry and unwind.
    return method_image(from, data, options);
}

// Parses the method as a command line would, then redirects its image function to the wrapper.
// Each call resets the saved function and the counter, so one set of options must be used up
// before the next is built.
verif_options_t expiring_options(const char* method, int images) {
    verif_options_t options;
    char command[] = "expiring", flag[] = "-m";
    char name[32];
    snprintf(name, sizeof name, "%s", method);
    char* words[] = {command, flag, name, nullptr};
    int argc = 3;
    char** argv = words;
    EXPECT_EQ(bdd_range_fill_options(&options, &argc, &argv), 0);
    // The method's function has to be saved before the next line overwrites it; otherwise the
    // wrapper would call itself.
    method_image = options.compute_next_states;
    options.compute_next_states = image_until_expiry;
    images_left = images;
    return options;
}

TEST(TimeLimit, ExpiryInsideTheTraversalAndTheTrace) {
    for (const char* method : {"product", "consistency", "bull"}) {
        SCOPED_TRACE(method);
        /* the counter's range, cut at its third image */
        network_t* network = seqbdd_test::read_fixture("read_blif", "c2.blif");
        ASSERT_NE(network, nullptr);
        verif_options_t options = expiring_options(method, 3);
        options.keep_network = 0;
        options.n_iter = 1073741824;
        // Starting from a pointer that is not null makes the check below prove that the call
        // itself returned null.
        network_t* dc = network;
        quor_test::quor_streams_of([&] { dc = range_computation_interface(network, &options); });
        EXPECT_EQ(dc, nullptr);
        EXPECT_TRUE(ntbdd_test::no_bdd_left(network));
        // The flag was raised by hand and holds for the whole process; left up, it would make the
        // following work start with an expired limit.
        util_time_limit_flag = 0;
        network_free(network);

        /* the verification of bad.blif fails after one image: cut there for
           bull and consistency, in the trace's replay for product */
        network_t* first = seqbdd_test::read_fixture("read_blif", "c2.blif");
        network_t* second = seqbdd_test::read_fixture("read_blif", "bad.blif");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // For product the first image belongs to the traversal that finds the failure, so a count
        // of 2 lets it pass and expires in the replay. The other two methods are cut at their
        // first image.
        options = expiring_options(method, strcmp(method, "product") == 0 ? 2 : 1);
        int result = 0;
        quor_test::quor_streams_of([&] { result = seq_verify_interface(first, second, &options); });
        // Giving up has its own result, so an expired limit is not mistaken for machines that were
        // found equal or different.
        EXPECT_EQ(result, STG_TRAVERSAL_GAVE_UP);
        EXPECT_TRUE(ntbdd_test::no_bdd_left(second));
        // Cleared again for the next method, whose fixtures and options are set up afresh at the
        // top of the loop.
        util_time_limit_flag = 0;
        network_free(first);
        network_free(second);
    }
}

} // namespace
