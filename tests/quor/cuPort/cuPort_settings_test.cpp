// Manager settings of the BDD interface: reordering recorded through the
// method codes, garbage collection and hooks, variable groups, the
// parameter table, per-variable attributes and manager data.
#include <cstring>

#include "cuPort/cuPort_internal.h"
#include "cuPort_test_support.h"

namespace {

// Most codes read back unchanged, but 1 reads back as 15 and 2 as 0. Codes 8, 9 and 23 are refused
// with a message, and 22 leaves reordering off without one.
TEST(BddSettings, ReorderingMethodsAreRecordedByCode) {
    struct {
        int code;
        int enabled;  // the status afterwards
        int reported; // the method code reported
        bool message; // "not considered"
    } cases[] = {
        {0, 1, 0, false},   {1, 1, 15, false},  {2, 1, 0, false},   {3, 1, 3, false},
        {4, 1, 4, false},   {5, 1, 5, false},   {6, 1, 6, false},   {7, 1, 7, false},
        {8, 0, 0, true},    {9, 0, 0, true},    {10, 1, 10, false}, {11, 1, 11, false},
        {12, 1, 12, false}, {13, 1, 13, false}, {14, 1, 14, false}, {15, 1, 15, false},
        {16, 1, 16, false}, {17, 1, 17, false}, {18, 1, 18, false}, {19, 1, 19, false},
        {20, 1, 20, false}, {21, 1, 21, false}, {22, 0, 0, false},  {23, 0, 0, true},
    };
    for (const auto& c : cases) {
        // A new manager for each code, so that no setting carries over from the case before.
        bdd_manager_t* mgr = bdd_start(2);
        std::string message = stderr_of([&] { bdd_dynamic_reordering(mgr, c.code, 0); });
        EXPECT_EQ(message, c.message ? "CU DD Package: Reordering algorithm not considered\n" : "")
            << c.code;
        // Starts at -1 to show that the method is written even when the status is off, where 0 is
        // expected.
        int method = -1;
        EXPECT_EQ(bdd_reordering_status(mgr, &method), c.enabled) << c.code;
        EXPECT_EQ(method, c.reported) << c.code;
        // Lazy sifting is on for code 21 and for no other code in the table.
        EXPECT_EQ(bdd_is_lazy_sift(mgr), c.code == 21) << c.code;
        bdd_dynamic_reordering_disable(mgr);
        EXPECT_EQ(bdd_reordering_status(mgr, &method), 0);
        bdd_end(mgr);
    }
}

// The settings are accepted and can be read back, but neither an explicit reordering nor a
// requested permutation moves a variable. Code that relies on fixed levels depends on this.
TEST(BddSettings, ReorderingNeverChangesTheOrder) {
    std::mt19937 rng(4407);
    bdd_manager_t* mgr = bdd_start(6);
    bdd_t* f = handle_of(mgr, tt_random(rng, 6));
    TruthTable before = table_of(f, 6);
    bdd_dynamic_reordering(mgr, BDD_REORDER_SIFT, 2);
    EXPECT_EQ(bdd_reordering_reporting(mgr), 2);
    bdd_reorder(mgr);
    int reversed[] = {5, 4, 3, 2, 1, 0};
    // The permutation is a valid one, and still the call returns 0 and leaves each variable at the
    // level of its index.
    EXPECT_EQ(bdd_shuffle_heap(mgr, reversed), 0);
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(bdd_get_level_from_id(mgr, i), i);
    EXPECT_EQ(bdd_read_reorderings(mgr), 0);
    EXPECT_EQ(table_of(f, 6), before);
    // Sets the reporting to 1 first, so that the step to 2 by the enabling call can be seen.
    bdd_dynamic_reordering(mgr, BDD_REORDER_SIFT, 1);
    EXPECT_EQ(bdd_reordering_reporting(mgr), 1);
    bdd_enable_reordering_reporting(mgr);
    EXPECT_EQ(bdd_reordering_reporting(mgr), 2);
    bdd_disable_reordering_reporting(mgr);
    EXPECT_EQ(bdd_reordering_reporting(mgr), 1);
    bdd_free(f);
    bdd_end(mgr);
}

// The hooks are plain functions without state of their own, so they share this list. A test that
// uses it must clear it first.
std::vector<std::string> hook_calls;

int record_pre(bdd_manager_t*, const char* kind, void*) {
    hook_calls.push_back(std::string("pre ") + kind);
    return 1;
}
int record_post(bdd_manager_t*, const char* kind, void*) {
    hook_calls.push_back(std::string("post ") + kind);
    return 1;
}

// A hook is kept once per list: the first addition returns 1 and a repeated one 2. A collection
// then calls it a single time, before or after according to its list.
TEST(BddSettings, CollectionHooksRunAroundCollections) {
    bdd_manager_t* mgr = bdd_start(3);
    hook_calls.clear();
    EXPECT_EQ(bdd_add_hook(mgr, record_pre, BDD_PRE_GC_HOOK), 1);
    EXPECT_EQ(bdd_add_hook(mgr, record_pre, BDD_PRE_GC_HOOK), 2);
    EXPECT_EQ(bdd_add_hook(mgr, record_post, BDD_POST_GC_HOOK), 1);
    // The recorders are swapped for the reordering lists, so a call from bdd_reorder would add
    // entries that stand out in the expected list.
    EXPECT_EQ(bdd_add_hook(mgr, record_post, BDD_PRE_REORDERING_HOOK), 1);
    EXPECT_EQ(bdd_add_hook(mgr, record_pre, BDD_POST_REORDERING_HOOK), 1);
    dd_collect_garbage(mgr);
    bdd_reorder(mgr);
    // Two entries in all: the double addition gave no second call, and bdd_reorder ran no hooks.
    EXPECT_EQ(hook_calls, (std::vector<std::string>{"pre BDD", "post BDD"}));
    EXPECT_EQ(bdd_remove_hook(mgr, record_pre, BDD_PRE_GC_HOOK), 1);
    // The second removal finds nothing, which confirms that the repeated addition stored no second
    // copy.
    EXPECT_EQ(bdd_remove_hook(mgr, record_pre, BDD_PRE_GC_HOOK), 0);
    dd_collect_garbage(mgr);
    EXPECT_EQ(hook_calls.back(), "post BDD");
    // Two entries from the first collection and one from the second, where only the post hook is
    // left.
    EXPECT_EQ(hook_calls.size(), 3u);
    int result = -1;
    // A list code that is not known returns 0 and writes a message without a newline. The result
    // starts at -1, so the 0 must come from the call.
    EXPECT_EQ(stderr_of([&] { result = bdd_add_hook(mgr, record_pre, 4); }),
              "Dont know which hook");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stderr_of([&] { result = bdd_remove_hook(mgr, record_pre, -1); }),
              "Dont know which hook");
    EXPECT_EQ(result, 0);
    /* collection off and on */
    bdd_set_gc_mode(mgr, 1);
    // The mode works the other way round from its name: 1 turns collection off and 0 turns it on.
    EXPECT_EQ(dd_garbage_collection_enabled(mgr), 0);
    bdd_set_gc_mode(mgr, 0);
    EXPECT_EQ(dd_garbage_collection_enabled(mgr), 1);
    bdd_end(mgr);
}

// A block starts at the top variable of the function and takes the given number of variables. The
// constant one has no variable, so it gives null. Variable 2 with length 2 just fits into four
// variables, and a smaller block may then start at the same place.
TEST(BddSettings, VariableGroupsAreKeptUntilDiscarded) {
    bdd_manager_t* mgr = bdd_start(4);
    bdd_t* one = bdd_one(mgr);
    bdd_t* x = bdd_get_variable(mgr, 2);
    EXPECT_EQ(bdd_new_var_block(one, 2), nullptr);
    EXPECT_NE(bdd_new_var_block(x, 2), nullptr);
    EXPECT_NE(bdd_new_var_block(x, 1), nullptr);
    bdd_discard_all_var_groups(mgr);
    EXPECT_NE(bdd_new_var_block(x, 1), nullptr); // released by bdd_end
    bdd_free(one);
    bdd_free(x);
    bdd_end(mgr);
}

// The text bdd_set_parameters writes for a table of option entries, and
// the manager afterwards.
std::string set_parameters(bdd_manager_t* mgr,
                           const std::vector<std::pair<const char*, const char*>>& entries) {
    // The table is sorted by strcmp, so entries are handled in the order of their names and not in
    // the order listed. The expected warnings below follow that order.
    avl_tree_t* table = avl_init_table(strcmp);
    for (const auto& e : entries)
        avl_insert(table, (char*)e.first, (char*)e.second);
    int result = 0;
    std::string text =
        stream_text([&](FILE* file) { result = bdd_set_parameters(mgr, table, file); });
    // The call succeeds even when entries are refused; these only produce warnings.
    EXPECT_EQ(result, 1);
    // No free functions are passed, because the keys and values are string literals.
    avl_free_table(table, nullptr, nullptr);
    return text;
}

// Only names that start with BDD. in capitals are considered, and the prefix is left out of the
// warnings. A refused value does not stop the other entries: the sifting limit of 30 is stored
// although its three neighbours are rejected. The integer parameters take 0 but not -1.
TEST(BddSettings, ParameterTable) {
    struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries;
        const char* text;
        // Null where only the text matters; otherwise it looks at the manager after the call.
        std::function<bool(bdd_manager_t*)> after;
    } cases[] = {
        {"yes/no of another word",
         {{"BDD.Garbage collection enabled", "maybe"}},
         "Warning: In parameter \"Garbage collection enabled\"\n"
         "Illegal type detected. (yes,no) expected\n",
         [](bdd_manager_t* m) { return dd_garbage_collection_enabled(m) == 1; }},
        {"collection turned off",
         {{"BDD.Garbage collection enabled", "no"}},
         "",
         [](bdd_manager_t* m) { return dd_garbage_collection_enabled(m) == 0; }},
        {"unknown name",
         {{"BDD.Cache size", "1"}},
         "Warning: Parameter Cache size not recognized. Ignored.\n",
         nullptr},
        {"other prefixes are not ours",
         {{"Cache size", "1"}, {"bdd.Garbage collection enabled", "maybe"}},
         "",
         nullptr},
        {"unsigned integers",
         {{"BDD.Hard limit for cache size", "-5"},
          {"BDD.Cache hit threshold for resizing", "12x"},
          {"BDD.Limit for fast unique table growth", ""},
          {"BDD.Maximum number of variables sifted per reordering", "30"}},
         "Warning: In parameter \"Cache hit threshold for resizing\"\n"
         "Illegal type detected. unsigned integer expected\n"
         "Warning: In parameter \"Hard limit for cache size\"\n"
         "Illegal type detected. unsigned integer expected\n"
         "Warning: In parameter \"Limit for fast unique table growth\"\n"
         "Illegal type detected. unsigned integer expected\n",
         [](bdd_manager_t* m) { return bdd_port(m)->settings.sift_max_var == 30; }},
        {"reals and integers",
         {{"BDD.Maximum growth while sifting a variable", "1.5e"},
          {"BDD.Group checking criterion", "-1"},
          {"BDD.Default ZDD reordering method", "x"},
          {"BDD.Recombination threshold", "0"}},
         "Warning: In parameter \"Default ZDD reordering method\"\n"
         "Illegal type detected. integer expected\n"
         "Warning: In parameter \"Group checking criterion\"\n"
         "Illegal type detected. integer expected\n"
         "Warning: In parameter \"Maximum growth while sifting a variable\"\n"
         "Illegal type detected. real expected\n",
         nullptr},
        {"reordering with the method read before",
         {{"BDD.Dynamic reordering of BDDs enabled", "yes"},
          {"BDD.Default BDD reordering method", "6"}},
         "",
         [](bdd_manager_t* m) {
             // Default sorts before Dynamic, so method 6 is already known when the entry that
             // enables reordering is reached.
             int method;
             return bdd_reordering_status(m, &method) == 1 && method == 6;
         }},
        {"linear sifting reports sifting",
         {{"BDD.Dynamic reordering of BDDs enabled", "yes"},
          {"BDD.Default BDD reordering method", "18"}},
         "",
         [](bdd_manager_t* m) {
             // The numbers in the parameter table are not the codes of bdd_dynamic_reordering: 18
             // reads back as 0 here, but as 18 in the test of the codes.
             int method;
             return bdd_reordering_status(m, &method) == 1 && method == 0;
         }},
        {"ZDD settings are kept",
         {{"BDD.Dynamic reordering of ZDDs enabled", "yes"},
          {"BDD.Default ZDD reordering method", "14"},
          {"BDD.Realignment of ZDDs to BDDs enabled", "yes"}},
         "",
         [](bdd_manager_t* m) {
             // Looks at the stored settings directly, where the method is still the 14 that was
             // given.
             const bdd_stored_settings_t& s = bdd_port(m)->settings;
             return s.zdd_reordering == 1 && s.zdd_method == 14 && s.zdd_realignment == 1;
         }},
        {"ZDD settings turn the ZDD switches",
         {{"BDD.Dynamic reordering of ZDDs enabled", "yes"},
          {"BDD.Default ZDD reordering method", "14"},
          {"BDD.Realignment of ZDDs to BDDs enabled", "yes"}},
         "",
         [](bdd_manager_t* m) {
             // The same entries seen through the public status, which reports the stored 14 as
             // method code 17.
             int method;
             return bdd_reordering_zdd_status(m, &method) == 1 && method == 17 &&
                    bdd_zdd_realignment_enabled(m) == 1;
         }},
        {"next reordering threshold",
         {{"BDD.Next reordering threshold", "5000"}},
         "",
         [](bdd_manager_t* m) { return bdd_read_next_reordering(m) == 5000; }},
    };
    // A new manager per case, and the whole text is compared, so an extra warning fails the case
    // too.
    for (const auto& c : cases) {
        bdd_manager_t* mgr = bdd_start(2);
        EXPECT_EQ(set_parameters(mgr, c.entries), c.text) << c.name;
        if (c.after) {
            EXPECT_TRUE(c.after(mgr)) << c.name;
        }
        bdd_end(mgr);
    }
}

TEST(BddSettings, PerVariableAttributes) {
    bdd_manager_t* mgr = bdd_start(3);
    /* variable types: primary input until set */
    EXPECT_EQ(bdd_is_pi_var(mgr, 1), 1);
    // A variable has one type at a time: each setting replaces the one before, so after this the
    // variable is no longer a primary input.
    EXPECT_EQ(bdd_set_ps_var(mgr, 1), 1);
    EXPECT_EQ(bdd_is_ps_var(mgr, 1), 1);
    EXPECT_EQ(bdd_is_pi_var(mgr, 1), 0);
    EXPECT_EQ(bdd_set_ns_var(mgr, 2), 1);
    EXPECT_EQ(bdd_is_ns_var(mgr, 2), 1);
    EXPECT_EQ(bdd_set_pi_var(mgr, 2), 1);
    EXPECT_EQ(bdd_is_ns_var(mgr, 2), 0);
    /* pair indices: 0 until set */
    EXPECT_EQ(bdd_read_pair_index(mgr, 0), 0);
    // Any index of the manager may be the partner; here variable 0 is paired with variable 2.
    EXPECT_EQ(bdd_set_pair_index(mgr, 0, 2), 1);
    EXPECT_EQ(bdd_read_pair_index(mgr, 0), 2);
    /* grouping: a hard group stays hard when asked to be grouped */
    EXPECT_EQ(bdd_is_var_to_be_grouped(mgr, 0), 0);
    EXPECT_EQ(bdd_set_var_to_be_grouped(mgr, 0), 1);
    EXPECT_EQ(bdd_is_var_to_be_grouped(mgr, 0), 1);
    EXPECT_EQ(bdd_is_var_hard_group(mgr, 0), 0);
    EXPECT_EQ(bdd_set_var_hard_group(mgr, 0), 1);
    // Reports success but does not weaken the hard group, which also counts as grouped in the
    // queries below. Only the reset that follows takes the variable out of it.
    EXPECT_EQ(bdd_set_var_to_be_grouped(mgr, 0), 1);
    EXPECT_EQ(bdd_is_var_hard_group(mgr, 0), 1);
    EXPECT_EQ(bdd_is_var_to_be_grouped(mgr, 0), 1);
    EXPECT_EQ(bdd_reset_var_to_be_grouped(mgr, 0), 1);
    EXPECT_EQ(bdd_is_var_to_be_grouped(mgr, 0), 0);
    // Being ungrouped is a state to be asked for, separate from the plain state after a reset.
    EXPECT_EQ(bdd_set_var_to_be_ungrouped(mgr, 0), 1);
    EXPECT_EQ(bdd_is_var_to_be_ungrouped(mgr, 0), 1);
    EXPECT_EQ(bdd_bind_var(mgr, 2), 1);
    EXPECT_EQ(bdd_unbind_var(mgr, 2), 1);
    /* indices out of range */
    for (int index : {-1, 3}) {
        EXPECT_EQ(bdd_set_pi_var(mgr, index), 0);
        EXPECT_EQ(bdd_is_ps_var(mgr, index), -1);
        EXPECT_EQ(bdd_set_pair_index(mgr, index, 1), 0);
        EXPECT_EQ(bdd_read_pair_index(mgr, index), -1);
        EXPECT_EQ(bdd_set_var_hard_group(mgr, index), 0);
        EXPECT_EQ(bdd_is_var_to_be_grouped(mgr, index), -1);
        EXPECT_EQ(bdd_bind_var(mgr, index), 0);
        EXPECT_EQ(bdd_get_level_from_id(mgr, index), -1);
    }
    // Not a variable of this manager either, yet it is returned unchanged instead of giving -1.
    EXPECT_EQ(bdd_get_level_from_id(mgr, 65535), 65535);
    bdd_end(mgr);
}

TEST(BddSettings, ManagerData) {
    bdd_manager_t* mgr = bdd_start(3);
    bdd_t* x = bdd_get_variable(mgr, 0);
    bdd_t* y = bdd_get_variable(mgr, 1);
    bdd_t* f = bdd_or(x, y, 1, 1);
    /* links kept per node for the client */
    EXPECT_EQ(bdd_read_next(mgr, f->node), nullptr);
    // Links belong to single nodes: setting the one of f must leave that of y empty.
    bdd_set_next(mgr, f->node, y->node);
    EXPECT_EQ(bdd_read_next(mgr, f->node), y->node);
    EXPECT_EQ(bdd_read_next(mgr, y->node), nullptr);
    /* the retry flag is cleared by every variable creation */
    bdd_set_reordered_field(mgr, 1);
    EXPECT_EQ(bdd_read_reordered_field(mgr), 1);
    // The new variable is made for its side effect on the flag; its handle still has to be freed
    // below.
    bdd_t* z = bdd_create_variable(mgr);
    EXPECT_EQ(bdd_read_reordered_field(mgr), 0);
    /* thresholds and statistics */
    EXPECT_EQ(bdd_read_next_reordering(mgr), 4004u);
    bdd_set_next_reordering(mgr, 100);
    EXPECT_EQ(bdd_read_next_reordering(mgr), 100u);
    // With nothing released so far, the peak is the same as the memory in use.
    EXPECT_EQ(bdd_read_peak_memory(mgr), dd_memory_in_use(mgr));
    EXPECT_GE(bdd_read_peak_live_node(mgr), 4);
    EXPECT_EQ(bdd_debug_check(mgr), 0);
    /* nodes and their parts */
    bdd_node_t* node = f->node;
    EXPECT_EQ(bdd_node_read_index(mgr, node), 0);
    // Complementing a node pointer changes only its mark; the node behind it stays the same.
    EXPECT_EQ(bdd_regular(bdd_not_bdd_node(node)), bdd_regular(node));
    EXPECT_EQ(bdd_is_complement(bdd_not_bdd_node(node)), !bdd_is_complement(node));
    EXPECT_EQ(bdd_read_one(mgr), bdd_regular(bdd_read_logic_zero(mgr)));
    // These are parts of the function, with the mark of f taken into account, while the raw calls
    // below return the children as stored in the regular node.
    bdd_t* then_part = bdd_then(f);
    bdd_t* else_part = bdd_else(f);
    bdd_node_t* raw_then = bdd_bdd_T(mgr, bdd_regular(node));
    bdd_node_t* raw_else = bdd_bdd_E(mgr, bdd_regular(node));
    // When f is a complemented pointer, both stored children are the complements of the parts of
    // the function, so the comparison has to flip them as well.
    int flip = bdd_is_complement(node);
    EXPECT_EQ(raw_then, flip ? bdd_not_bdd_node(then_part->node) : then_part->node);
    EXPECT_EQ(raw_else, flip ? bdd_not_bdd_node(else_part->node) : else_part->node);
    /* the extracted node words and handles built over them */
    EXPECT_EQ(bdd_extract_node_as_is(f), bdd_pointer(f));
    // A handle takes over one reference to its node. f keeps its own, so the second handle needs
    // another; without it, freeing both would release the same reference twice.
    bdd_ref(mgr, node);
    bdd_t* wrapped = bdd_construct_bdd_t(mgr, node);
    EXPECT_TRUE(bdd_equal(wrapped, f));
    // Compares the functions behind the handles and not the handle addresses: wrapped and f are
    // two objects with the same node.
    EXPECT_EQ(bdd_ptrcmp((const char*)wrapped, (const char*)f), 0);
    EXPECT_NE(bdd_ptrcmp((const char*)x, (const char*)f), 0);
    // The hash depends on the node word alone, shifted by two bits and reduced modulo the table
    // size 7, so two handles on the same function fall into the same bin.
    EXPECT_EQ(bdd_ptrhash((const char*)f, 7), (int)((edge_of(f) >> 2) % 7));
    for (bdd_t* h : {x, y, f, z, then_part, else_part, wrapped})
        bdd_free(h);
    // Meaningful only after each handle has been freed, including those on the two parts; 0 says
    // that no reference is left over.
    EXPECT_EQ(bdd_check_zero_ref(mgr), 0);
    bdd_end(mgr);
}

} // namespace
