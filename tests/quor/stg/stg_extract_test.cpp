// State extraction from the inside: the packed-state store, the levelling
// of a working copy with the sort of gate inputs, and the input cubes of
// extracted graphs (a decision tree per state: disjoint, covering every
// input combination).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "../io/io_test_support.h"
#include "../quor_streams.h"
#include "network/network.h"
#include "node/node.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "stg_test_support.h"

namespace {

using namespace stg_internal;
using stg_test::int_slot;

const bool started = quor_test::start_environment_once();

network_t* network_of(const std::string& blif) {
    io_test::ReadOutcome read = io_test::read_blif_text(blif);
    EXPECT_EQ(read.status, 1) << read.errors;
    return read.network;
}

// The graph extracted from the BLIF text, with what the extraction printed
// on quorerr; the network is released with the graph.
struct Extracted {
    network_t* network = nullptr;
    stg_t* stg = nullptr;
    std::string err;
    ~Extracted() { network_free(network); }
};

void extract(Extracted& result, const std::string& blif, int all_states = 0) {
    result.network = network_of(blif);
    ASSERT_TRUE(result.network);
    result.err = quor_test::quor_streams_of([&] {
                     result.stg = stg_extract(result.network, all_states);
                 }).second;
}

// The number of input combinations a cube over "01-" covers.
long minterms(const std::string& cube) {
    long count = 1;
    for (char c : cube)
        count *= c == '-' ? 2 : 1;
    return count;
}

bool intersect(const std::string& a, const std::string& b) {
    for (std::size_t i = 0; i < a.size(); i++)
        if (a[i] != '-' && b[i] != '-' && a[i] != b[i])
            return false;
    return true;
}

// Every state's cubes are pairwise disjoint and cover all combinations.
void expect_cubes_partition_inputs(stg_t* stg) {
    const int inputs = int_slot(stg, STG_NUM_INPUTS);
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        std::vector<std::string> cubes;
        for (lsHandle_t* out = g_get_out_edges(state)->first; out; out = out->next)
            cubes.push_back(cube_of((edge_t*)out->data));
        long covered = 0;
        for (std::size_t i = 0; i < cubes.size(); i++) {
            covered += minterms(cubes[i]);
            for (std::size_t j = 0; j < i; j++)
                EXPECT_FALSE(intersect(cubes[i], cubes[j])) << cubes[i] << " " << cubes[j];
        }
        EXPECT_EQ(covered, 1L << inputs) << "state " << name_text(state);
    }
}

TEST(StgStateStore, PacksThirtyTwoLatchesToAWordAndKeepsOneCopyPerState) {
    stg_extraction_t x;
    x.nlatch = 33;
    stg_init_state_hash(&x);
    EXPECT_EQ(stg_longs_per_state, 2);

    /* latch 32 is bit 0 of the second word */
    std::vector<int> values(33, 0);
    values[0] = values[32] = 1;
    unsigned* packed = shashcode(&x, values.data());
    EXPECT_EQ(packed[0], 1u);
    EXPECT_EQ(packed[1], 1u);
    std::vector<int> back(33, 7);
    stg_translate_hashed_code(&x, packed, back.data());
    EXPECT_EQ(back, values);

    /* the same state gives the same stored copy; 1000 states to a chunk */
    EXPECT_EQ(shashcode(&x, values.data()), packed);
    for (int s = 0; s < 1500; s++) {
        for (int k = 0; k < 11; k++)
            values[k] = (s >> k) & 1;
        shashcode(&x, values.data());
    }
    EXPECT_EQ(x.stg_num_chunks, 2);
    stg_end_state_hash(&x);
}

TEST(StgStateStore, ComparesFromTheLastWordDownAsUnsigned) {
    stg_longs_per_state = 2;
    const unsigned low_first[2] = {1u, 0u}, high_second[2] = {0u, 1u};
    EXPECT_EQ(stg_statecmp((const char*)low_first, (const char*)high_second), -1);
    EXPECT_EQ(stg_statecmp((const char*)high_second, (const char*)low_first), 1);
    const unsigned top_bit[2] = {0x80000000u, 1u}, one[2] = {1u, 1u};
    EXPECT_EQ(stg_statecmp((const char*)top_bit, (const char*)one), 1);
    EXPECT_EQ(stg_statecmp((const char*)one, (const char*)one), 0);
    EXPECT_EQ(stg_statehash((const char*)top_bit, 7), (int)(0x80000000u % 7));
}

TEST(StgLevelling, SortsGateInputsByLevelWithTheirPhaseBits) {
    /* top = g2 a' g1 with g1 = a b at level 1 and g2 = g1 c' at level 2 */
    network_t* network = network_of(".model t\n.inputs a b c\n.outputs top\n"
                                    ".names a b g1\n11 1\n.names g1 c g2\n10 1\n"
                                    ".names g2 a g1 top\n101 1\n.end\n");
    ASSERT_TRUE(network);
    stg_extraction_t x;
    x.copy = network;
    ASSERT_EQ(level_circuit(&x), 1);
    node_t* top = node_get_fanin(network_find_node(network, "top"), 0);
    stg_node_data_t* data = nptr(&x, top);
    ASSERT_EQ(data->num_fanin, 3);

    /* fanin order as read: g2, a, g1 with the phases 1, 0, 1 */
    std::map<std::string, int> level;
    for (const char* name : {"a", "g1", "g2"})
        level[name] = nptr(&x, network_find_node(network, name))->level;
    EXPECT_EQ(level["a"], 0);
    EXPECT_EQ(level["g1"], 1);
    EXPECT_EQ(level["g2"], 2);
    EXPECT_EQ(data->level, 3);
    EXPECT_STREQ(data->fanins[0]->node->name, "g2");
    EXPECT_EQ(data->phase_bits, 0b101);

    rearrange_gate_inputs(&x);
    EXPECT_STREQ(data->fanins[0]->node->name, "a");
    EXPECT_STREQ(data->fanins[1]->node->name, "g1");
    EXPECT_STREQ(data->fanins[2]->node->name, "g2");
    EXPECT_EQ(data->phase_bits, 0b110);

    /* the varying records: the real inputs, then the gates in level order */
    ASSERT_EQ(array_length(x.varying_node), 6);
    for (int i = 1; i < 6; i++)
        EXPECT_LE(array_item(stg_node_data_t*, x.varying_node, i - 1)->level,
                  array_item(stg_node_data_t*, x.varying_node, i)->level);
    free_node_data(&x);
    network_free(network);
}

TEST(StgLevelling, AConstantFeedingAGateStopsTheLevellingButNotTheProcess) {
    /* g = a k with the constant k, which drives no output */
    network_t* network = network_of(".model t\n.inputs a\n.outputs z\n"
                                    ".names k\n1\n.names a k g\n11 1\n.names g z\n1 1\n.end\n");
    ASSERT_TRUE(network);
    stg_extraction_t x;
    x.copy = network;
    testing::internal::CaptureStderr();
    int levelled = level_circuit(&x);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(levelled, 0);
    EXPECT_EQ(err, "There are errors in the circuit\n!levelling stop at level 0\n");
    free_node_data(&x);
    network_free(network);
}

// Extractions whose graphs are fixed whatever the branch taken first.
struct GraphCase {
    const char* what;
    const char* blif;
    int all_states;
    int states;
    int transitions;
    const char* cubes; // the cube of every transition, blank separated; "" not checked
};

TEST(StgExtraction, GraphsOfSmallMachines) {
    const GraphCase cases[] = {
        {"constant next states from 0: at most two states",
         ".model t\n.inputs a b\n.outputs f\n.latch n0 q0 0\n.latch n1 q1 0\n"
         ".names n0\n1\n.names n1\n1\n.names a b q0 f\n11- 1\n--1 1\n.end\n",
         0, 2, 4, ""},
        {"no output and no next state reads an input: one cube of '-' per state",
         ".model t\n.inputs a b\n.outputs z\n.latch n q 0\n.names q n\n0 1\n"
         ".names q z\n1 1\n.end\n",
         0, 2, 2, "-- --"},
        {"every state of a 2-bit counter with enable",
         ".model t\n.inputs en\n.outputs o\n.latch n0 q0 1\n.latch n1 q1 0\n"
         ".names en q0 n0\n10 1\n01 1\n.names q1 en q0 n1\n100 1\n101 1\n110 1\n011 1\n"
         ".names q0 q1 o\n11 1\n.end\n",
         1, 4, 8, ""},
    };
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(c.what);
        Extracted result;
        extract(result, c.blif, c.all_states);
        ASSERT_TRUE(result.stg) << result.err;
        EXPECT_EQ(network_stg(result.network), result.stg);
        EXPECT_EQ(int_slot(result.stg, STG_NUM_STATES), c.states);
        EXPECT_EQ(int_slot(result.stg, STG_NUM_TRANSITIONS), c.transitions);
        EXPECT_EQ(lsLength(g_get_vertices(result.stg)), c.states);
        EXPECT_EQ(lsLength(g_get_edges(result.stg)), c.transitions);
        expect_cubes_partition_inputs(result.stg);
        if (*c.cubes) {
            std::string cubes;
            for (lsHandle_t* item = g_get_edges(result.stg)->first; item; item = item->next)
                cubes += (cubes.empty() ? "" : " ") + std::string(cube_of((edge_t*)item->data));
            EXPECT_EQ(cubes, c.cubes);
        }
        /* states are named and encoded by their latch values */
        for (lsHandle_t* item = g_get_vertices(result.stg)->first; item; item = item->next) {
            vertex_t* state = (vertex_t*)item->data;
            EXPECT_STREQ(name_text(state), encoding_of(state));
        }
    }
}

TEST(StgExtraction, AllStatesStartFromTheLatchesInitialValues) {
    Extracted result;
    extract(result,
            ".model t\n.inputs a\n.outputs z\n.latch a q0 1\n.latch q0 q1 0\n"
            ".names q1 z\n1 1\n.end\n",
            1);
    ASSERT_TRUE(result.stg) << result.err;
    EXPECT_STREQ(name_text(get_state(result.stg, STG_START_STATE)), "10");
    EXPECT_EQ(get_state(result.stg, STG_CURRENT_STATE), get_state(result.stg, STG_START_STATE));
}

} // namespace
