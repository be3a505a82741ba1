// Partitioning signals: the consistency test of a signal set over hand-made
// classes of the handshake's states, the exclusion sets of choice places,
// and the search for a low-cost set in its modes.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "astg/astg.h"
#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "astg_test_support.h"
#include "espresso/espresso.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

namespace {

const bool started = quor_test::start_environment_once();

const char* const handshake_text = ".inputs r\n.outputs a\n.graph\nr+ a+\na+ r-\nr- a-\na- r+\n"
                                   ".marking {<a-,r+>}\n.end\n";

// A converted graph with its unreduced states A (r=0 a=0), B, C, D in
// firing order and a class record built over them; a is bit 1, r bit 2.
struct partitioned {
    astg_graph_t* astg;
    stg_t* reduced = nullptr;
    std::vector<vertex_t*> states; // A B C D
    bwd_classes_t record{nullptr, nullptr, nullptr};

    explicit partitioned(const std::string& text) : astg(astg_test::graph_from_text(text)) {
        astg_scode code = 0;
        astg_initial_state(astg, &code);
        reduced = bwd_astg_to_stg(astg, code, 0, 0);
        vertex_t* state = (vertex_t*)g_get_g_slot_static(global_orig_stg, STG_START_STATE);
        for (int i = 0; i < 4; i++) {
            states.push_back(state);
            for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next)
                if (g_e_dest((edge_t*)item->data) != state) {
                    state = g_e_dest((edge_t*)item->data);
                    break;
                }
        }
    }
    // Classes as strings of state letters, e.g. {"DA", "BC"}.
    void classes(const std::vector<std::string>& family) {
        release_record();
        record.states = array_make(vertex_t*, 0);
        record.index = st_init_table(st_ptrcmp, st_ptrhash);
        for (int i = 0; i < (int)states.size(); i++) {
            array_store_last(vertex_t*, record.states, states[i]);
            st_insert(record.index, (const char*)states[i], (char*)(intptr_t)i);
        }
        record.classes = sf_new((int)family.size(), (int)states.size());
        for (const std::string& members : family) {
            set_t set = set_new((int)states.size());
            for (char letter : members)
                set_insert(set, letter - 'A');
            sf_addset(record.classes, set);
            set_free(set);
        }
    }
    void release_record() {
        if (record.states) {
            array_free(record.states);
            st_free_table(record.index);
            sf_free(record.classes);
        }
        record = {nullptr, nullptr, nullptr};
    }
    ~partitioned() {
        release_record();
        stg_free(reduced);
        astg_delete(astg);
    }

    // The names of the states A, B, C and D.
    std::array<std::string, 4> names() const {
        return {bwd_state_name(states[0]), bwd_state_name(states[1]), bwd_state_name(states[2]),
                bwd_state_name(states[3])};
    }

    // The test of one signal set: "A0 B1 ..." or "none".
    std::string check(astg_scode signals) {
        int n = (int)states.size(), k = record.classes->count;
        array_t* candidates = array_make(set_t, n);
        for (int i = 0; i < n; i++)
            array_store_last(set_t, candidates, set_new(k));
        set_t visited = set_new(n);
        array_t* exclusions =
            bwd_exclusion_sets(astg, global_orig_stg, global_edge_trans, global_state_marking,
                               global_orig_stg_names);
        int* assignment = check_partitions(global_orig_stg, &record, signals, visited, candidates,
                                           exclusions, global_edge_trans, global_state_marking,
                                           global_orig_stg_names);
        std::string text = assignment ? "" : "none";
        for (int i = 0; assignment && i < n; i++)
            text += std::string(i ? " " : "") + (char)('A' + i) + std::to_string(assignment[i]);
        FREE(assignment);
        bwd_free_exclusion_sets(exclusions);
        set_free(visited);
        for (int i = 0; i < n; i++)
            set_free(array_item(set_t, candidates, i));
        array_free(candidates);
        return text;
    }

    // partition_states in the given modes at the debug level: its table as
    // "A0 B1 ..." or "none", and what it printed on quorout and quorerr.
    std::string partition(int cover, int greedy, int removal, int bdd, std::string* printed,
                          int level = 0) {
        FILE *out = quorout, *err = quorerr;
        quorout = quorerr = stdout;
        st_table_t* table = nullptr;
        astg_debug_flag = level;
        std::string text = astg_test::stdout_of([&] {
            table = partition_states(astg, global_orig_stg, &record, cover, greedy, removal, 4096,
                                     bdd, global_edge_trans, global_state_marking,
                                     global_orig_stg_names);
        });
        astg_debug_flag = 0;
        quorout = out;
        quorerr = err;
        if (printed)
            *printed = text;
        if (!table)
            return "none";
        std::string result;
        for (int i = 0; i < (int)states.size(); i++) {
            int klass = -1;
            st_lookup_int(table, (const char*)states[i], &klass);
            result += std::string(i ? " " : "") + (char)('A' + i) + std::to_string(klass);
        }
        st_free_table(table);
        return result;
    }
};

constexpr astg_scode a_bit = 1, r_bit = 2;

TEST(BwdCheckPartitions, ClassesAgreeWithTheSeparatingSignals) {
    partitioned p(handshake_text);
    ASSERT_EQ(p.states.size(), 4u);
    ASSERT_NE(p.states[0], p.states[2]);
    const struct {
        const char* what;
        std::vector<std::string> family;
        astg_scode signals;
        const char* expected;
    } rows[] = {
        {"a separates A->B and C->D", {"DA", "BC"}, a_bit, "A0 B1 C1 D0"},
        {"no signal: every move silent, one class holds all", {"ABCD", "A"}, 0, "A0 B0 C0 D0"},
        {"no signal: the two classes cannot hold", {"DA", "BC"}, 0, "none"},
        {"r leaves A->B silent, A's only class fails", {"DA", "BC"}, r_bit, "none"},
        {"one input cube out of class 0 into classes that share nothing", {"AB", "CD"},
         a_bit | r_bit, "none"},
        {"both signals with the right classes", {"DA", "BC"}, a_bit | r_bit, "A0 B1 C1 D0"},
    };
    for (const auto& row : rows) {
        p.classes(row.family);
        EXPECT_EQ(p.check(row.signals), row.expected) << row.what;
    }
}

TEST(BwdCheckPartitions, RemovalsAreTracedInClosureOrder) {
    partitioned p(handshake_text);
    p.classes({"DA", "BC"});
    astg_debug_flag = 4;
    FILE* saved = quorout;
    quorout = stdout;
    std::string out = astg_test::stdout_of([&] { EXPECT_EQ(p.check(r_bit), "none"); });
    quorout = saved;
    astg_debug_flag = 0;
    /* with r only A->B and C->D are silent: A loses class 0 for B; the
       stripping runs take class 1 from B (reached from A) and 0 from D
       (reached from C); C loses 1 for D */
    const auto [a, b, c, d] = p.names();
    EXPECT_EQ(out.substr(0, out.find("examining")),
              "Removing 0 from " + a + " due to " + b + "\nRemoving 1 from " + b +
                  "\nRemoving 0 from " + d + "\nRemoving 1 from " + c + " due to " + d + "\n");
    EXPECT_NE(out.find("aborting due to state " + b + "\n"), std::string::npos) << out;
}

// One closure on its own walks the graph's moves. With r only, A->B is
// silent and B is not in class 0: without the removal flag B is not entered
// and A loses class 0 because of it (answer 0); with the flag B is entered
// and keeps its class 1, and A loses class 0 as its frame ends (answer 1).
TEST(BwdCheckPartitions, ASingleClosureFollowsTheSilentMovesOfTheGraph) {
    partitioned p(handshake_text);
    p.classes({"DA", "BC"});
    const int start[4] = {0, 1, 1, 0}; // A, B, C, D: the class each starts in
    for (int remove = 0; remove < 2; remove++) {
        array_t* candidates = array_make(set_t, 4);
        for (int i = 0; i < 4; i++) {
            set_t set = set_new(2);
            set_insert(set, start[i]);
            array_store_last(set_t, candidates, set);
        }
        set_t visited = set_new(4);
        int answer = check_this_partition_recur(p.states[0], 0, &p.record, r_bit, visited,
                                                candidates, remove, global_edge_trans,
                                                global_state_marking);
        EXPECT_EQ(answer, remove) << remove;
        EXPECT_TRUE(setp_empty(array_item(set_t, candidates, 0))) << remove;
        EXPECT_TRUE(is_in_set(array_item(set_t, candidates, 1), 1)) << remove;
        EXPECT_TRUE(is_in_set(visited, 0)) << remove;
        EXPECT_EQ(is_in_set(visited, 1) != 0, remove == 1);
        EXPECT_FALSE(is_in_set(visited, 2) || is_in_set(visited, 3)) << remove;
        set_free(visited);
        for (int i = 0; i < 4; i++)
            set_free(array_item(set_t, candidates, i));
        array_free(candidates);
    }
}

TEST(BwdExclusionSets, ChoicePlacesForbidTheirTransitionsInTurn) {
    const struct {
        const char* what;
        const char* text;
        const char* expected;
    } rows[] = {
        {"no choice place", handshake_text, "{}"},
        {"a marked choice place",
         ".inputs a b\n.outputs c\n.graph\np0 a+ b+\na+ c+\nb+ c+/1\nc+ a-\nc+/1 b-\na- c-\n"
         "b- c-/1\nc- p0\nc-/1 p0\n.marking {p0}\n.end\n",
         "{b+} {a+}"},
        {"an equal list of a second state is dropped",
         ".inputs a b x\n.outputs c\n.graph\np0 a+ b+\na+ c+\nb+ c+/1\nc+ a-\nc+/1 b-\na- c-\n"
         "b- c-/1\nc- p0\nc-/1 p0\nx+ x-\nx- x+\n.marking {p0 <x-,x+>}\n.end\n",
         "{b+} {a+}"},
    };
    for (const auto& row : rows) {
        astg_graph_t* astg = astg_test::graph_from_text(row.text);
        ASSERT_NE(astg, nullptr) << row.what;
        astg_scode code = 0;
        astg_initial_state(astg, &code);
        stg_t* reduced = bwd_astg_to_stg(astg, code, 0, 0);
        array_t* sets = bwd_exclusion_sets(astg, global_orig_stg, global_edge_trans,
                                           global_state_marking, global_orig_stg_names);
        std::string text;
        for (int i = 0; i < array_length(sets); i++) {
            st_table_t* set = array_item(st_table_t*, sets, i);
            std::string names;
            st_generator_t* gen = st_init_gen(set);
            char* key;
            while (st_gen(gen, &key, nullptr))
                names += std::string(names.empty() ? "" : " ") +
                         astg_trans_name((astg_vertex_t*)key);
            st_free_gen(gen);
            text += std::string(i ? " " : "") + "{" + names + "}";
        }
        EXPECT_EQ(text, row.expected) << row.what;
        bwd_free_exclusion_sets(sets);
        stg_free(reduced);
        astg_delete(astg);
    }
}

TEST(BwdPartitionStates, ModesChooseTheCheapSeparatingSignal) {
    partitioned p(handshake_text);
    p.classes({"DA", "BC"});
    const struct {
        const char* what;
        int cover, greedy, removal;
        const char* expected;
    } rows[] = {
        {"greedy removal: the expensive r goes first", 0, 1, 1, "A0 B1 C1 D0"},
        {"greedy after narrowing", 0, 2, 1, "A0 B1 C1 D0"},
        {"exhaustive removal", 0, 0, 1, "A0 B1 C1 D0"},
        {"addition", 0, 1, 0, "A0 B1 C1 D0"},
        {"cover, then greedy", 1, 1, 1, "A0 B1 C1 D0"},
        {"the cover as the final set", 2, 0, 1, "A0 B1 C1 D0"},
    };
    for (const auto& row : rows) {
        std::string printed;
        EXPECT_EQ(p.partition(row.cover, row.greedy, row.removal, 0, &printed, 1), row.expected)
            << row.what;
        EXPECT_EQ(printed, "selected signals: a (o) (cost 1)\n") << row.what;
    }
}

TEST(BwdPartitionStates, TracesOfTheGreedyRemoval) {
    partitioned p(handshake_text);
    p.classes({"DA", "BC"});
    std::string printed;
    EXPECT_EQ(p.partition(0, 1, 1, 0, &printed, 2), "A0 B1 C1 D0");
    const auto [a, b, c, d] = p.names();
    EXPECT_EQ(printed, "initial signals: 11 r (i) a (o) (cost 101)\n"
                       "trying signals: 01 a (o) (cost 1)\n"
                       "trying signals: 00 (cost 0)\n"
                       "checking final signals: 01 a (o) (cost 1)\n"
                       "selected signals: 01 a (o) (cost 1)\n"
                       "creating marking pair from s0 to s1\n from " + a + "\n to " + b + "\n"
                       "creating marking pair from s1 to s0\n from " + c + "\n to " + d + "\n"
                       "Reduced machine state partitions:\n"
                       " 0 " + a + " " + d + " \n"
                       " 1 " + b + " " + c + " \n");
}

TEST(BwdPartitionStates, NarrowingDropsClassesAcrossInputMoves) {
    /* B in both classes: the move B->C enables the input r, and C can only
       be in class 1, so B is narrowed to class 1 and leaves class 0 */
    partitioned p(handshake_text);
    p.classes({"DAB", "BC"});
    std::string printed;
    EXPECT_EQ(p.partition(0, 2, 1, 0, &printed, 4), "A0 B1 C1 D0");
    const std::string b = p.names()[1];
    EXPECT_EQ(printed.substr(0, printed.find("initial signals")), b + " updated part [1]\n");
    EXPECT_FALSE(is_in_set(sf_set(p.record.classes, 0), 1));
    EXPECT_TRUE(is_in_set(sf_set(p.record.classes, 0), 0));
    EXPECT_TRUE(is_in_set(sf_set(p.record.classes, 1), 1));
    /* without narrowing the family stays */
    p.classes({"DAB", "BC"});
    EXPECT_EQ(p.partition(0, 1, 1, 0, nullptr), "A0 B1 C1 D0");
    EXPECT_TRUE(is_in_set(sf_set(p.record.classes, 0), 1));
}

TEST(BwdPartitionStates, CoverRowsOfTheClassesAndMoves) {
    partitioned p(handshake_text);
    p.classes({"DA", "BC"});
    std::string printed;
    EXPECT_EQ(p.partition(2, 0, 1, 0, &printed, 4), "A0 B1 C1 D0");
    const auto [a, b, c, d] = p.names();
    /* each state: its one class, and not the other; each move leaving its
       class: stay, or the signal it enables (moves inside a class whose
       ends have no other class give no row) */
    std::string rows = " 0: ( " + a + " 0 )\n 1: ! ( " + a + " 1 )\n" +
                       " 2: ( " + b + " 1 )\n 3: ! ( " + b + " 0 )\n" +
                       " 4: ( " + c + " 1 )\n 5: ! ( " + c + " 0 )\n" +
                       " 6: ( " + d + " 0 )\n 7: ! ( " + d + " 1 )\n" +
                       " 8: ! ( " + c + " 1 ) ( " + d + " 1 ) a\n" +
                       " 9: ! ( " + a + " 0 ) ( " + b + " 0 ) a\n";
    EXPECT_EQ(printed.substr(0, rows.size()), rows);
}

TEST(BwdPartitionStates, CostTableDecidesCheapAndExpensive) {
    partitioned p(handshake_text);
    p.classes({"DA", "BC"});
    /* r cheap (an input at 1), a expensive (7): addition takes the sets
       without cheap signals first, so a is chosen although it costs more */
    g_sig_cost = st_init_table(strcmp, st_strhash);
    st_insert(g_sig_cost, "r", (char*)(intptr_t)1);
    st_insert(g_sig_cost, "a", (char*)(intptr_t)7);
    std::string printed;
    EXPECT_EQ(p.partition(0, 1, 0, 0, &printed, 1), "A0 B1 C1 D0");
    EXPECT_EQ(printed, "selected signals: a (o) (cost 7)\n");
    st_free_table(g_sig_cost);
    g_sig_cost = nullptr;
}

TEST(BwdPartitionStates, FailuresAndShortcuts) {
    partitioned p(handshake_text);
    std::string printed;
    p.classes({"ABCD"});
    EXPECT_EQ(p.partition(0, 1, 1, 0, &printed), "A0 B0 C0 D0");
    EXPECT_EQ(printed, "info: the STG has complete state coding (no state coding is necessary)\n");
    p.classes({"DA", "BC"});
    EXPECT_EQ(p.partition(0, 1, 1, 1, &printed), "none");
    EXPECT_EQ(printed, "MDD's not supported\n");
    p.classes({"AB", "CD"});
    EXPECT_EQ(p.partition(0, 1, 1, 0, &printed), "none");
    EXPECT_EQ(printed, "internal error: cannot find a valid partition\n");
    EXPECT_EQ(p.partition(0, 1, 0, 0, &printed), "none");
    EXPECT_EQ(printed, "internal error: cannot find a valid partition\n");
    /* every state settled in class 0: no rows, the empty set */
    p.classes({"ABCD", ""});
    EXPECT_EQ(p.partition(2, 0, 1, 0, &printed), "A0 B0 C0 D0");
    EXPECT_EQ(printed, "empty matrix ???\n");
}

TEST(BwdPartitionStates, SubsetsAndLogarithms) {
    partitioned p(handshake_text);
    const struct {
        int level;
        astg_scode set;
        const char* expected;
    } rows[] = {{0, a_bit | r_bit, " r (i) a (o)\n"},
                {1, r_bit, " r (i) (cost 100)\n"},
                {2, a_bit, " 01 a (o) (cost 1)\n"}};
    for (const auto& row : rows) {
        astg_debug_flag = row.level;
        FILE* saved = quorout;
        quorout = stdout;
        std::string out = astg_test::stdout_of([&] { print_subset(row.set, p.astg); });
        quorout = saved;
        astg_debug_flag = 0;
        EXPECT_EQ(out, row.expected);
    }
    const int logs[][2] = {{1, 0}, {0, 0}, {8, 3}, {9, 4}, {2, 1}, {1 << 30, 30}};
    for (const auto& l : logs)
        EXPECT_EQ(bwd_log2(l[0]), l[1]) << l[0];
}

} // namespace

namespace {

int bits(astg_scode x) { return __builtin_popcount(x); }

// The order of the addition search as the plain walk over every number
// from 1 to the union of the candidates gives it.
std::vector<astg_scode> plain_order(astg_scode cheap, astg_scode costly) {
    std::vector<astg_scode> sets;
    astg_scode all = cheap | costly;
    for (int nc = 0; nc <= bits(cheap); nc++)
        for (int ne = 0; ne <= bits(costly); ne++)
            for (astg_scode x = 1; x <= all; x++)
                if ((x & ~all) == 0 && bits(x & cheap) == nc && bits(x & costly) == ne)
                    sets.push_back(x);
    return sets;
}

TEST(BwdPartitionStates, AdditionVisitsOnlySubsetsInThePlainOrder) {
    const astg_scode cases[][2] = {{0x5, 0x2}, {0x0, 0x1}, {0x8421, 0x1248}, {0xA050, 0x0104}};
    for (const auto& c : cases) {
        std::vector<astg_scode> seen;
        EXPECT_FALSE(bwd_addition_sets(c[0], c[1], [&](astg_scode set) {
            seen.push_back(set);
            return false;
        }));
        EXPECT_EQ(seen, plain_order(c[0], c[1])) << c[0] << " " << c[1];
    }
    /* stops at the first accepted set */
    std::vector<astg_scode> seen;
    EXPECT_TRUE(bwd_addition_sets(0x1, 0x6, [&](astg_scode set) {
        seen.push_back(set);
        return set == 0x6;
    }));
    EXPECT_EQ(seen, (std::vector<astg_scode>{0x2, 0x4, 0x6}));
    /* twenty candidates spread up to bit 31: every nonempty subset once */
    astg_scode cheap = 0, costly = 0;
    for (int i = 0; i < 20; i++)
        (i % 2 ? costly : cheap) |= 1u << (i * 31 / 19);
    long count = 0;
    astg_scode last_bits = 0;
    bool ordered = true;
    bwd_addition_sets(cheap, costly, [&](astg_scode set) {
        count++;
        astg_scode key = (astg_scode)bits(set & cheap) << 8 | bits(set & costly);
        ordered = ordered && key >= last_bits;
        last_bits = key;
        return false;
    });
    EXPECT_EQ(count, (1L << 20) - 1);
    EXPECT_TRUE(ordered);
}

} // namespace
