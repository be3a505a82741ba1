// Bit-parallel evaluation, 32 patterns per word, and the comparison of two
// networks on random vectors matched by position.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "network/network.h"
#include "quor.h"
#include "sim/sim_internal.h"
#include "util/util.h"

namespace {

// The seed of every comparison, so that runs repeat.
constexpr unsigned long sim_verify_seed = 1;

unsigned int word_in(st_table_t* table, node_t* node) {
    char* word;
    st_lookup(table, (const char*)node, &word);
    return (unsigned int)(std::uintptr_t)word;
}

// The word of a node whose fanins' words are all in the table: the OR over
// its cubes of the AND over its fanins of the word each literal chooses
// (complement, word, or all ones for a fanin absent from the cube).
unsigned int evaluate_node(node_t* node, st_table_t* table, std::vector<unsigned int>& choices) {
    /* three words per fanin, indexed by the literal: complemented, positive, absent */
    int nin = node->nin;
    choices.resize(3 * (std::size_t)nin);
    for (int i = 0; i < nin; i++) {
        unsigned int word = word_in(table, node->fanin[i]);
        choices[3 * i] = ~word;
        choices[3 * i + 1] = word;
        choices[3 * i + 2] = ~0u;
    }

    /* sum of products */
    unsigned int value = 0;
    int cubes = node->F ? node->F->count : 0;
    for (int c = 0; c < cubes; c++) {
        const unsigned int* cube = sf_set(node->F, c);
        unsigned int product = ~0u;
        for (int i = 0; i < nin && product; i++)
            product &= choices[3 * i + node_get_literal(cube, i)];
        value |= product;
    }
    return value;
}

void enter_word(st_table_t* table, node_t* node, unsigned int word) {
    st_insert(table, (const char*)node, (char*)(std::uintptr_t)word);
}

// A network prepared once for many batches: each input and internal node a
// slot of the word array (inputs first, in input-list order; internal nodes
// each after its fanins), each internal node its cubes as lists of literals
// over slots, and the slot of each output's driver.
struct pattern_program_t {
    struct literal_t {
        int slot;
        unsigned int flip; // all ones for a complemented literal
    };
    int inputs = 0;
    std::vector<std::size_t> cube_begin; // per internal node, into cube_end
    std::vector<std::size_t> cube_end;   // per cube, the end of its literals
    std::vector<literal_t> literals;
    std::vector<int> outputs;
};

pattern_program_t prepare(network_t* network) {
    pattern_program_t program;
    std::unordered_map<node_t*, int> slot_of;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) slot_of.emplace(node, program.inputs++);

    /* internal nodes in depth-first order, each after its fanins */
    array_t* order = network_dfs(network);
    int slots = program.inputs;
    for (int i = 0; i < array_length(order); i++) {
        node = array_item(node_t*, order, i);
        if (node_type(node) != NODE_INTERNAL)
            continue;
        program.cube_begin.push_back(program.cube_end.size());
        int cubes = node->F ? node->F->count : 0;
        for (int c = 0; c < cubes; c++) {
            const unsigned int* cube = sf_set(node->F, c);
            for (int j = 0; j < node->nin; j++) {
                int literal = node_get_literal(cube, j);
                if (literal != 2)
                    program.literals.push_back(
                        {slot_of.at(node->fanin[j]), literal == 0 ? ~0u : 0u});
            }
            program.cube_end.push_back(program.literals.size());
        }
        slot_of.emplace(node, slots++);
    }
    program.cube_begin.push_back(program.cube_end.size());
    array_free(order);

    foreach_primary_output(network, gen, node)
        program.outputs.push_back(slot_of.at(node_get_fanin(node, 0)));
    return program;
}

// One batch: the input words by position (inputs beyond them read 0), every
// internal node's word, then the words of the outputs' drivers.
std::vector<unsigned int> output_words(const pattern_program_t& program,
                                       const std::vector<unsigned int>& inputs,
                                       std::vector<unsigned int>& words) {
    std::size_t nodes = program.cube_begin.size() - 1;
    words.assign(program.inputs + nodes, 0u);
    for (int i = 0; i < program.inputs && (std::size_t)i < inputs.size(); i++)
        words[i] = inputs[i];

    /* each node the OR over its cubes of the AND of their literals */
    std::size_t literal = 0;
    for (std::size_t n = 0; n < nodes; n++) {
        unsigned int value = 0;
        for (std::size_t c = program.cube_begin[n]; c < program.cube_begin[n + 1]; c++) {
            unsigned int product = ~0u;
            for (; literal < program.cube_end[c]; literal++)
                product &= words[program.literals[literal].slot] ^ program.literals[literal].flip;
            value |= product;
        }
        words[program.inputs + n] = value;
    }

    std::vector<unsigned int> outputs;
    for (int slot : program.outputs)
        outputs.push_back(words[slot]);
    return outputs;
}

void print_bits(const std::vector<unsigned int>& words, int bit) {
    for (unsigned int word : words)
        fprintf(quorout, "%d ", (int)((word >> bit) & 1u));
    fprintf(quorout, "\n");
}

// The first output position where the words differ, reported on quorout
// with the lowest differing pattern; 1 when there was one.
int report_difference(const std::vector<unsigned int>& inputs, const std::vector<unsigned int>& a,
                      const std::vector<unsigned int>& b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); i++) {
        unsigned int differ = a[i] ^ b[i];
        if (!differ)
            continue;
        int bit = 0;
        while (!((differ >> bit) & 1u))
            bit++;
        fprintf(quorout, "verification failed on input value: ");
        print_bits(inputs, bit);
        fprintf(quorout, "internal network outputs: ");
        print_bits(a, bit);
        fprintf(quorout, "read-in network outputs: ");
        print_bits(b, bit);
        fprintf(quorout, "Note that the inputs and outputs are matched up by order, not by name\n");
        return 1;
    }
    return 0;
}

} // namespace

int simulate_network_32_rec(network_t*, st_table_t* table, node_t* node) {
    char* known;
    if (st_lookup(table, (const char*)node, &known))
        return (int)(unsigned int)(std::uintptr_t)known;

    /* depth first without recursion: a node is evaluated once its fanins are */
    struct pending_t {
        node_t* node;
        int next_fanin;
    };
    std::vector<pending_t> stack{{node, 0}};
    std::vector<unsigned int> choices;
    while (!stack.empty()) {
        pending_t& top = stack.back();
        if (top.next_fanin < top.node->nin) {
            node_t* fanin = top.node->fanin[top.next_fanin++];
            if (!st_lookup(table, (const char*)fanin, &known))
                stack.push_back({fanin, 0});
            continue;
        }
        enter_word(table, top.node, evaluate_node(top.node, table, choices));
        stack.pop_back();
    }
    return (int)word_in(table, node);
}

int sim_verify(network_t* a, network_t* b, int n) {
    int batches = n / 32;
    util_srandom(sim_verify_seed);

    pattern_program_t program_a = prepare(a), program_b = prepare(b);
    std::vector<unsigned int> inputs((std::size_t)network_num_pi(a)), words;
    for (int batch = 0; batch < batches; batch++) {
        /* a fresh random word per input */
        for (unsigned int& word : inputs) {
            unsigned int high = (unsigned int)util_random();
            unsigned int low = (unsigned int)util_random();
            word = (high << 16) | (low & 0xffffu);
        }

        /* both networks, compared output by output */
        std::vector<unsigned int> outputs_a = output_words(program_a, inputs, words);
        if (report_difference(inputs, outputs_a, output_words(program_b, inputs, words)))
            return 1;
    }
    fprintf(quorout, "Passed verification with %d random input vectors\n", batches * 32);
    return 0;
}
