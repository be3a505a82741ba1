// The word-parallel simulation table of a network: positions of latch
// ends, real inputs and real outputs, one entry per node in depth-first
// order with its masks, cube codes and evaluation function, the don't-care
// network's link to the network's positions, and the release.
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "atpg/atpg_internal.h"
#include "latch/latch.h"
#include "util/util.h"

namespace {

// A word carries one bit per pattern, so this stands for the value 1 in all patterns at once. It
// is also the neutral value for an and-mask, as 0 is for an or-mask.
constexpr unsigned all_ones = ~0u;

// The caller owns the returned array and must release it.
unsigned* new_words(int n, unsigned value) {
    unsigned* words = ALLOC(unsigned, n);
    for (int i = 0; i < n; i++)
        words[i] = value;
    return words;
}

// The code of fanin j in a cube: 0 complemented, 1 true, 2 absent.
int cube_code(set_t cube, int j) {
    unsigned bits = node_variable_bits(cube, j);
    if (bits == 0)
        fail("atpg/atpg_init.c", 937, "bad literal");
    return (int)bits - 1;
}

// Frees the vectors as well as the array that holds them; a null array is accepted. The vectors
// must therefore not be shared with another owner.
void free_words_array(array_t* vectors) {
    if (!vectors)
        return;
    for (int i = 0; i < array_length(vectors); i++) {
        unsigned* vector = array_item(unsigned*, vectors, i);
        FREE(vector);
    }
    array_free(vectors);
}

// Gives -1 for a node without an entry in the table, which callers test for before they use the
// result as an array index.
int position_of(st_table_t* index_table, node_t* node) {
    int position;
    return st_lookup_int(index_table, (char*)node, &position) ? position : -1;
}

// The arrays of every entry come from one block per table (carved in
// depth-first order, so an entry's arrays lie next to its neighbours'),
// which a table set up again for each pass of a command makes and
// releases at once.
struct arena_t {
    // First unused byte of the block. Nothing here checks the end of the block, so the sum of
    // entry_arrays_size over the nodes must cover everything that is taken.
    char* next;

    // The returned items are uninitialised, and the caller fills them. A count of zero or less
    // leaves the position where it is.
    template <typename T> T* take(int count) {
        T* items = reinterpret_cast<T*>(next);
        next += aligned_size(sizeof(T) * (std::size_t)(count > 0 ? count : 0));
        return items;
    }
    // Rounds up to the strictest fundamental alignment, so the next array may hold any ordinary
    // type. With an alignment of 16, a size of 20 gives (20 + 15) & ~15 = 32, and a size of 0
    // stays 0.
    static std::size_t aligned_size(std::size_t size) {
        return (size + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);
    }
};

// Whether the node's entry has fanin arrays, and cube arrays.
bool has_fanins(int function) {
    return function == FUNC_PO || function == FUNC_BUF || function == FUNC_INV ||
           function == FUNC_AND || function == FUNC_OR || function == FUNC_COMPLEX;
}
bool has_cubes(int function) { return has_fanins(function) && function != FUNC_PO; }

// The room the arrays of a node's entry take in the block.
std::size_t entry_arrays_size(node_t* node, int function) {
    std::size_t size = arena_t::aligned_size(sizeof(int) * node_num_fanout(node));
    int n = node->nin;
    if (has_fanins(function))
        size += arena_t::aligned_size(sizeof(unsigned*) * n) +
                2 * arena_t::aligned_size(sizeof(unsigned) * n);
    if (has_cubes(function))
        size += arena_t::aligned_size(sizeof(int) * node->F->count * n) +
                3 * arena_t::aligned_size(sizeof(unsigned) * n);
    return size;
}

void fill_words(unsigned* words, int n, unsigned value) {
    for (int i = 0; i < n; i++)
        words[i] = value;
}

// The fanin arrays of an entry: values, masks and the literal words.
void setup_fanins(atpg_sim_node_t* entry, atpg_sim_node_t* table, node_t* node, arena_t& arena) {
    int n = entry->num_fanin;
    entry->fanin_value = arena.take<unsigned*>(n);
    entry->fanin_or_mask = arena.take<unsigned>(n);
    fill_words(entry->fanin_or_mask, n, 0);
    entry->fanin_and_mask = arena.take<unsigned>(n);
    fill_words(entry->fanin_and_mask, n, all_ones);
    // Pointers into the table itself let an evaluation read the fanin's current word without a
    // lookup. They stay valid only while the table is not moved or reallocated.
    for (int j = 0; j < n; j++)
        entry->fanin_value[j] = &table[atpg_sim_index(node->fanin[j])].value;
}

// Flattens the cover into one row of n codes per cube, so the code of fanin j in cube c is at c *
// n + j. With n = 3, cube 2 starts at element 6.
void setup_cubes(atpg_sim_node_t* entry, node_t* node, arena_t& arena) {
    int n = entry->num_fanin;
    entry->num_cubes = node->F->count;
    entry->cube_codes = arena.take<int>(entry->num_cubes * n);
    for (int c = 0; c < entry->num_cubes; c++)
        for (int j = 0; j < n; j++)
            entry->cube_codes[c * n + j] = cube_code(sf_set(node->F, c), j);
    // Row 0 is for complemented fanins, row 1 for true ones and row 2 for absent ones. Rows 0 and
    // 1 are rewritten at each evaluation, while row 2 keeps all ones, so that an absent fanin
    // leaves the cube's AND unchanged.
    for (int k = 0; k < 3; k++) {
        entry->literals[k] = arena.take<unsigned>(n);
        fill_words(entry->literals[k], n, k == 2 ? all_ones : 0);
    }
}

// Compares instead of subtracting, since a difference of two ints could overflow.
int compare_ints(const void* a, const void* b) {
    int x = *(const int*)a, y = *(const int*)b;
    return x < y ? -1 : x > y;
}

// The entry of one node (its fanins' entries exist already).
void setup_entry(atpg_sim_node_t* table, node_t* node, int function, arena_t& arena) {
    atpg_sim_node_t* entry = &table[atpg_sim_index(node)];
    *entry = atpg_sim_node_t{};
    entry->node = node;
    entry->index = atpg_sim_index(node);
    entry->function = function;
    entry->num_fanin = node->nin;
    entry->or_mask = 0;
    entry->and_mask = all_ones;

    /* fanout positions, ascending */
    entry->num_fanout = node_num_fanout(node);
    // These are table indices of the fanouts, which come later in the depth-first order. The
    // caller must have numbered all nodes before the first entry is set up.
    entry->fanout_index = arena.take<int>(entry->num_fanout);
    for (int k = 0; k < entry->num_fanout; k++)
        entry->fanout_index[k] = atpg_sim_index(node_get_fanout(node, k));
    qsort(entry->fanout_index, entry->num_fanout, sizeof(int), compare_ints);

    switch (entry->function) {
    case FUNC_PI:
        entry->eval = atpg_eval_sim_pi;
        break;
    case FUNC_PO:
        setup_fanins(entry, table, node, arena);
        entry->eval = atpg_eval_sim_po;
        break;
    // Constants take no fanin or cube arrays, in agreement with has_fanins.
    case FUNC_ZERO:
        entry->value = 0;
        entry->eval = atpg_eval_sim_constant;
        break;
    case FUNC_ONE:
        entry->value = all_ones;
        entry->eval = atpg_eval_sim_constant;
        break;
    case FUNC_BUF:
    case FUNC_INV:
    case FUNC_AND:
    case FUNC_OR:
    case FUNC_COMPLEX:
        setup_fanins(entry, table, node, arena);
        setup_cubes(entry, node, arena);
        entry->eval = atpg_eval_sim_node;
        break;
    default:
        fail("atpg/atpg_init.c", 909, "unexpected node type");
    }
}

} // namespace

atpg_sim_sat_info_t* atpg_sim_sat_info_init(network_t* network, atpg_info_t* info) {
    atpg_sim_sat_info_t* sim = ALLOC(atpg_sim_sat_info_t, 1);
    *sim = atpg_sim_sat_info_t{};
    sim->network = network;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) {
        if (network_is_real_pi(network, node))
            sim->n_real_pi++;
    }
    foreach_primary_output(network, gen, node) {
        if (network_is_real_po(network, node))
            sim->n_real_po++;
    }
    // One slot for each of the 32 bits of a word; a null pending fault marks a bit that carries no
    // test.
    sim->detected_bits = ALLOC(int, 32);
    sim->pending_tests = ALLOC(sequence_t*, 32);
    sim->pending_faults = ALLOC(fault_t*, 32);
    for (int b = 0; b < 32; b++) {
        sim->detected_bits[b] = 0;
        sim->pending_tests[b] = nullptr;
        sim->pending_faults[b] = nullptr;
    }
    // Starts empty and grows on demand when tests are put into the words, whereas the propagation
    // vectors are made at their full length at once.
    sim->word_vectors = array_make(unsigned*, 0);
    int prop_length = info->atpg_opt->prop_length;
    sim->prop_vectors = array_make(unsigned*, prop_length);
    for (int i = 0; i < prop_length; i++)
        array_store_last(unsigned*, sim->prop_vectors, new_words(sim->n_real_pi, all_ones));
    sim->real_po_faulty = new_words(sim->n_real_po, 0);
    sim->real_po_good = new_words(sim->n_real_po, 0);
    return sim;
}

// Must run before atpg_comb_sim_setup, which relies on the node counts, the index table and the
// position maps made here.
void atpg_sim_setup(atpg_sim_sat_info_t* sim) {
    network_t* network = sim->network;
    sim->n_latch = lsLength(network->latch);
    sim->n_pi = network_num_pi(network);
    sim->n_po = network_num_po(network);

    /* positions: latch i for both of its ends, then real inputs, real outputs */
    sim->index_table = st_init_table(st_ptrcmp, st_ptrhash);
    sim->reset_state = new_words(sim->n_latch, 0);
    lsGen_t* gen = lsStart(network->latch);
    lsGeneric data;
    for (int i = 0; lsNext(gen, &data, nullptr) == LS_OK; i++) {
        latch_t* latch = (latch_t*)data;
        st_insert(sim->index_table, (char*)latch->latch_input, (char*)(intptr_t)i);
        st_insert(sim->index_table, (char*)latch->latch_output, (char*)(intptr_t)i);
        // Any nonzero initial value counts as 1, not just the value 1 itself, and is spread over
        // all 32 patterns.
        sim->reset_state[i] = latch->initial_value != 0 ? all_ones : 0;
    }
    lsFinish(gen);
    node_t* node;
    int j = 0;
    foreach_primary_input(network, gen, node) {
        if (network_is_real_pi(network, node))
            st_insert(sim->index_table, (char*)node, (char*)(intptr_t)(sim->n_latch + j++));
    }
    j = 0;
    foreach_primary_output(network, gen, node) {
        if (network_is_real_po(network, node))
            st_insert(sim->index_table, (char*)node, (char*)(intptr_t)(sim->n_latch + j++));
    }

    /* position maps and the buffers of the simulators */
    sim->pi_index = ALLOC(int, sim->n_real_pi + sim->n_latch);
    sim->po_index = ALLOC(int, sim->n_latch + sim->n_real_po);
    // -1 marks a position that has no table entry yet; the combinational setup and the link to the
    // don't-care network fill in the real indices.
    for (int k = 0; k < sim->n_real_pi + sim->n_latch; k++)
        sim->pi_index[k] = -1;
    for (int k = 0; k < sim->n_latch + sim->n_real_po; k++)
        sim->po_index[k] = -1;
    sim->state_good = new_words(sim->n_latch, 0);
    sim->state_faulty = new_words(sim->n_latch, 0);
    sim->event_list = ALLOC(int, sim->n_latch + 2);
    sim->out_good = new_words(sim->n_po, 0);
    sim->out_faulty = new_words(sim->n_po, 0);
}

// Works in two passes over the same order. The first numbers the nodes and adds up the room for
// their arrays; the second fills the entries, which need the numbers of both fanins and fanouts.
void atpg_comb_sim_setup(atpg_sim_sat_info_t* sim) {
    network_t* network = sim->network;
    sim->n_nodes = sim->n_pi + sim->n_po + network_num_internal(network);
    sim->tfo_list = ALLOC(int, sim->n_nodes);
    sim->sim_nodes = ALLOC(atpg_sim_node_t, sim->n_nodes);

    /* the depth-first order addresses the table; one block holds the
       entries' arrays */
    array_t* order = network_dfs(network);
    std::vector<int> functions(array_length(order));
    std::size_t size = 0;
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        node->sim_slot = (void*)(intptr_t)i;
        // Kept for the second pass, so that the size and the contents of an entry follow from the
        // same classification.
        functions[i] = node_function(node);
        size += entry_arrays_size(node, functions[i]);
    }
    // An empty network still gets a block of one byte, which avoids a request for zero bytes.
    sim->entry_arrays = ALLOC(char, size > 0 ? size : 1);
    arena_t arena{sim->entry_arrays};
    for (int i = 0; i < array_length(order); i++)
        setup_entry(sim->sim_nodes, array_item(node_t*, order, i), functions[i], arena);
    array_free(order);

    /* the entries of the input and output positions */
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) {
        int position = position_of(sim->index_table, node);
        if (position >= 0)
            sim->pi_index[position] = atpg_sim_index(node);
    }
    foreach_primary_output(network, gen, node) {
        int position = position_of(sim->index_table, node);
        if (position >= 0)
            sim->po_index[position] = atpg_sim_index(node);
    }
}

// Nodes are matched by name, since the two networks have different node objects. The position
// comes from the main network's table and the stored index from the don't-care network, so one
// position addresses both. Nodes without a namesake or a position are skipped. Both index maps
// must already exist.
void atpg_exdc_sim_link(atpg_sim_sat_info_t* exdc_sim, atpg_sim_sat_info_t* sim) {
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(exdc_sim->network, gen, node) {
        node_t* namesake = network_find_node(sim->network, node->name);
        int position = namesake ? position_of(sim->index_table, namesake) : -1;
        if (position >= 0)
            exdc_sim->pi_index[position] = atpg_sim_index(node);
    }
    foreach_primary_output(exdc_sim->network, gen, node) {
        node_t* namesake = network_find_node(sim->network, node->name);
        int position = namesake ? position_of(sim->index_table, namesake) : -1;
        if (position >= 0)
            exdc_sim->po_index[position] = atpg_sim_index(node);
    }
}

// Works in place: forced bits replace the loaded ones, so the input word must be loaded again
// before it is evaluated under other masks.
void atpg_eval_sim_pi(atpg_sim_node_t* entry) {
    entry->value = (entry->value & entry->and_mask) | entry->or_mask;
}

void atpg_eval_sim_constant(atpg_sim_node_t* entry) {
    // Derived from the function and not from the stored value, because that value may hold bits
    // forced by an earlier evaluation.
    unsigned constant = entry->function == FUNC_ONE ? all_ones : 0u;
    entry->value = (constant & entry->and_mask) | entry->or_mask;
}

void atpg_eval_sim_po(atpg_sim_node_t* entry) {
    entry->value = (*entry->fanin_value[0] & entry->fanin_and_mask[0] & entry->and_mask) |
                   entry->fanin_or_mask[0] | entry->or_mask;
}

// Evaluates the sum of products for 32 patterns at once. For a single cube with codes 1 and 0,
// neutral masks and fanin words ending in 1100 and 1010, the literals end in 1100 and 0101 and the
// result ends in 0100.
void atpg_eval_sim_node(atpg_sim_node_t* entry) {
    int n = entry->num_fanin;
    for (int j = 0; j < n; j++) {
        // The or-mask is applied last, so a bit set in it yields 1 even where the and-mask clears
        // it.
        unsigned in = (*entry->fanin_value[j] & entry->fanin_and_mask[j]) | entry->fanin_or_mask[j];
        entry->literals[1][j] = in;
        entry->literals[0][j] = ~in;
    }
    unsigned value = entry->or_mask;
    const int* codes = entry->cube_codes;
    for (int c = 0; c < entry->num_cubes; c++, codes += n) {
        // Starting each cube from the and-mask has the same effect as masking the finished sum. A
        // cover without cubes leaves just the or-mask.
        unsigned cube = entry->and_mask;
        for (int j = 0; j < n; j++)
            cube &= entry->literals[codes[j]][j];
        value |= cube;
    }
    entry->value = value;
}

// Releases what atpg_sim_setup made; the arrays from atpg_sim_sat_info_init stay for the next
// pass. Freeing the table leaves the nodes alone, as they belong to the network.
void atpg_sim_unsetup(atpg_sim_sat_info_t* sim) {
    if (sim->index_table)
        st_free_table(sim->index_table);
    sim->index_table = nullptr;
    FREE(sim->pi_index);
    FREE(sim->po_index);
    FREE(sim->reset_state);
    FREE(sim->state_good);
    FREE(sim->state_faulty);
    FREE(sim->out_good);
    FREE(sim->out_faulty);
    FREE(sim->event_list);
}

void atpg_comb_sim_unsetup(atpg_sim_sat_info_t* sim) {
    // This one release ends the fanin, fanout, mask and cube arrays of all entries, so none of
    // them may be freed singly.
    FREE(sim->entry_arrays);
    FREE(sim->sim_nodes);
    FREE(sim->tfo_list);
}

// Releases the arrays made by atpg_sim_sat_info_init. The structure itself is not freed here, nor
// are the tests and faults that the pending arrays point to.
void atpg_sim_free(atpg_sim_sat_info_t* sim) {
    FREE(sim->real_po_faulty);
    FREE(sim->real_po_good);
    FREE(sim->detected_bits);
    FREE(sim->pending_tests);
    free_words_array(sim->word_vectors);
    sim->word_vectors = nullptr;
    free_words_array(sim->prop_vectors);
    sim->prop_vectors = nullptr;
    FREE(sim->pending_faults);
    FREE(sim->tfo_list);
}
