// The product method of the Prl commands: the options, the latch and
// variable order with its listings, the incremental and-smooth with this
// method's reports, images and the variable names.
#include "seqbdd_test_support.h"

#include <algorithm>
#include <random>
#include <regex>

#include "ntbdd/ntbdd.h"
#include "seqbdd/seqbdd_internal.h"

namespace {

using seqbdd_test::read_text;

// Tests the path from option words to a prl_options_t, from a network and those options to a
// prl_seq_info_t, and from there to images and reverse images. The and-smooth is tested apart from
// networks, on a hand-built record with a few variables and transition parts. The set-ordering
// heuristic is tested on bare set systems, without BDDs. BDDs returned to a test are freed before
// the record that owns their manager, and the record is released before its network.
const bool started = ntbdd_test::start_once();

int fill(std::vector<std::string> words, prl_options_t* options) {
    std::vector<char*> argv;
    // Takes the place of the command name, since option parsing starts after argv[0]. It is
    // inserted before the pointers are collected, because inserting may move the strings.
    words.insert(words.begin(), "prl");
    for (std::string& word : words)
        argv.push_back(&word[0]);
    int argc = (int)argv.size();
    char** args = argv.data();
    // Count and vector are passed by address, so the parser may advance them; these local copies
    // absorb that.
    return Prl_FillOptions(options, &argc, &args);
}

prl_options_t parsed(std::vector<std::string> words) {
    prl_options_t options;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one.
    EXPECT_EQ(fill(words, &options), 0);
    return options;
}

TEST(PrlOptions, BoundsAndUnknownLettersAreErrors) {
    struct {
        std::vector<std::string> words;
        int status;
    } cases[] = {
        {{"-t", "-1"}, 1}, {{"-t", "31536001"}, 1}, {{"-f", "0"}, 1},
        {{"-l", "1"}, 1},  {{"-p", "3"}, 1},        {{"-b"}, 1},
        {{"-t", "5"}, 0},  {{"-f", "1"}, 0},        {{"-l", "2"}, 0},
        {{"-o", "-3"}, 0},
    };
    for (auto& c : cases) {
        // Left uninitialised on purpose of the check below: a null bdd_order after an error shows
        // that Prl_FillOptions writes the field itself even when it rejects the words.
        prl_options_t options;
        EXPECT_EQ(fill(c.words, &options), c.status) << c.words[0];
        if (c.status == 0)
            EXPECT_EQ(options.bdd_order, Prl_ProductBddOrder);
        else
            EXPECT_EQ(options.bdd_order, nullptr);
    }
    // The first three letters stand alone, while -v and -o each take the next word, so 2 ends in
    // verbose and 0 in ordering_depth. A depth of 0 is a valid value and must not be replaced by a
    // default.
    prl_options_t options = parsed({"-r", "-i", "-V", "-v", "2", "-o", "0"});
    EXPECT_EQ(options.local_retime, 0);
    EXPECT_EQ(options.remove_boot, 0);
    EXPECT_EQ(options.reverse_status, 1);
    EXPECT_EQ(options.verbose, 2);
    EXPECT_EQ(options.ordering_depth, 0);
    EXPECT_STREQ(options.method_name, "product");
}

// A record over n variables with the given transition parts, as the
// and-smooth sees it.
struct fake_info_t {
    // The braces zero the members, so whatever the constructor does not set is null or 0.
    prl_seq_info_t info{};
    explicit fake_info_t(int n) {
        info.manager = ntbdd_start_manager(n);
        info.var_names = array_make(char*, n);
        // The names are heap copies, v0 for variable 0 and so on; the destructor frees them one by
        // one.
        for (int i = 0; i < n; i++)
            array_store_last(char*, info.var_names, util_strsav(("v" + std::to_string(i)).c_str()));
        info.transition_parts = array_make(bdd_t*, 0);
    }
    ~fake_info_t() {
        // The parts are BDDs of this manager, so they are freed before it ends. A test that stores
        // a BDD in transition_parts hands it over and must not free it as well.
        Prl_FreeBddArray(info.transition_parts);
        for (int i = 0; i < array_length(info.var_names); i++)
            MMfree(array_item(char*, info.var_names, i));
        array_free(info.var_names);
        ntbdd_end_manager(info.manager);
    }
    // Returns a BDD that the caller has to free or hand to an array that will.
    bdd_t* var(int i) { return bdd_get_variable(info.manager, (unsigned)i); }
    // The array owns its variables and is released with Prl_FreeBddArray.
    array_t* vars(std::vector<int> ids) {
        array_t* array = array_make(bdd_t*, 0);
        for (int i : ids)
            array_store_last(bdd_t*, array, var(i));
        return array;
    }
};

TEST(PrlIncrAndSmooth, OnePartIsThePartConstrainedByTheCareSet) {
    fake_info_t fake(3);
    bdd_t* x0 = fake.var(0);
    bdd_t* x1 = fake.var(1);
    bdd_t* x2 = fake.var(2);
    bdd_t* x1x2 = bdd_and(x1, x2, 1, 1);
    // x0 equals x1 x2. The record owns this BDD from here on.
    array_store_last(bdd_t*, fake.info.transition_parts, bdd_xnor(x0, x1x2));
    array_t* keep = fake.vars({0, 1, 2});
    prl_options_t options = parsed({});
    bdd_t* result = BddIncrAndSmooth(&fake.info, x2, keep, &options);
    // Under x2 = 1 the part becomes x0 XNOR x1. Keeping all three variables means that nothing is
    // smoothed out, so the cofactor alone is the expected result.
    bdd_t* expected = bdd_cofactor(array_item(bdd_t*, fake.info.transition_parts, 0), x2);
    EXPECT_TRUE(bdd_equal(result, expected));
    bdd_free(expected);
    bdd_free(result);

    /* keeping only x0 smooths x1 and x2 out of the one part */
    array_t* keep0 = fake.vars({0});
    result = BddIncrAndSmooth(&fake.info, x2, keep0, &options);
    // For either value of x0 there is an x1 that equals it, so smoothing x1 leaves the constant 1.
    EXPECT_TRUE(bdd_is_tautology(result, 1));
    bdd_free(result);
    for (bdd_t* own : {x0, x1, x2, x1x2})
        bdd_free(own);
    Prl_FreeBddArray(keep);
    Prl_FreeBddArray(keep0);
}

TEST(PrlIncrAndSmooth, FivePartsMergeAlongTheTreeWithoutClosingBracket) {
    fake_info_t fake(5);
    for (int i = 0; i < 5; i++)
        array_store_last(bdd_t*, fake.info.transition_parts, fake.var(i));
    array_t* keep = fake.vars({0, 1, 2, 3, 4});
    // A care set of 1 together with a keep list of all variables reduces the call to a plain
    // product, which is compared with bdd_multiway_and below.
    bdd_t* care = bdd_one(fake.info.manager);
    prl_options_t options = parsed({"-v", "3"});
    bdd_t* result = nullptr;
    std::string out = quor_test::quor_streams_of([&] {
                          result = BddIncrAndSmooth(&fake.info, care, keep, &options);
                      }).first;
    EXPECT_EQ(out.substr(0, 1), "[");
    EXPECT_EQ(out.find("]"), std::string::npos) << out;
    EXPECT_EQ(out.find("\n"), std::string::npos) << out;
    std::vector<std::string> merges;
    // Captures the source and target part of each merge; the last number is matched but not
    // compared.
    std::regex merge("\\(#(\\d)->#(\\d),\\d+\\),");
    for (std::sregex_iterator it(out.begin(), out.end(), merge), end; it != end; ++it)
        merges.push_back((*it)[2].str() + "<-" + (*it)[1].str());
    // The range splits into parts 0 to 2 and 3 to 4. On the left, 1 and then 2 merge into 0; on
    // the right, 4 merges into 3; last, 3 merges into 0. The lower index holds the product each
    // time.
    EXPECT_EQ(merges, (std::vector<std::string>{"0<-1", "0<-2", "3<-4", "0<-3"}));
    bdd_t* all = bdd_multiway_and(fake.info.manager, fake.info.transition_parts);
    EXPECT_TRUE(bdd_equal(result, all));
    bdd_free(all);
    bdd_free(result);
    bdd_free(care);
    Prl_FreeBddArray(keep);
}

// Four latches q0..q3 shifting a (q0 <- a, q1 <- q0 ...), and output z = q3.
const char* const shift4 = ".model shift\n.inputs a b c d\n.outputs z\n"
                           ".latch n0 q0 0\n.latch n1 q1 0\n"
                           ".names a b n0\n11 1\n.names q0 c d n1\n111 1\n"
                           ".names q1 z\n1 1\n.end\n";

TEST(PrlProduct, OrderOfEightVariablesPrintsOneLine) {
    network_t* network = read_text(shift4);
    prl_options_t options = parsed({"-v", "1"});
    prl_seq_info_t* info = nullptr;
    std::string out =
        quor_test::quor_streams_of([&] { info = Prl_SeqInitNetwork(network, &options); }).first;
    // Four inputs, two latch outputs and two next-state variables make eight.
    ASSERT_EQ(array_length(info->var_names), 8);
    std::string header = "Variable ordering selected for product method:\n";
    // Has to hold before the header is cut off, or the rest would not be the list.
    ASSERT_EQ(out.substr(0, header.size()), header);
    std::string list = out.substr(header.size());
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1) << list;
    EXPECT_EQ(list.back(), '\n');
    // One digit is enough for the ids 0 to 7. The loop also requires them to appear in rising
    // order.
    std::regex entry("[^ ]+<id=(\\d)> ");
    int n = 0;
    for (std::sregex_iterator it(list.begin(), list.end(), entry), end; it != end; ++it, ++n)
        EXPECT_EQ((*it)[1].str(), std::to_string(n));
    EXPECT_EQ(n, 8);

    /* each next-state variable right after the inputs its latch needs first */
    std::set<std::string> first_two = {array_item(char*, info->var_names, 0),
                                       array_item(char*, info->var_names, 1)};
    // n0 is the product of a and b, so these two come first. A set is compared because their order
    // between themselves does not matter; y:0 must follow directly at index 2.
    EXPECT_EQ(first_two, (std::set<std::string>{"a", "b"}));
    EXPECT_STREQ(array_item(char*, info->var_names, 2), "y:0");
    array_t* inputs = Prl_ProductExtractNetworkInputNames(info);
    for (int i = 0; i < 8; i++) {
        char* name = array_item(char*, info->var_names, i);
        // Compares pointers, not text: the result refers to the strings of var_names, in the same
        // positions. Only the array is freed afterwards, as the names still belong to the record.
        EXPECT_EQ(array_item(char*, inputs, i), name[0] == 'y' ? nullptr : name);
    }
    array_free(inputs);
    EXPECT_EQ(array_length(info->next_vars_by_state), array_length(info->state_vars));
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

TEST(PrlProduct, InputNamedLikeNextStateVariableHasNoName) {
    network_t* network = read_text(".model y\n.inputs y:x\n.outputs z\n.latch n0 q0 0\n"
                                   ".names y:x n0\n1 1\n.names q0 z\n1 1\n.end\n");
    prl_options_t options = parsed({});
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, &options);
    // A declared input called y:x looks like a next-state variable such as y:0, and the lookup
    // goes by the name, so this entry is null too.
    array_t* inputs = Prl_ProductExtractNetworkInputNames(info);
    for (int i = 0; i < array_length(inputs); i++)
        if (strcmp(array_item(char*, info->var_names, i), "y:x") == 0) {
            EXPECT_EQ(array_item(char*, inputs, i), nullptr);
        }
    array_free(inputs);
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

TEST(PrlProduct, NetworkWithoutLatchesHasTheEmptyOrder) {
    network_t* network = seqbdd_test::read_blif("no_latch.blif");
    prl_options_t options = parsed({});
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, &options);
    EXPECT_EQ(array_length(info->next_state_fns), 0);
    EXPECT_EQ(array_length(info->po_order), network_num_po(network));
    // Without latches there are no state or next-state variables, which leaves one variable per
    // primary input.
    EXPECT_EQ(array_length(info->var_names), network_num_pi(network));
    Prl_SeqInfoFree(info, &options);
    network_free(network);
    // Three elements but no sets, with a null pointer for the sets: the heuristic must return an
    // empty array rather than read through it.
    set_info_t none{3, 0, nullptr};
    array_t* order = Prl_OrderSetHeuristic(&none, 0, 1);
    EXPECT_EQ(array_length(order), 0);
    array_free(order);
}

TEST(PrlProduct, EmptySetHasAnEmptyImageWithoutProduct) {
    network_t* network = seqbdd_test::read_blif("c2.blif");
    prl_options_t options = parsed({});
    prl_seq_info_t* info = Prl_SeqInitNetwork(network, &options);
    // Raised after the initialisation, so the captured text comes from the image computation
    // alone.
    options.verbose = 3;
    bdd_t* empty = bdd_zero(info->manager);
    bdd_t* image = nullptr;
    std::string out = quor_test::quor_streams_of([&] {
                          image = Prl_ProductComputeNextStates(empty, info, &options);
                      }).first;
    EXPECT_TRUE(bdd_is_tautology(image, 0));
    // The and-smooth opens its report with "[" at this level, so the absence of one shows that no
    // product was formed.
    EXPECT_EQ(out.find("["), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 2), ")]");
    bdd_free(image);

    /* the counter's image of 00 is 00 and 10 (enable off or on) */
    options.verbose = 0;
    image = Prl_ProductComputeNextStates(info->init_states, info, &options);
    // Counted over the state variables, so the number is one of states.
    EXPECT_DOUBLE_EQ(bdd_count_onset(image, info->state_vars), 2.0);
    // The count below runs over pi_vars, which hold inputs as well as present states, so it is one
    // of state and input pairs.
    bdd_t* back = Prl_ProductReverseImage(info->init_states, info, &options);
    /* 00 comes from 00 with e = 0 and from 11 with e = 1 */
    EXPECT_DOUBLE_EQ(bdd_count_onset(back, info->pi_vars), 2.0);
    bdd_free(back);
    bdd_free(image);
    bdd_free(empty);
    Prl_SeqInfoFree(info, &options);
    network_free(network);
}

// A random set system of n sets over m elements.
set_info_t random_sets(std::mt19937& random, int n, int m) {
    // The caller owns the result: it frees each set first and then the array that holds them.
    set_info_t info{m, n, ALLOC(var_set_t*, n)};
    for (int k = 0; k < n; k++) {
        info.sets[k] = var_set_new(m);
        for (int j = 0; j < m; j++)
            if (random() % 3 == 0)
                var_set_set_elt(info.sets[k], j);
    }
    return info;
}

TEST(PrlOrderSetHeuristic, DepthsBelowOneAreGreedy) {
    std::mt19937 random(72);
    for (int round = 0; round < 20; round++) {
        // The number of sets runs from 1 to 6 as the rounds go on, over six elements each time.
        set_info_t info = random_sets(random, 1 + round % 6, 6);
        array_t* greedy = find_greedy_set_order(&info);
        for (int depth : {0, -1, -5}) {
            array_t* order = Prl_OrderSetHeuristic(&info, 0, depth);
            ASSERT_EQ(array_length(order), array_length(greedy));
            // The whole sequence has to match, not just its quality, so ties must also be broken
            // as the greedy order breaks them.
            for (int k = 0; k < array_length(order); k++)
                EXPECT_EQ(array_item(int, order, k), array_item(int, greedy, k));
            array_free(order);
        }
        array_free(greedy);
        for (int k = 0; k < info.n_sets; k++)
            var_set_free(info.sets[k]);
        FREE(info.sets);
    }
}

TEST(PrlOrderSetHeuristic, EqualNewSetsLeaveOnlyTheLowerIndex) {
    set_info_t info{4, 3, ALLOC(var_set_t*, 3)};
    for (int k = 0; k < 3; k++)
        info.sets[k] = var_set_new(4);
    // Set 0 is {3}, while sets 1 and 2 are both {0, 1}.
    var_set_set_elt(info.sets[0], 3);
    for (int k : {1, 2}) {
        var_set_set_elt(info.sets[k], 0);
        var_set_set_elt(info.sets[k], 1);
    }
    // Three places, one per set and not one per element, and none of them marked.
    var_set_t* none = var_set_new(3);
    std::vector<set_candidate_t> candidates = set_order_candidates(&info, none, 1);
    std::vector<int> indices;
    for (const set_candidate_t& c : candidates)
        indices.push_back(c.index);
    // Sets 1 and 2 would add the same elements, so keeping both would only repeat the search;
    // index 1 stands for the pair.
    EXPECT_EQ(indices, (std::vector<int>{0, 1}));
    array_t* order = Prl_OrderSetHeuristic(&info, 0, 1);
    // Set 0 brings in one element where the others bring two, and it comes first.
    EXPECT_EQ(array_item(int, order, 0), 0);
    array_free(order);
    var_set_free(none);
    for (int k = 0; k < 3; k++)
        var_set_free(info.sets[k]);
    FREE(info.sets);
}

} // namespace
