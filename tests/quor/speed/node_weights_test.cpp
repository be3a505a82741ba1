// Weights of critical nodes for cutset selection: the sorting and ranking
// steps, nodes to avoid, scaling and sharing by level, the duplicated area of
// a region and the side required times outside it.
#include "speed_test_support.h"

namespace {

using namespace speed_test;

const bool started = quor_test::start_environment_once();

std::string doubles_text(const std::vector<double>& values) {
    std::string text;
    char item[32];
    for (size_t i = 1; i < values.size(); i++) {
        snprintf(item, sizeof item, "%g ", values[i]);
        text += item;
    }
    return text;
}

TEST(NodeWeights, SortCarriesTheOtherArrayAndRanksShareTies) {
    struct sort_case {
        std::vector<double> keys, other; // entry 0 unused
        const char* sorted_keys;
        const char* carried;
        const char* ranks;
    } cases[] = {
        {{0, 3, 1, 2}, {0, 30, 10, 20}, "1 2 3 ", "10 20 30 ", "1 2 3 "},
        {{0, 5, 2, 2, 1}, {0, 50, 20, 20, 10}, "1 2 2 5 ", "10 20 20 50 ", "1 2.5 2.5 4 "},
        {{0, 7, 7, 7}, {0, 1, 1, 1}, "7 7 7 ", "1 1 1 ", "2 2 2 "},
        {{0, 9, 8, 7, 6, 5, 4},
         {0, 1, 2, 3, 4, 5, 6},
         "4 5 6 7 8 9 ",
         "6 5 4 3 2 1 ",
         "1 2 3 4 5 6 "},
        {{0, 4}, {0, 1}, "4 ", "1 ", "1 "},
    };
    for (sort_case& c : cases) {
        int n = (int)c.keys.size() - 1;
        speed_sort2(n, c.keys.data(), c.other.data());
        EXPECT_EQ(doubles_text(c.keys), c.sorted_keys);
        EXPECT_EQ(doubles_text(c.other), c.carried);
        speed_rank(n, c.keys.data());
        EXPECT_EQ(doubles_text(c.keys), c.ranks);
    }
}

// Two chains of ANDs meeting in f; with `shared` the first AND of the left
// chain also drives a second output.
std::string two_chains(bool shared) {
    std::string blif = ".model chains\n.inputs a b c d e g\n.outputs f";
    blif += shared ? " h\n" : "\n";
    blif += ".names a b p1\n11 1\n.names p1 c p2\n11 1\n"
            ".names d e q1\n11 1\n.names q1 g q2\n11 1\n"
            ".names p2 q2 f\n11 1\n";
    if (shared)
        blif += ".names p1 h\n0 1\n";
    return blif + ".end\n";
}

// The network traced under the unit model with every output required at 0.
network_ptr traced(const std::string& blif, speed_options_t* options) {
    network_ptr network = network_of_blif(blif.c_str());
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_RISE, 0.0);
    delay_set_default_parameter(network.get(), DELAY_DEFAULT_REQUIRED_FALL, 0.0);
    EXPECT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
    set_speed_thresh(network.get(), options);
    return network;
}

// The node of a name; an output's name gives the node driving it.
node_t* computing(network_t* network, const char* name) {
    node_t* node = node_named(network, name);
    return node->type == NODE_PO ? node_get_fanin(node, 0) : node;
}

int weight_of(st_table_t* weights, network_t* network, const char* name) {
    char* record;
    if (!st_lookup(weights, (char*)computing(network, name), &record))
        return -1;
    return (int)(intptr_t)record;
}

TEST(NodeWeights, AvoidedNodesAndSharingByLevel) {
    speed_options_t options = options_for(DELAY_MODEL_UNIT);
    network_ptr network = traced(two_chains(false), &options);
    array_t* listed = array_make(node_t*, 0);
    for (const char* name : {"p1", "p2", "f"})
        array_store_last(node_t*, listed, computing(network.get(), name));
    st_table_t* weights = nullptr;
    std::string out = quor_streams_of([&] {
                          weights = speed_compute_weight(network.get(), &options, listed);
                      }).first;

    /* fed by two inputs only: avoided and said so, the others silent */
    EXPECT_EQ(out, "p1         Weight( NEEDS TO BE AVOIDED  )   = 100000\n");
    EXPECT_EQ(weight_of(weights, network.get(), "p1"), 100000);
    EXPECT_EQ(weight_of(weights, network.get(), "q1"), 100000);
    /* p2 and q2 share level 2, f is alone on level 3; the timing scores are
       scaled to 1 .. 1001 */
    int p2 = weight_of(weights, network.get(), "p2");
    int f = weight_of(weights, network.get(), "f");
    EXPECT_EQ(p2, weight_of(weights, network.get(), "q2"));
    /* timing scores 40500 (p2, q2) and 81000 (f); the smallest score is
       tracked from 10000, so p2 scales to 430.58 and shares it with q2 */
    EXPECT_EQ(p2, 216);
    EXPECT_EQ(f, 1001);
    EXPECT_EQ(weights->num_entries, 5);
    st_free_table(weights);

    /* with debugging every listed node is printed */
    options.debug = 1;
    out = quor_streams_of([&] {
              weights = speed_compute_weight(network.get(), &options, listed);
          }).first;
    EXPECT_NE(out.find("p1         Weight( NEEDS TO BE AVOIDED  )   = 100000\n"),
              std::string::npos);
    EXPECT_NE(out.find("p2         Weight(t=430.5775 ,a=0.0000)/ 2 = 216   \n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("{f}        Weight(t=1001.0000 ,a=0.0000)/ 1 = 1001  \n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("T_comp =("), std::string::npos);
    st_free_table(weights);
    array_free(listed);
}

TEST(NodeWeights, DuplicatedAreaEntersWithTheCoefficient) {
    struct area_case {
        bool shared;
        const char* node;
        int area; // literals collapsing would copy
    } cases[] = {
        {false, "p2", 0}, {false, "f", 0}, {true, "p2", 2}, // p1 also drives h
        {true, "f", 2},   {true, "q2", 0},
    };
    for (const area_case& c : cases) {
        SCOPED_TRACE(std::string(c.node) + (c.shared ? " shared" : ""));
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        network_ptr network = traced(two_chains(c.shared), &options);
        double timing;
        int area = -1;
        EXPECT_EQ(speed_weight(computing(network.get(), c.node), &options, &timing, &area), 1);
        EXPECT_EQ(area, c.area);
        EXPECT_GT(timing, 0.0);
    }

    /* with the coefficient the largest duplicated area adds 1000 */
    for (double coeff : {0.0, 1.0}) {
        speed_options_t options = options_for(DELAY_MODEL_UNIT);
        options.coeff = coeff;
        network_ptr network = traced(two_chains(true), &options);
        st_table_t* weights = speed_compute_weight(network.get(), &options, nullptr);
        int p2 = weight_of(weights, network.get(), "p2");
        int q2 = weight_of(weights, network.get(), "q2");
        if (coeff == 0.0)
            EXPECT_EQ(p2, q2);
        else
            EXPECT_GE(p2 - q2, 500) << p2 << " " << q2;
        st_free_table(weights);
    }
}

TEST(NodeWeights, SideRequiredTimesByPhase) {
    // n drives one fanout of each kind; outputs required at rise 10, fall 20
    const char* const FANOUTS = ".model side\n.inputs a b c\n.outputs g1 g2 g3 n\n"
                                ".names a b n\n11 1\n"
                                ".names n c g1\n11 1\n"
                                ".names n c g2\n01 1\n"
                                ".names n c g3\n10 1\n01 1\n.end\n";
    struct side_case {
        std::vector<const char*> outside; // the fanouts not in the region
        const char* dup_record;           // a fanout with a record (rise 5, fall 6)
        const char* expected;
    } cases[] = {
        {{"g1"}, nullptr, "9.000:19.000"}, // positive unate
        {{"g2"}, nullptr, "19.000:9.000"}, // negative unate swaps the edges
        {{"g3"}, nullptr, "9.000:19.000"}, // binate takes the larger pin delay
        {{"n"}, nullptr, "10.000:20.000"}, // an output's time as it is
        {{}, nullptr, "10000.000:10000.000"},
        {{}, "g1", "4.000:5.000"}, // the record stands for the fanout's time
        {{"g1", "g2"}, nullptr, "9.000:9.000"},
    };
    for (const side_case& c : cases) {
        network_ptr network = network_of_blif(FANOUTS);
        lsGen_t* gen;
        node_t* output;
        foreach_primary_output(network.get(), gen, output) {
            delay_set_parameter(output, DELAY_REQUIRED_RISE, 10.0);
            delay_set_parameter(output, DELAY_REQUIRED_FALL, 20.0);
        }
        ASSERT_EQ(delay_trace(network.get(), DELAY_MODEL_UNIT), 1);
        node_t* n = node_get_fanin(node_named(network.get(), "n"), 0);
        st_table_t* region = st_init_table(st_ptrcmp, st_ptrhash);
        st_table_t* dup = st_init_table(st_ptrcmp, st_ptrhash);
        for (node_t* fanout : node_fanouts(n)) {
            /* an internal fanout is named after the output it drives */
            std::string name =
                fanout->type == NODE_PO ? fanout->name : node_get_fanout(fanout, 0)->name;
            bool outside = false;
            for (const char* o : c.outside)
                outside |= name == o;
            if (!outside)
                st_insert(region, (char*)fanout, nullptr);
        }
        double record[2] = {5.0, 6.0};
        if (c.dup_record)
            st_insert(dup, (char*)node_get_fanin(node_named(network.get(), c.dup_record), 0),
                      (char*)record);
        double* side = sp_compute_side_req_time(n, region, dup, DELAY_MODEL_UNIT);
        EXPECT_EQ(time_text({side[0], side[1]}), c.expected);
        FREE(side);
        st_free_table(region);
        st_free_table(dup);
    }
}

} // namespace
