// Fast extraction: divisor kinds and their shared records, weights, the
// heap and the lazy single-cube search, the extraction loop on small nodes,
// fx_2c_kernel_best's choice protocol, and fx on random networks, which must
// keep every output's function.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../command/child_process.h"
#include "../environment_once.h"
#include "../network/network_test_support.h"
#include "../node/node_test_support.h"
#include "extract/fx_internal.h"
#include "extract_test_support.h"
#include "network/network.h"
#include "simplify/simplify.h"
#include "speed/speed.h"

namespace {

const bool environment_started = quor_test::start_environment_once();

using extract_test::numbers;
using network_test::add_input;
using network_test::add_internal;

/* ------------------------------------------------------------------------ */
/* Helpers                                                                   */
/* ------------------------------------------------------------------------ */

sm_row_t* row_of(const std::vector<int>& columns) {
    sm_row_t* row = sm_row_alloc();
    for (int c : columns)
        sm_row_insert(row, c);
    return row;
}

// A literal column as text: the indexed node's name, primed for column 2i + 1.
std::string literal_text(int column) {
    return std::string(ex_map_index_to_name(column / 2)) + (column % 2 ? "'" : "");
}

std::string cube_text(sm_row_t* cube) {
    std::string text;
    for (sm_element_t* e = cube->first_col; e; e = e->next_col)
        text += (text.empty() ? "" : " ") + literal_text(e->col_num);
    return text;
}

// "c + d:2" for every divisor of the set, in list order, with its weight.
std::string divisors_text(sm_matrix_t* M, ddset_t* set) {
    std::string text;
    for (ddivisor_t* d : set->divisors)
        text += (text.empty() ? "" : ", ") + cube_text(d->cube1) + " + " + cube_text(d->cube2) + ":" +
                std::to_string(fx_compute_divisor_weight(M, d));
    return text;
}

// The matrix and divisor set of every sum-of-products node of a network,
// built as one pass of fx builds them.
struct fx_state_t {
    sm_matrix_t* M;
    ddset_t* set;

    explicit fx_state_t(network_t* network) {
        ex_setup_globals(network, 0);
        M = sm_allocate();
        set = ddset_alloc_init();
        lsGen_t* gen;
        node_t* node;
        foreach_node(network, gen, node) {
            node_function_t f = node_function(node);
            if (f != FUNC_AND && f != FUNC_OR && f != FUNC_COMPLEX)
                continue;
            int first_row = M->last_row ? M->last_row->row_num + 1 : 0;
            fx_node_to_sm(node, M);
            extract_ddivisor(M, nodeindex_indexof(global_node_index, node), first_row, set);
        }
    }
    ~fx_state_t() {
        ddset_free(set);
        fx_free_cubes(M);
        sm_free_space(M);
        ex_free_globals(0);
    }
};

// Inputs a, b, c, ... and one node h over all of them with the given cubes,
// in that order.
network_t* one_node_network(int inputs, const std::vector<std::string>& cubes) {
    network_t* network = network_alloc();
    std::vector<node_t*> in;
    for (int i = 0; i < inputs; i++)
        in.push_back(add_input(network, std::string(1, (char)('a' + i)).c_str()));
    node_t* h = add_internal(network, "h", in, cubes);
    network_test::add_output(network, h, "out");
    return network;
}

node_t* node_named(network_t* network, const char* name) { return network_find_node(network, name); }

// The functions of the internal nodes other than h, in list order.
std::string new_nodes(network_t* network) {
    std::string text;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL && std::string(node->name) != "h")
            text += (text.empty() ? "" : " | ") + node_test::rhs(node);
    }
    return text;
}

/* ------------------------------------------------------------------------ */
/* Divisors                                                                  */
/* ------------------------------------------------------------------------ */

TEST(FxDivisor, KindAndCubeOrder) {
    /* columns: variable v has 2v and 2v + 1 */
    struct Case {
        std::vector<int> cube1, cube2;
        int dtype;
        const char* first; // cube1 after the decision
    };
    const Case cases[] = {
        {{4}, {2}, 0, "2"},              // a + b, the smaller column first
        {{0, 2}, {1, 3}, 1, "0 2"},      // a b + a' b'
        {{1, 2}, {0, 3}, 1, "0 3"},      // a' b + a b', reordered
        {{0, 2}, {1, 4}, 2, "0 2"},      // a b + a' c
        {{0, 2}, {4, 6}, 3, "0 2"},      // a b + c d
        {{4, 6}, {0, 2}, 3, "0 2"},      // reordered by first column
        {{6}, {0, 2}, 4, "6"},           // the shorter stays first
        {{4, 6, 8}, {0, 2, 10}, 4, "0 2 10"},
    };
    for (const Case& t : cases) {
        ddivisor_t* d = ddivisor_alloc();
        d->cube1 = row_of(t.cube1);
        d->cube2 = row_of(t.cube2);
        decide_dtype(d);
        EXPECT_EQ(d->dtype, t.dtype) << numbers(d->cube1);
        EXPECT_EQ(numbers(d->cube1), t.first);
        ddivisor_free(d);
    }
}

TEST(FxDivisor, CommonLiteralsLeaveTheCubesAndCountAsBase) {
    sm_row_t* r1 = row_of({0, 2, 4});
    sm_row_t* r2 = row_of({0, 6});
    int base = -1;
    ddivisor_t* d = gen_ddivisor(r1, r2, &base);
    EXPECT_EQ(numbers(d->cube1), "6"); // the shorter first
    EXPECT_EQ(numbers(d->cube2), "2 4");
    EXPECT_EQ(base, 1);
    ddivisor_free(d);
    sm_row_free(r1);
    sm_row_free(r2);
}

TEST(FxDivisor, ComplementsOfKindsOneAndTwoShareOneRecord) {
    /* each node's cube pairs: equal, complement or unrelated divisors; the
       set's records with their occurrence phases */
    /* cubes over a, b, c, d, e */
    struct Pairs {
        std::vector<std::string> cubes;
        std::string expected;
    };
    const Pairs tables[] = {
        {{"11--1", "00--1", "10--0", "01--0"}, "a b + a' b' (0 1)"},
        {{"11--1", "0-1-1", "10--0", "0-0-0"}, "a b + a' c (0 1)"},
        {{"11--1", "--111", "11--0", "--110"}, "a b + c d (0 0)"},
        {{"11--1", "--111", "1-1-0", "-1-10"}, "a b + c d (0) | a c + b d (0)"},
    };
    for (const Pairs& t : tables) {
        SCOPED_TRACE(t.expected);
        network_t* network = one_node_network(5, t.cubes);
        fx_state_t state(network);
        /* the records with at least two occurrences or of the pairs 0-1, 2-3 */
        std::string text;
        for (ddivisor_t* d : state.set->divisors) {
            bool pair_01_or_23 = false;
            for (ddivisor_cell_t* cell : d->cells)
                pair_01_or_23 |= (cell->row1->row_num == 0 && cell->row2->row_num == 1) ||
                                 (cell->row1->row_num == 2 && cell->row2->row_num == 3);
            if (!pair_01_or_23)
                continue;
            std::string phases;
            for (ddivisor_cell_t* cell : d->cells)
                phases += (phases.empty() ? "" : " ") + std::to_string(cell->phase);
            text += (text.empty() ? "" : " | ") + cube_text(d->cube1) + " + " + cube_text(d->cube2) + " (" +
                    phases + ")";
        }
        EXPECT_EQ(text, t.expected);
        network_free(network);
    }
}

TEST(FxDivisor, WeightsOfTheFourCubeNode) {
    /* h = a c + a d + b c + b d, cubes in that order */
    network_t* network = one_node_network(4, {"1-1-", "1--1", "-11-", "-1-1"});
    {
        fx_state_t state(network);
        EXPECT_EQ(divisors_text(state.M, state.set), "c + d:2, a + b:2, a c + b d:-1, a d + b c:-1");
    }

    /* c + d, created first, is extracted; a + b then weighs 0 and is dropped */
    {
        fx_state_t state(network);
        fast_extract(state.M, state.set);
        EXPECT_TRUE(state.set->divisors.empty());
    }
    EXPECT_EQ(new_nodes(network), "c + d");
    network_free(network);
}

TEST(FxDivisor, KindZeroCountsTheRowsOfTheComplement) {
    /* f = a c + b c + a' b' d: a + b has one occurrence of base 1 and one row
       holding a' b', so it weighs 1 */
    network_t* network = one_node_network(4, {"1-1-", "-11-", "00-1"});
    fx_state_t state(network);
    EXPECT_EQ(divisors_text(state.M, state.set).substr(0, 9), "a + b:1, ");
    network_free(network);
}

TEST(FxDivisor, OneCubeNodeHasNoOccurrenceButARecord) {
    network_t* network = one_node_network(3, {"111"});
    fx_state_t state(network);
    EXPECT_TRUE(state.set->divisors.empty());
    ASSERT_NE(state.M->first_row, nullptr);
    EXPECT_NE(row_cube(state.M->first_row), nullptr);
    EXPECT_EQ(row_cube(state.M->first_row)->node_index, nodeindex_indexof(global_node_index, node_named(network, "h")));
    network_free(network);
}

TEST(FxDivisor, LengthFilterDropsLongDivisors) {
    /* a b c x + a b c y + d x + d y: with cube1 limited to 1 literal and
       cube2 to 2, only x + y is kept */
    network_t* network = one_node_network(6, {"111-1-", "111--1", "---11-", "---1-1"});
    FX_DELETE = 1;
    LENGTH1 = 1;
    LENGTH2 = 2;
    {
        fx_state_t state(network);
        EXPECT_EQ(divisors_text(state.M, state.set), "e + f:4");
    }
    FX_DELETE = 0;
    LENGTH1 = LENGTH2 = 5;
    network_free(network);
}

TEST(FxDivisor, TimeOutStopsOccurrenceGeneration) {
    network_t* network = one_node_network(4, {"1-1-", "1--1", "-11-", "-1-1"});
    twocube_timeout_occured = 1;
    {
        fx_state_t state(network);
        ASSERT_EQ(state.set->divisors.size(), 1u); // the first pair only
    }
    twocube_timeout_occured = 0;
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* Heap and single-cube divisors                                             */
/* ------------------------------------------------------------------------ */

TEST(FxHeap, KeepsItsOrderUnderRandomInsertsAndDeletions) {
    std::mt19937 random(7);
    heap_t* heap = heap_alloc();
    std::multiset<int> keys;
    for (int step = 0; step < 2000; step++) {
        if (keys.empty() || random() % 3) {
            int key = (int)(random() % 50);
            insert_heap(heap, key, new int(key));
            keys.insert(key);
        } else {
            heap_entry_t* top = deletemax_heap(heap);
            ASSERT_EQ(top->key, *keys.rbegin());
            ASSERT_EQ(*(int*)top->item, top->key);
            keys.erase(std::prev(keys.end()));
            delete (int*)top->item;
            FREE(top);
        }
        ASSERT_EQ(heap->count, (int)keys.size());
    }
    heap_free(heap, [](void* item) { delete (int*)item; });
}

TEST(FxHeap, EqualKeysStopTheSift) {
    /* the first of equal keys stays on top; the sentinel is never returned */
    const char* items[] = {"first", "second", "third"};
    heap_t* heap = heap_alloc();
    EXPECT_EQ(findmax_heap(heap), nullptr);
    EXPECT_EQ(deletemax_heap(heap), nullptr);
    insert_heap(heap, 5, (void*)items[0]);
    insert_heap(heap, 5, (void*)items[1]);
    insert_heap(heap, 3, (void*)items[2]);
    EXPECT_EQ(findmax_heap(heap), items[0]);
    heap_entry_t* top = deletemax_heap(heap);
    FREE(top);
    /* the last entry (3) moved to the top and sank below the left child */
    EXPECT_EQ(findmax_heap(heap), items[1]);
    heap_free(heap, nullptr);
}

TEST(FxSdivisor, OnlyAPairAboveTheWeightIsReturned) {
    /* columns 0 and 2 (5 rows each) share rows 0..2; 4 and 6 are short */
    sm_matrix_t* M =
        extract_test::matrix_of({{0, 2}, {0, 2}, {0, 2}, {0, 4}, {0, 6}, {2, 4}, {2, 6}});
    const int cases[][2] = {{1, 0}, {0, 1}, {-1, 1}}; // w, found
    for (const auto& t : cases) {
        sdset_t* sdset = sdset_alloc();
        sdivisor_t* s = extract_sdivisor(M, sdset, t[0]);
        EXPECT_EQ(s != nullptr, t[1] == 1) << "w " << t[0];
        if (s) {
            EXPECT_EQ(std::to_string(s->col1) + " " + std::to_string(s->col2) + " " +
                          std::to_string(s->coincidence),
                      "0 2 3");
            sdivisor_free(s);
        }
        sdset_free(sdset);
    }

    /* the refused candidate waits in the heap; once a row went away its
       coincidence (2) is recomputed and it is not taken */
    sdset_t* sdset = sdset_alloc();
    EXPECT_EQ(extract_sdivisor(M, sdset, 1), nullptr);
    EXPECT_EQ(sdset->heap->count, 1);
    sm_delrow(M, 2);
    EXPECT_EQ(extract_sdivisor(M, sdset, -1), nullptr);
    EXPECT_EQ(sdset->heap->count, 0);
    sdset_free(sdset);
    sm_free_space(M);
}

/* ------------------------------------------------------------------------ */
/* fx_2c_kernel_best                                                         */
/* ------------------------------------------------------------------------ */

struct offer_log_t {
    std::vector<std::string> offered;
    int stop_after = -1; // returns 0 at this offer
    int choose = -1;     // stores the offer with this number
};

int log_offer(void* divisor, node_t* divisor_node, void** chosen, void* arg) {
    offer_log_t* log = (offer_log_t*)arg;
    int n = (int)log->offered.size();
    log->offered.push_back(node_test::rhs(divisor_node));
    if (n == log->choose)
        *chosen = divisor;
    return n == log->stop_after ? 0 : 1;
}

TEST(Fx2cKernelBest, ChoiceProtocol) {
    network_t* network = one_node_network(4, {"1-1-", "1--1", "-11-", "-1-1"});
    node_t* h = node_named(network, "h");
    struct Case {
        int choose, stop_after;
        const char* result;
        int offers;
    };
    const Case cases[] = {
        {0, -1, "c + d", 4},     // the first divisor chosen
        {1, -1, "a + b", 4},     // a later one
        {-1, -1, "", 4},         // none chosen
        {0, 0, "", 1},           // 0 at once drops the stored choice
        {0, 2, "", 3},           // 0 later drops it too
    };
    for (const Case& t : cases) {
        offer_log_t log;
        log.choose = t.choose;
        log.stop_after = t.stop_after;
        node_t* best = fx_2c_kernel_best(h, log_offer, &log);
        EXPECT_EQ(best ? node_test::rhs(best) : "", t.result);
        EXPECT_EQ((int)log.offered.size(), t.offers);
        if (!log.offered.empty()) {
            EXPECT_EQ(log.offered[0], "c + d");
        }
        if (best)
            node_free(best);
    }
    network_free(network);
}

// The double-cube divisors fast extraction lists for the node alone, each as
// its node's right-hand side, in list order.
std::vector<std::string> listed_divisors(node_t* node) {
    ex_setup_globals_single(node);
    sm_matrix_t* M = sm_allocate();
    fx_node_to_sm(node, M);
    ddset_t* set = ddset_alloc_init();
    extract_ddivisor(M, nodeindex_indexof(global_node_index, node), 0, set);
    std::vector<std::string> listed;
    for (ddivisor_t* divisor : set->divisors) {
        sm_row_t* cubes[2] = {divisor->cube1, divisor->cube2};
        node_t* divisor_node = cubes_to_node(cubes, 2);
        listed.push_back(node_test::rhs(divisor_node));
        node_free(divisor_node);
    }
    ddset_free(set);
    fx_free_cubes(M);
    sm_free_space(M);
    ex_free_globals(0);
    return listed;
}

// The search offers the divisors fast extraction lists, in its order, with
// equal divisors and merged complements once: random nodes with cubes of
// mixed lengths and phases, a fanin given twice, and with the length limit.
TEST(Fx2cKernelBest, OffersWhatFastExtractionLists) {
    struct Case {
        int inputs, cubes, max_size;
        bool repeated_fanin; // the first input is also the last fanin
        int length_limit;    // 0: none
        std::vector<std::string> given; // these cubes instead of random ones
    } cases[] = {
        {3, 6, 2, false, 0, {}}, {4, 10, 2, false, 0, {}}, {5, 14, 3, false, 0, {}},
        {6, 20, 4, false, 0, {}}, {8, 30, 5, false, 0, {}}, {5, 12, 3, true, 0, {}},
        {6, 20, 4, false, 2, {}}, {40, 30, 6, false, 0, {}},
        /* a b + a' b' and its complement a b' + a' b; a b + a' c' and its
           complement a b' + a' c */
        {3, 0, 0, false, 0, {"11-1", "00-1", "10-1", "01-1"}},
        {3, 0, 0, false, 0, {"11-1", "0-11", "10-1", "0-01"}},
    };
    std::mt19937 random(7);
    int saved_delete = FX_DELETE, saved_1 = LENGTH1, saved_2 = LENGTH2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inputs) + " inputs, " + std::to_string(c.cubes) + " cubes");
        std::set<std::string> rows(c.given.begin(), c.given.end());
        int width = c.inputs + (c.repeated_fanin ? 1 : 0) + (c.given.empty() ? 0 : 1);
        for (int tries = 0; (int)rows.size() < c.cubes && tries < 1000; tries++) {
            std::string row(width, '-');
            int size = 1 + (int)(random() % c.max_size);
            for (int k = 0; k < size; k++)
                row[random() % width] = random() % 2 ? '1' : '0';
            rows.insert(row);
        }
        network_t* network = network_alloc();
        std::vector<node_t*> in;
        for (int i = 0; i < width - (c.repeated_fanin ? 1 : 0); i++)
            in.push_back(add_input(network, ("x" + std::to_string(i)).c_str()));
        if (c.repeated_fanin)
            in.push_back(in[0]);
        node_t* h = add_internal(network, "h", in, std::vector<std::string>(rows.begin(), rows.end()));
        FX_DELETE = c.length_limit > 0;
        LENGTH1 = LENGTH2 = c.length_limit;
        offer_log_t log;
        EXPECT_EQ(fx_2c_kernel_best(h, log_offer, &log), nullptr);
        std::vector<std::string> listed = listed_divisors(h);
        EXPECT_EQ(log.offered, listed);
        EXPECT_GE(listed.size(), 2u);
        network_free(network);
    }
    FX_DELETE = saved_delete;
    LENGTH1 = saved_1;
    LENGTH2 = saved_2;
}

TEST(Fx2cKernelBest, NodesWithoutSumOfProductsGiveNull) {
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* buffer = add_internal(network, "buf", {a}, {"1"});
    node_t* inverter = add_internal(network, "inv", {a}, {"0"});
    node_t* zero = node_constant(0);
    node_t* one = node_constant(1);
    network_add_node(network, zero);
    network_add_node(network, one);
    node_t* out = network_test::add_output(network, add_internal(network, "and", {a, b}, {"11"}), "out");
    node_t* bare = node_alloc();
    for (node_t* node : {a, out, buffer, inverter, zero, one, bare}) {
        offer_log_t log;
        log.choose = 0;
        EXPECT_EQ(fx_2c_kernel_best(node, log_offer, &log), nullptr);
        EXPECT_TRUE(log.offered.empty());
    }
    node_free(bare);
    network_free(network);
}

/* ------------------------------------------------------------------------ */
/* fx on whole networks                                                      */
/* ------------------------------------------------------------------------ */

// The largest level of a primary output.
int depth_of(network_t* network) {
    st_table_t* levels = find_node_level(network);
    int depth = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_output(network, gen, node) {
        int level = 0;
        st_lookup_int(levels, (const char*)node, &level);
        depth = std::max(depth, level);
    }
    st_free_table(levels);
    return depth;
}

TEST(FxCommand, RandomNetworksKeepTheirFunctions) {
    const char* commands[] = {"fx", "fx -z", "fx -o", "fx -l", "fx -b 5", "fx -b 5 -f 1 -s 2"};
    quor_test::ChildRun run = quor_test::run_in_child([&] {
        alarm(300);
        quor_test::start_environment();
        std::mt19937 random(60);
        int extracted = 0, runs = 0;
        for (int n = 0; n < 100; n++) {
            network_t* original = extract_test::random_network(random, 12);
            int depth = depth_of(original);
            for (const char* command : commands) {
                network_t* network = network_dup(original);
                int nodes = network_num_internal(network);
                int before = extract_test::sop_literals(network);
                int status = com_execute(&network, command);
                std::string where = "network " + std::to_string(n) + " " + command + ": ";
                if (status != 0)
                    printf("%sstatus %d\n", where.c_str(), status);
                if (network_verify(original, network, 0) != 1)
                    printf("%snot equivalent\n", where.c_str());
                std::string faults = network_test::invariant_faults(network);
                if (!faults.empty())
                    printf("%s%s\n", where.c_str(), faults.c_str());
                if (std::string(command) == "fx" && extract_test::sop_literals(network) > before)
                    printf("%sliterals %d -> %d\n", where.c_str(), before,
                           extract_test::sop_literals(network));
                if (std::string(command) == "fx -l" && depth_of(network) > depth)
                    printf("%sdepth %d -> %d\n", where.c_str(), depth, depth_of(network));
                extracted += network_num_internal(network) > nodes;
                runs++;
                network_free(network);
            }
            network_free(original);
        }
        /* the networks are not all beyond extraction */
        if (extracted < runs / 5)
            printf("only %d of %d runs extracted something\n", extracted, runs);
        quor_test::stop_environment();
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
}

TEST(FxCommand, LargeNodeUnderTheSizeBoundVerifies) {
    /* 300 random cubes of 5 literals over 12 inputs: 44850 pairs, far above
       the bound 100, so one one-pass round and five more with elimination */
    quor_test::ChildRun run = quor_test::run_in_child([&] {
        alarm(300);
        quor_test::start_environment();
        std::mt19937 random(300);
        network_t* original = network_alloc();
        std::vector<node_t*> in;
        for (int i = 0; i < 12; i++)
            in.push_back(add_input(original, ("i" + std::to_string(i)).c_str()));
        std::vector<std::string> cubes;
        while (cubes.size() < 300) {
            std::string cube(12, '-');
            for (int literals = 0; literals < 5;) {
                char& value = cube[random() % 12];
                if (value == '-') {
                    value = "01"[random() % 2];
                    literals++;
                }
            }
            if (std::find(cubes.begin(), cubes.end(), cube) == cubes.end())
                cubes.push_back(cube);
        }
        node_t* big = add_internal(original, "big", in, cubes);
        network_test::add_output(original, big, "out");
        network_t* network = network_dup(original);
        int status = com_execute(&network, "fx -b 100");
        printf("status %d equivalent %d more nodes %d\n", status, network_verify(original, network, 0),
               network_num_internal(network) > 1);
        network_free(network);
        network_free(original);
        quor_test::stop_environment();
        return 0;
    });
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "status 0 equivalent 1 more nodes 1\n");
    EXPECT_EQ(run.err, "");
}

} // namespace
