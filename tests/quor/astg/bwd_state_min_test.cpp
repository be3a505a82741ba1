// Flow-table minimisation and state-signal insertion: the minimiser's class
// answer over the unreduced graph, the liveness warnings and marking pairs
// of a chosen partition, astg_state_min runs that need a child process (a
// missing or failing minimiser, the pause), and the insertion of state
// signals along the marking pairs of the handshake.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "astg_test_support.h"
#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace fs = std::filesystem;

namespace {

const bool started = quor_test::start_environment_once();

const char* const handshake_text = ".inputs r\n.outputs a\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\n"
                                   ".marking {<a-,r+>}\n.end\n";
// x and y rise in parallel after a+ and fall in parallel after a-.
const char* const parallel_text = ".inputs a\n.outputs x y\n.graph\na+ x+ y+\nx+ a-\ny+ a-\n"
                                  "a- x- y-\nx- a+\ny- a+\n.marking {<x-,a+> <y-,a+>}\n.end\n";

// A signal transition graph converted into a state transition graph, which
// leaves the conversion's unreduced graph and tables.
struct converted {
    astg_graph_t* astg;
    stg_t* reduced;
    converted(const std::string& text, int pre_minimize) : astg(astg_test::graph_from_text(text)) {
        astg_scode code = 0;
        astg_initial_state(astg, &code);
        reduced = bwd_astg_to_stg(astg, code, 1, pre_minimize);
    }
    ~converted() {
        bwd_free_marking_pairs();
        stg_free(reduced);
        astg_delete(astg);
    }
    // The raw code of a state's first marking.
    static astg_scode code_of(vertex_t* state) {
        char* list;
        st_lookup(global_state_marking, (const char*)state, &list);
        return array_item(astg_marking_t*, (array_t*)list, 0)->code;
    }
    // A record of the unreduced states, one class per state; the caller
    // frees it with free_record.
    bwd_classes_t* record() {
        bwd_classes_t* r = ALLOC(bwd_classes_t, 1);
        r->states = array_make(vertex_t*, 0);
        r->index = st_init_table(st_ptrcmp, st_ptrhash);
        int i = 0;
        for (lsHandle_t* item = g_get_vertices(global_orig_stg)->first; item; item = item->next) {
            array_store_last(vertex_t*, r->states, (vertex_t*)item->data);
            st_insert(r->index, (const char*)item->data, (char*)(intptr_t)i++);
        }
        r->classes = sf_new(1, i);
        return r;
    }
    // The followup of a partition that gives each state klass(code).
    std::string followup(bwd_classes_t* r, const std::function<int(astg_scode)>& klass,
                         array_t* exclusions = nullptr) {
        std::vector<int> assignment;
        for (int i = 0; i < array_length(r->states); i++)
            assignment.push_back(klass(code_of(array_item(vertex_t*, r->states, i))));
        bool own = !exclusions;
        if (own)
            exclusions = bwd_exclusion_sets(astg, global_orig_stg, global_edge_trans,
                                            global_state_marking, global_orig_stg_names);
        std::string err = astg_test::quorerr_of([&] {
            bwd_partition_followup(astg, global_orig_stg, r, assignment.data(), exclusions,
                                   global_edge_trans, global_state_marking,
                                   global_orig_stg_names);
        });
        if (own)
            bwd_free_exclusion_sets(exclusions);
        return err;
    }
    astg_scode bit(const char* signal) {
        return astg_state_bit(astg_find_named_signal(astg, signal));
    }
};

void free_record(bwd_classes_t* r) {
    if (!r)
        return;
    array_free(r->states);
    st_free_table(r->index);
    sf_free(r->classes);
    FREE(r);
}

// "from > to" per marking pair, the number of markings on each side.
std::string pairs_text() {
    std::string text;
    for (int i = 0; marking_pairs && i < array_length(marking_pairs); i++) {
        bwd_marking_pair_t* p = array_item(bwd_marking_pair_t*, marking_pairs, i);
        text += std::string(text.empty() ? "" : " ") + p->from_name + ":" +
                std::to_string(array_length(p->from_markings)) + ">" + p->to_name + ":" +
                std::to_string(array_length(p->to_markings));
    }
    return text;
}

// The class reader over an answer text: the record (or null) and what it
// printed on quorout and quorerr.
bwd_classes_t* read_answer(const std::string& text, std::string* printed, int level = 0) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    bwd_classes_t* record = nullptr;
    FILE* out = quorout;
    quorout = stderr;
    astg_debug_flag = level;
    *printed = astg_test::quorerr_of([&] { record = bwd_read_equiv_states(file, nullptr); });
    astg_debug_flag = 0;
    quorout = out;
    fclose(file);
    return record;
}

std::string class_members(bwd_classes_t* record, int klass) {
    std::string names;
    for (int i = 0; i < array_length(record->states); i++)
        if (is_in_set(sf_set(record->classes, klass), i))
            names += std::string(names.empty() ? "" : " ") +
                     bwd_state_name(array_item(vertex_t*, record->states, i));
    return names;
}

/* ---- the class answer ---- */

TEST(BwdReadEquivStates, AReducedStateInTwoClassesPutsAllItsMembersIntoBoth) {
    // pre-minimised: the state after a+ keeps the two states after x+ or y+
    converted c(parallel_text, 1);
    const std::string answer = "minimiser banner\n#begin_classes 2\n"
                               "# s_0_0_0_0_0_0_1_1 0\n# s_1_1_0_0_0_0_0_0 0\n"
                               "# s_1_1_0_0_0_0_0_0 1\n# s_0_0_1_1_0_0_0_0 1\n"
                               "# s_0_0_0_0_1_1_0_0 1\n#end_classes\n.i 1\n";
    std::string printed;
    bwd_classes_t* record = read_answer(answer, &printed, 2);
    ASSERT_NE(record, nullptr) << printed;
    const std::string after_a = "s_1_1_0_0_0_0_0_0 s_1_0_0_1_0_0_0_0 s_0_1_1_0_0_0_0_0";
    EXPECT_EQ(class_members(record, 0), "s_0_0_0_0_0_0_1_1 " + after_a);
    EXPECT_EQ(class_members(record, 1), after_a +
                                            " s_0_0_1_1_0_0_0_0 s_0_0_0_0_1_1_0_0"
                                            " s_0_0_0_0_1_0_0_1 s_0_0_0_0_0_1_1_0");
    // the listing wraps before column 79: four names of 17 letters a line
    EXPECT_EQ(printed, "Equivalence classes:\n"
                       " 0 s_0_0_0_0_0_0_1_1 " + after_a + " \n"
                       " 1 " + after_a + " s_0_0_1_1_0_0_0_0 \n"
                       "   s_0_0_0_0_1_1_0_0 s_0_0_0_0_1_0_0_1 s_0_0_0_0_0_1_1_0 \n");
    free_record(record);
}

TEST(BwdReadEquivStates, MalformedAnswersLeaveNothing) {
    converted c(handshake_text, 0);
    const struct {
        const char* answer;
        const char* message;
    } rows[] = {
        {"", "no class information in minimizer output\n"},
        {"#begin_classes 1\n# s_0_0_0_1 -1\n",
         "invalid class information in minimizer output:\n# s_0_0_0_1 -1\n"},
        {"#begin_classes 1\n# s_0_0_0_1\n",
         "invalid class information in minimizer output:\n# s_0_0_0_1\n"},
        {"#begin_classes 1\n# s_0_0_0_1 0\n# s_1_0_0_0 0\n",
         "not enough states in class information in minimizer output (2 vs. 4)\n"},
    };
    for (const auto& row : rows) {
        std::string printed;
        EXPECT_EQ(read_answer(row.answer, &printed), nullptr) << row.answer;
        EXPECT_EQ(printed, row.message) << row.answer;
    }
    // a whole line, however long, is one line
    std::string printed;
    const std::string long_name(600, 'q');
    EXPECT_EQ(read_answer("#begin_classes 1\n# " + long_name + " 0\n", &printed), nullptr);
    EXPECT_EQ(printed, "invalid class information in minimizer output:\n# " + long_name + " 0\n");
}

/* ---- liveness warnings and marking pairs ---- */

TEST(BwdMarkingPairs, NoMoveLeavingAClassGivesNothing) {
    converted c(parallel_text, 0);
    bwd_classes_t* r = c.record();
    EXPECT_EQ(c.followup(r, [](astg_scode) { return 0; }), "");
    ASSERT_NE(marking_pairs, nullptr);
    EXPECT_EQ(array_length(marking_pairs), 0);
    free_record(r);
}

TEST(BwdMarkingPairs, ANewConversionDropsThePairsWithTheMarkingsTheyHold) {
    converted c(handshake_text, 0);
    astg_scode r_bit = c.bit("r");
    bwd_classes_t* r = c.record();
    c.followup(r, [r_bit](astg_scode code) { return (code & r_bit) ? 1 : 0; });
    free_record(r);
    ASSERT_EQ(pairs_text(), "s0:1>s1:1 s1:1>s0:1");
    converted next(parallel_text, 0);
    EXPECT_EQ(marking_pairs, nullptr);
}

TEST(BwdMarkingPairs, ConcurrentExitsWarnOncePerGraphAndPairTheBoundaryMarkings) {
    // class 0: x and y low with a low or rising; everything else class 1
    converted c(parallel_text, 0);
    converted other(parallel_text, 0);
    astg_scode xy = c.bit("x") | c.bit("y");
    auto klass = [xy](astg_scode code) { return (code & xy) ? 1 : 0; };
    const std::regex warning("warning: the STG may not be live \\(multiple exit point\\): "
                             "may need constraint ([xy])\\+ -> ([xy])\\+\n");
    bwd_classes_t* r = c.record();
    std::string first = c.followup(r, klass);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(first, m, warning)) << first;
    EXPECT_NE(m[1], m[2]);
    // after a+, x+ and y+ lead into class 1; x- and y- each lead back
    EXPECT_EQ(pairs_text(), "s0:1>s1:2 s1:1>s0:1 s1:1>s0:1");
    EXPECT_EQ(c.followup(r, klass), "");
    free_record(r);
    // another graph hears it again
    bwd_classes_t* r2 = other.record();
    EXPECT_EQ(other.followup(r2, klass), first);
    free_record(r2);
}

TEST(BwdMarkingPairs, AGraphMadeAfterTheWarnedOneWentHearsTheWarningAgain) {
    auto warn = [](astg_graph_t** kept) {
        converted c(parallel_text, 0);
        astg_scode xy = c.bit("x") | c.bit("y");
        bwd_classes_t* r = c.record();
        std::string err = c.followup(r, [xy](astg_scode code) { return (code & xy) ? 1 : 0; });
        free_record(r);
        *kept = c.astg;
        return err;
    };
    astg_graph_t *first_graph, *second_graph;
    std::string first = warn(&first_graph);
    EXPECT_NE(first, "");
    EXPECT_EQ(warn(&second_graph), first) << (first_graph == second_graph ? "same address" : "");
}

TEST(BwdMarkingPairs, MovesCarryingAnExcludedTransitionJoinNothing) {
    converted c(parallel_text, 0);
    astg_scode a = c.bit("a");
    auto klass = [a](astg_scode code) { return code == 0 ? 0 : 1; };
    (void)a;
    st_table_t* excluded = st_init_table(st_ptrcmp, st_ptrhash);
    st_insert(excluded, (const char*)astg_test::trans(c.astg, "a+"), nullptr);
    array_t* exclusions = array_make(st_table_t*, 1);
    array_store_last(st_table_t*, exclusions, excluded);
    bwd_classes_t* r = c.record();
    c.followup(r, klass, exclusions);
    // into the initial state by x- or y-; out of it only by a+, excluded
    EXPECT_EQ(pairs_text(), "s1:1>s0:1 s1:1>s0:1");
    bwd_free_exclusion_sets(exclusions);
    free_record(r);
}

TEST(BwdMarkingPairs, BoundaryMarkingsNotOneFiringApartMakeNoRecord) {
    // the handshake in classes r=0 and r=1; the state after r+ is given the
    // markings of the state after a+, two firings away from the initial one
    converted c(handshake_text, 0);
    astg_scode r_bit = c.bit("r"), a_bit = c.bit("a");
    bwd_classes_t* r = c.record();
    vertex_t *after_r = nullptr, *after_a = nullptr;
    for (int i = 0; i < array_length(r->states); i++) {
        vertex_t* state = array_item(vertex_t*, r->states, i);
        astg_scode code = converted::code_of(state);
        if (code == r_bit)
            after_r = state;
        if (code == (r_bit | a_bit))
            after_a = state;
    }
    ASSERT_TRUE(after_r && after_a);
    char *own, *borrowed;
    st_lookup(global_state_marking, (const char*)after_r, &own);
    st_lookup(global_state_marking, (const char*)after_a, &borrowed);
    st_insert(global_state_marking, (const char*)after_r, borrowed);
    c.followup(r, [r_bit](astg_scode code) { return (code & r_bit) ? 1 : 0; });
    st_insert(global_state_marking, (const char*)after_r, own);
    EXPECT_EQ(pairs_text(), "s1:1>s0:1");
    free_record(r);
}

/* ---- astg_state_min in a child process ---- */

struct scratch_dir {
    fs::path dir;
    scratch_dir() {
        dir = fs::temp_directory_path() / ("bwd_state_min_" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "bin");
        fs::copy_file(std::string(getenv("TESTS_DIR")) + "/data/csc.g", dir / "csc.g");
    }
    ~scratch_dir() { fs::remove_all(dir); }
    void place_minimiser() const { fs::copy_file(STANDIN_STAMINA, dir / "bin" / "plomb"); }
    std::string masked(const std::string& text) const {
        return std::regex_replace(text, std::regex(dir.string() + "/QUOR[A-Z]{3}[0-9]+_[A-Za-z0-9]{8}"),
                                  "‹T›");
    }
    // Only csc.g, bin/ and what the test wrote are left.
    int entries() const {
        return (int)std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    }
};

// The child's work: the lines through the interpreter, in the scratch
// directory with only its bin/ on PATH; the status of the last line.
int run_lines(const scratch_dir& scratch, const std::vector<std::string>& lines) {
    setenv("PATH", (scratch.dir / "bin").c_str(), 1);
    setenv("TMPDIR", scratch.dir.c_str(), 1);
    if (chdir(scratch.dir.c_str()) != 0)
        return 99;
    network_t* network = network_alloc();
    int status = 0;
    for (const std::string& line : lines)
        status = com_execute(&network, line.c_str());
    fflush(stdout);
    network_free(network);
    return status;
}

TEST(BwdStateMinCommand, AMissingOrFailingMinimiserIsReportedWithItsCommandLine) {
    for (bool absent : {true, false}) {
        scratch_dir scratch;
        if (!absent)
            scratch.place_minimiser();
        quor_test::ChildRun run = quor_test::run_in_child([&] {
            if (!absent)
                setenv("STANDIN_FAIL", "exit", 1);
            return run_lines(scratch, {"read_astg csc.g", "astg_to_stg", "astg_state_min"});
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(scratch.masked(run.err),
                  "Warning: this command is obsolete; use astg_csc\n"
                  "state minimization program returned non-zero exit status\n"
                  "plomb -c  < ‹T› > ‹T›\n")
            << (absent ? "absent" : "failing");
        EXPECT_EQ(scratch.entries(), 2) << "temporary files left";
    }
}

TEST(BwdStateMinCommand, PauseWaitsForTheUserAndKeepsTheNamedFile) {
    scratch_dir scratch;
    const std::string err_file = quor_test::new_output_file();
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(err_file.c_str(), "w", stderr))
            _exit(126);
        quorerr = stderr;
        int status = run_lines(scratch, {"read_astg csc.g", "astg_to_stg",
                                         "astg_state_min -p answer.kiss"});
        fflush(stderr);
        _exit(status);
    }
    int wait_status = 0;
    ASSERT_EQ(waitpid(pid, &wait_status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(wait_status));
    EXPECT_EQ(scratch.masked(quor_test::file_text(err_file)),
              "Warning: this command is obsolete; use astg_csc\n"
              "please issue\nplomb -c  < ‹T› > answer.kiss\nand then\nkill -CONT " +
                  std::to_string(pid) + "\n");
    {
        std::ofstream answer(scratch.dir / "answer.kiss");
        answer << "#begin_classes 4\n# s_0_0_0_0_0_1 0\n# s_1_0_0_0_0_0 0\n# s_0_1_0_0_0_0 0\n"
                  "# s_0_0_1_0_0_0 1\n# s_0_0_0_1_0_0 2\n# s_0_0_0_0_1_0 3\n#end_classes\n";
    }
    kill(pid, SIGCONT);
    ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 0);
    std::string err = quor_test::file_text(err_file);
    EXPECT_EQ(err.substr(err.size() - 11), "continuing\n");
    EXPECT_TRUE(fs::exists(scratch.dir / "answer.kiss"));
    EXPECT_EQ(scratch.entries(), 3) << "temporary files left";
    remove(err_file.c_str());
}

/* ---- state-signal insertion ---- */

// The handshake with the marking pairs of classes {A, D} and {B, C}, and an
// encoded graph of the two classes s0 and s1.
struct inserting {
    converted c;
    stg_t* encoded = stg_alloc();
    inserting(const char* code0, const char* code1, const char* text = handshake_text)
        : c(text, 0) {
        bwd_classes_t* r = c.record();
        astg_scode r_bit = c.bit("r");
        c.followup(r, [=](astg_scode code) { return (code & r_bit) ? 1 : 0; });
        free_record(r);
        vertex_t* s0 = stg_create_state(encoded, "s0", code0);
        stg_create_state(encoded, "s1", code1);
        stg_set_start(encoded, s0);
    }
    ~inserting() { stg_free(encoded); }
    // What the insertion printed on quorerr, and on quorout at the level.
    std::string insert(int preserve, std::string* out = nullptr, int level = 0) {
        std::string printed;
        astg_debug_flag = level;
        std::string err = astg_test::quorerr_of([&] {
            printed = astg_test::stdout_of([&] {
                FILE* saved = quorout;
                quorout = stdout;
                bwd_add_state(encoded, c.astg, preserve);
                fflush(stdout);
                quorout = saved;
            });
        });
        astg_debug_flag = 0;
        if (out)
            *out = printed;
        return err;
    }
    std::string written() {
        FILE* file = tmpfile();
        astg_write(c.astg, 1, file);
        rewind(file);
        std::string text;
        for (int ch; (ch = getc(file)) != EOF;)
            text += (char)ch;
        fclose(file);
        return text;
    }
};

TEST(BwdAddState, DifferingCodesPutAStateSignalBetweenTwoDummies) {
    inserting h("0", "1");
    ASSERT_EQ(pairs_text(), "s0:1>s1:1 s1:1>s0:1");
    std::string trace;
    EXPECT_EQ(h.insert(1, &trace, 2), "");
    // the reset's own lines, then per pair its markings, places,
    // transitions and rerouted arcs; the constraints report themselves
    EXPECT_EQ(trace, "r: 0x2\na: 0x1\n"
                     "marking pair from s0 to s1\nfrom s_0_0_0_1\nto s_1_0_0_0\n"
                     "new marked places: <r+,a+>\nfrom transitions: r+\n"
                     "replacing r+ <r+,a+> with\n"
                     "             dummy/2 <dummy/2,a+> and\n"
                     "    adding constraint r+ -> dummy/1\n"
                     "             r+ <r+,dummy/1> dummy/1\n"
                     "    adding constraint dummy/1 -> is0+/1\n"
                     "    adding constraint is0+/1 -> dummy/2\n"
                     "marking pair from s1 to s0\nfrom s_0_1_0_0\nto s_0_0_1_0\n"
                     "new marked places: <r-,a->\nfrom transitions: r-\n"
                     "replacing r- <r-,a-> with\n"
                     "             dummy/4 <dummy/4,a-> and\n"
                     "    adding constraint r- -> dummy/3\n"
                     "             r- <r-,dummy/3> dummy/3\n"
                     "    adding constraint dummy/3 -> is0-/2\n"
                     "    adding constraint is0-/2 -> dummy/4\n"
                     "marking place a- -> r+\n");
    // is0 rises between r+ and a+ (s0 to s1) and falls between r- and a-
    EXPECT_EQ(h.written(), ".model t.g\n.inputs r\n.outputs a is0\n.dummy dummy\n.graph\n"
                           "r+ dummy/1\na+ r-\nr- dummy/3\na- r+\n"
                           "dummy/1 is0+/1\ndummy/2 a+\nis0+/1 dummy/2\n"
                           "dummy/3 is0-/2\ndummy/4 a-\nis0-/2 dummy/4\n"
                           ".marking {<a-,r+>}\n.end\n");
    EXPECT_EQ(h.c.astg->has_marking, 1);
}

TEST(BwdAddState, EqualCodesInsertOnlyTheDummiesAndNoMarkingWithoutPreserve) {
    inserting h("0", "0");
    EXPECT_EQ(h.insert(0), "");
    EXPECT_EQ(h.written(), ".model t.g\n.inputs r\n.outputs a is0\n.dummy dummy\n.graph\n"
                           "r+ dummy/1\na+ r-\nr- dummy/3\na- r+\n"
                           "dummy/1\ndummy/2 a+\ndummy/3\ndummy/4 a-\n.end\n");
    EXPECT_EQ(h.c.astg->has_marking, 0);
}

TEST(BwdAddState, ASignalNamedDummyGivesTheNameDummy_) {
    inserting h("0", "1",
                ".inputs r\n.outputs a\n.dummy dummy\n.graph\nr+ dummy\ndummy a+\na+ r-\nr- a-\n"
                "a- r+\n.marking {<a-,r+>}\n.end\n");
    h.insert(1);
    EXPECT_NE(astg_find_trans(h.c.astg, "dummy_", ASTG_DUMMY_X, 1, 0), nullptr);
    EXPECT_NE(astg_find_trans(h.c.astg, "dummy_", ASTG_DUMMY_X, 2, 0), nullptr);
}

TEST(BwdAddState, PairsThatCannotBeInsertedAreReported) {
    const std::string not_live = "internal error: the STG will not be live:\n"
                                 "there is no place marked in all\n";
    // a pair naming a state the encoded graph lacks is passed over
    {
        inserting h("0", "1");
        bwd_marking_pair_t* p = array_item(bwd_marking_pair_t*, marking_pairs, 0);
        FREE(p->to_name);
        p->to_name = util_strsav("s9");
        EXPECT_EQ(h.insert(1), "");
        EXPECT_EQ(astg_find_trans(h.c.astg, "dummy", ASTG_DUMMY_X, 3, 0), nullptr);
    }
    // to markings equal to the from markings: no new marked place
    {
        inserting h("0", "1");
        bwd_marking_pair_t* p = array_item(bwd_marking_pair_t*, marking_pairs, 0);
        array_free(p->to_markings);
        p->to_markings = array_dup(p->from_markings);
        std::string err = h.insert(1);
        EXPECT_EQ(err.substr(0, not_live.size()), not_live) << err;
        EXPECT_NE(err.find("that is not marked in some\n"), std::string::npos);
    }
    // from markings that enable nothing marking the new places
    {
        inserting h("0", "1");
        bwd_marking_pair_t* p = array_item(bwd_marking_pair_t*, marking_pairs, 0);
        array_free(p->from_markings);
        p->from_markings = array_dup(
            array_item(bwd_marking_pair_t*, marking_pairs, 1)->to_markings);
        EXPECT_EQ(h.insert(1), "internal error: no from transitions\n");
        EXPECT_NE(astg_find_trans(h.c.astg, "is0", ASTG_POS_X, 1, 0), nullptr);
    }
}

} // namespace
