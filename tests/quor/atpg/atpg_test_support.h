// Helpers of the test-generation tests: the environment started once,
// fixtures read through the interpreter, a run's records set up and
// released in the commands' order, fault descriptions, random networks, and
// an evaluator of its own that simulates good and faulty networks 64
// vectors at a time from the node covers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../environment_once.h"
#include "../network/network_test_support.h"
#include "../quor_streams.h"
#include "atpg/atpg_internal.h"
#include "command/command.h"
#include "latch/latch.h"
#include "network/network.h"
#include "node/node.h"

namespace atpg_test {

// The whole text of a file ("" when it cannot be read).
inline std::string file_text(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs command lines on the network; quorout's text and the last status.
inline std::pair<std::string, int> run_lines(network_t** network,
                                             const std::vector<std::string>& lines) {
    int status = 0;
    std::string out = quor_test::quor_streams_of([&] {
                          for (const std::string& line : lines)
                              status = com_execute(network, line.c_str());
                      }).first;
    return {out, status};
}

inline bool start_once() { return quor_test::start_environment_once(); }

inline std::string data_path(const std::string& name) {
    return std::string(getenv("TESTS_DIR")) + "/data/" + name;
}

// The fixture read through the interpreter's read_blif.
inline network_t* read_fixture(const std::string& name) {
    network_t* network = network_alloc();
    std::string line = "read_blif " + data_path(name);
    EXPECT_EQ(0, com_execute(&network, line.c_str())) << name;
    return network;
}

inline node_t* find(network_t* network, const char* name) {
    node_t* node = network_find_node(network, name);
    EXPECT_NE(nullptr, node) << name;
    return node;
}

// "(node, fanin or out, value)" of a fault, by long names.
inline std::string describe(const fault_t* fault) {
    return "(" + std::string(fault->node->name) + ", " +
           (fault->fanin ? std::string(fault->fanin->name) : std::string("out")) + ", " +
           std::to_string(fault->value) + ")";
}

inline std::vector<std::string> describe_all(lsList_t* faults) {
    std::vector<std::string> out;
    for (lsHandle_t* item = faults->first; item; item = item->next)
        out.push_back(describe((fault_t*)item->data));
    return out;
}

// The records of a run as the commands build them, released at the end:
// run record with default options, simulation table, SAT record, faults;
// and, when asked, the don't-care network's record linked to it.
struct AtpgRun {
    network_t* network;
    atpg_info_t* info;
    atpg_sim_sat_info_t* sim;
    atpg_sim_sat_info_t* exdc = nullptr;

    explicit AtpgRun(network_t* net, bool use_exdc = false, const std::vector<const char*>& args = {})
        : network(net) {
        info = atpg_info_init(network);
        std::vector<char*> argv = {(char*)"atpg"};
        for (const char* a : args)
            argv.push_back((char*)a);
        EXPECT_EQ(1, set_atpg_options(info, (int)argv.size(), argv.data()));
        info->seq = lsLength(network->latch) > 0;
        sim = atpg_sim_sat_info_init(network, info);
        atpg_gen_faults(info);
        atpg_sim_setup(sim);
        atpg_comb_sim_setup(sim);
        atpg_sat_init(sim);
        network_t* dc = network_dc_network(network);
        if (use_exdc && dc && atpg_exdc_prepare(dc, info)) {
            exdc = atpg_sim_sat_info_init(dc, info);
            atpg_sim_setup(exdc);
            atpg_comb_sim_setup(exdc);
            atpg_exdc_sim_link(exdc, sim);
            atpg_sat_init(exdc);
        }
    }

    ~AtpgRun() {
        for (atpg_sim_sat_info_t* record : {exdc, sim}) {
            if (!record)
                continue;
            atpg_sim_unsetup(record);
            atpg_comb_sim_unsetup(record);
            atpg_sim_free(record);
            atpg_sat_free(record);
            FREE(record);
        }
        lsDestroy(info->faults, (lsFreeFn)free_fault);
        atpg_free_info(info);
        network_free(network);
    }

    std::vector<fault_t*> faults() const {
        std::vector<fault_t*> out;
        for (lsHandle_t* item = info->faults->first; item; item = item->next)
            out.push_back((fault_t*)item->data);
        return out;
    }

    // Solves the fault's problem; the inputs of a solution (free ones as 1)
    // go into `vector` by name.
    int solve(fault_t* fault, std::map<std::string, int>* vector = nullptr,
              seq_info_t* seq_info = nullptr) {
        sat_reset(sim->sat);
        int n = atpg_network_fault_clauses(sim, exdc, seq_info, fault);
        int result = sat_solve(sim->sat, 0, 0);
        if (result == 0 && vector) {
            vector->clear();
            for (int i = 0; i < n; i++) {
                atpg_sat_var_t var = array_item(atpg_sat_var_t, sim->sat_vars, i);
                (*vector)[var.node->name] = sat_get_value(sim->sat, var.literal) == 0 ? 0 : 1;
            }
        }
        return result;
    }
};

/* ------------------------------------------------------------------------ */
/* An evaluator of its own                                                   */
/* ------------------------------------------------------------------------ */

using word_t = std::uint64_t;

// The value of a cover over fanin words.
inline word_t cover_value(node_t* node, const std::vector<word_t>& in) {
    if (!node->F)
        return 0;
    word_t value = 0;
    for (int c = 0; c < node->F->count; c++) {
        set_t cube = sf_set(node->F, c);
        word_t term = ~(word_t)0;
        for (int j = 0; j < node->nin; j++) {
            unsigned bits = (cube[(2 * j) / 32 + 1] >> ((2 * j) % 32)) & 3u;
            if (bits == 1)
                term &= ~in[j];
            else if (bits == 2)
                term &= in[j];
        }
        value |= term;
    }
    return value;
}

// A line stuck at a value: on the node's output (fanin null) or on one of
// its inputs.
struct stuck_line_t {
    node_t* node = nullptr;
    node_t* fanin = nullptr;
    int value = 0;
};

// A network prepared for evaluation: its nodes in depth-first order with
// the positions of their fanins, its inputs and its real outputs.
struct Evaluator {
    network_t* network;
    std::vector<node_t*> order;
    std::map<node_t*, int> position;
    std::vector<std::vector<int>> fanins;
    std::vector<std::string> inputs;   // names, in input order
    std::vector<int> input_positions;  // the same order
    std::vector<int> outputs;          // real primary outputs
    std::vector<std::string> output_names;

    explicit Evaluator(network_t* net) : network(net) {
        array_t* dfs = network_dfs(network);
        for (int i = 0; i < array_length(dfs); i++) {
            node_t* node = array_item(node_t*, dfs, i);
            position[node] = (int)order.size();
            order.push_back(node);
        }
        array_free(dfs);
        for (node_t* node : order) {
            std::vector<int> in;
            for (int j = 0; j < node->nin; j++)
                in.push_back(position[node->fanin[j]]);
            fanins.push_back(in);
        }
        lsGen_t* gen;
        node_t* node;
        foreach_primary_input(network, gen, node) {
            inputs.push_back(node->name);
            input_positions.push_back(position[node]);
        }
        foreach_primary_output(network, gen, node) {
            if (network_is_real_po(network, node)) {
                outputs.push_back(position[node]);
                output_names.push_back(node->name);
            }
        }
    }

    // Every node's word (depth-first order) for the input words given by
    // name (missing inputs 0), with the stuck line when one is given.
    std::vector<word_t> run(const std::map<std::string, word_t>& words,
                            const stuck_line_t* stuck = nullptr) const {
        std::vector<word_t> values(order.size(), 0);
        for (std::size_t k = 0; k < inputs.size(); k++) {
            auto it = words.find(inputs[k]);
            values[input_positions[k]] = it == words.end() ? 0 : it->second;
        }
        std::vector<word_t> in;
        for (std::size_t i = 0; i < order.size(); i++) {
            node_t* node = order[i];
            in.clear();
            for (int j = 0; j < node->nin; j++) {
                word_t w = values[fanins[i][j]];
                if (stuck && stuck->node == node && stuck->fanin == node->fanin[j])
                    w = stuck->value ? ~(word_t)0 : 0;
                in.push_back(w);
            }
            word_t value = values[i];
            if (node->type == NODE_PO)
                value = in[0];
            else if (node->type != NODE_PI)
                value = cover_value(node, in);
            if (stuck && stuck->node == node && !stuck->fanin)
                value = stuck->value ? ~(word_t)0 : 0;
            values[i] = value;
        }
        return values;
    }

    // The vectors (bits) where some real primary output differs between
    // the good and the faulty network, outside the don't-care outputs of
    // `dc` when it is given.
    word_t detecting(const std::map<std::string, word_t>& words, const stuck_line_t& stuck,
                     const Evaluator* dc = nullptr) const {
        std::vector<word_t> good = run(words);
        std::vector<word_t> faulty = run(words, &stuck);
        std::vector<word_t> dc_values;
        if (dc)
            dc_values = dc->run(words);
        word_t differ = 0;
        for (std::size_t k = 0; k < outputs.size(); k++) {
            word_t mask = 0;
            if (dc) {
                for (std::size_t m = 0; m < dc->output_names.size(); m++)
                    if (dc->output_names[m] == output_names[k])
                        mask = dc_values[dc->outputs[m]];
            }
            differ |= (good[outputs[k]] ^ faulty[outputs[k]]) & ~mask;
        }
        return differ;
    }
};

// The words of every assignment of the named inputs, 64 vectors per block:
// block b, bit k is vector 64 b + k.
inline std::vector<std::map<std::string, word_t>> exhaustive_blocks(
    const std::vector<std::string>& names) {
    int n = (int)names.size();
    long vectors = 1L << n;
    std::vector<std::map<std::string, word_t>> blocks;
    for (long base = 0; base < vectors; base += 64) {
        std::map<std::string, word_t> block;
        for (int i = 0; i < n; i++) {
            word_t w = 0;
            for (int k = 0; k < 64 && base + k < vectors; k++)
                if (((base + k) >> i) & 1)
                    w |= (word_t)1 << k;
            block[names[i]] = w;
        }
        blocks.push_back(block);
    }
    return blocks;
}

// Whether some vector detects the line stuck.
inline bool detectable(network_t* network, const stuck_line_t& stuck, bool use_exdc = false) {
    Evaluator good(network);
    network_t* dc_network = use_exdc ? network_dc_network(network) : nullptr;
    std::unique_ptr<Evaluator> dc(dc_network ? new Evaluator(dc_network) : nullptr);
    for (const auto& block : exhaustive_blocks(good.inputs))
        if (good.detecting(block, stuck, dc.get()))
            return true;
    return false;
}

// Whether one vector (inputs by name, 0 or 1) detects the line stuck.
inline bool detects(network_t* network, const std::map<std::string, int>& vector,
                    const stuck_line_t& stuck, bool use_exdc = false) {
    std::map<std::string, word_t> words;
    for (const auto& entry : vector)
        words[entry.first] = entry.second ? ~(word_t)0 : 0;
    Evaluator good(network);
    network_t* dc_network = use_exdc ? network_dc_network(network) : nullptr;
    std::unique_ptr<Evaluator> dc(dc_network ? new Evaluator(dc_network) : nullptr);
    return (good.detecting(words, stuck, dc.get()) & 1) != 0;
}

// The frames (real input words by name, one map per frame) run through the
// good and the faulty machine from the latches' initial values (any value
// other than 0 counts as 1): the bits where some real output differs in
// some frame.
inline word_t sequence_detecting(network_t* network,
                                 const std::vector<std::map<std::string, word_t>>& frames,
                                 const stuck_line_t& stuck) {
    Evaluator evaluator(network);
    std::vector<latch_t*> latches;
    for (lsHandle_t* item = network->latch->first; item; item = item->next)
        latches.push_back((latch_t*)item->data);
    std::vector<word_t> good_state, bad_state;
    for (latch_t* latch : latches)
        good_state.push_back(latch->initial_value != 0 ? ~(word_t)0 : 0);
    bad_state = good_state;
    word_t differ = 0;
    for (const auto& frame : frames) {
        std::map<std::string, word_t> good_in = frame, bad_in = frame;
        for (std::size_t l = 0; l < latches.size(); l++) {
            good_in[latches[l]->latch_output->name] = good_state[l];
            bad_in[latches[l]->latch_output->name] = bad_state[l];
        }
        std::vector<word_t> good = evaluator.run(good_in);
        std::vector<word_t> bad = evaluator.run(bad_in, &stuck);
        for (int output : evaluator.outputs)
            differ |= good[output] ^ bad[output];
        for (std::size_t l = 0; l < latches.size(); l++) {
            good_state[l] = good[evaluator.position[latches[l]->latch_input]];
            bad_state[l] = bad[evaluator.position[latches[l]->latch_input]];
        }
    }
    return differ;
}

inline stuck_line_t line_of(const fault_t* fault) {
    stuck_line_t stuck;
    stuck.node = fault->node;
    stuck.fanin = fault->fanin;
    stuck.value = fault->value;
    return stuck;
}

/* ------------------------------------------------------------------------ */
/* Random networks                                                           */
/* ------------------------------------------------------------------------ */

// A combinational network of `n_inputs` inputs i0 ... and `n_nodes`
// internal nodes n0 ... (AND, OR, inverter, XOR and AND-OR functions of
// earlier nodes, phases at random), with outputs o0 ... on the last nodes
// and on some others.
inline network_t* random_network(std::mt19937& random, int n_inputs, int n_nodes) {
    network_t* network = network_alloc();
    network_set_name(network, "random");
    std::vector<node_t*> pool;
    for (int i = 0; i < n_inputs; i++)
        pool.push_back(network_test::add_input(network, ("i" + std::to_string(i)).c_str()));
    auto pick = [&]() { return pool[random() % pool.size()]; };
    auto literal = [&](node_t* fanin) { return node_literal(fanin, (int)(random() % 2)); };
    auto combine = [](node_t* (*op)(node_t*, node_t*), node_t* f, node_t* g) {
        node_t* result = op(f, g);
        node_free(f);
        node_free(g);
        return result;
    };
    std::vector<node_t*> internal;
    for (int k = 0; k < n_nodes; k++) {
        node_t* a = pick();
        node_t* b = pick();
        node_t* c = pick();
        node_t* node = nullptr;
        switch (random() % 5) {
        case 0:
            node = combine(node_and, literal(a), literal(b));
            break;
        case 1:
            node = combine(node_or, literal(a), combine(node_or, literal(b), literal(c)));
            break;
        case 2:
            node = node_literal(a, 0);
            break;
        case 3:
            node = combine(node_xor, node_literal(a, 1), node_literal(b, 1));
            break;
        default:
            node = combine(node_or, combine(node_and, literal(a), literal(b)),
                           combine(node_and, literal(b), literal(c)));
            break;
        }
        node->name = util_strsav(("n" + std::to_string(k)).c_str());
        network_add_node(network, node);
        pool.push_back(node);
        internal.push_back(node);
    }
    int outputs = 0;
    for (int k = 0; k < n_nodes; k++) {
        node_t* node = internal[k];
        if (k >= n_nodes - 2 || random() % 4 == 0)
            network_test::add_output(network, node, ("o" + std::to_string(outputs++)).c_str());
    }
    return network;
}

} // namespace atpg_test
