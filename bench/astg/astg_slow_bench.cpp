// The external delay table update of the hazard removal on generated
// circuits mapped onto the fixture library of the astg tests: one
// minimum-delay trace per input-output pair.
//
//   astg_slow_bench
//
// Circuits of 10^3 and 10^4 two-input gates (NAND, NOR and AND-OR-like
// covers over random earlier signals), 16 inputs and 16 outputs, mapped
// with "map -W"; bwd_external_delay_update fills an empty table (256
// traces), the best of several runs. Targets (Release, one core): the 10^4-gate circuit in under 2 s,
// at most 12 times the 10^3 time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "astg/astg.h"
#include "quor.h"
#include "util/util.h"
#include "command/command.h"
#include "gate_circuits.h"
#include "network/network.h"
#include "node/node.h"
#include "st/st.h"

namespace {

// 16 inputs, `gates` gates each reading two random earlier signals, and the
// last 16 gates as outputs.
network_t* random_circuit(int gates, unsigned seed) {
    network_t* network = network_alloc();
    std::vector<node_t*> signals;
    for (int i = 0; i < 16; i++)
        signals.push_back(input(network, "i" + std::to_string(i)));
    std::mt19937 random(seed);
    const std::vector<std::vector<std::string>> covers = {
        {"0-", "-0"}, // nand
        {"00"},       // nor
        {"11"},       // and
        {"1-", "-1"}, // or
    };
    for (int g = 0; g < gates; g++) {
        /* mostly recent signals, so that the circuit has depth */
        int window = std::min<int>((int)signals.size(), 64);
        node_t* a = signals[signals.size() - 1 - random() % window];
        node_t* b = signals[random() % signals.size()];
        if (a == b)
            b = signals[(random() % 16)];
        if (a == b)
            continue;
        signals.push_back(gate(network, {a, b}, covers[random() % covers.size()]));
    }
    for (int k = 0; k < 16; k++) {
        node_t* output = network_add_primary_output(network, signals[signals.size() - 1 - k]);
        network_change_node_name(network, output, util_strsav(("o" + std::to_string(k)).c_str()));
    }
    return network;
}

double update_seconds(int gates) {
    network_t* network = random_circuit(gates, 7);
    std::string script = std::string("read_library ") + ASTG_TEST_DATA "/slow_gates.genlib; map -W";
    if (com_execute(&network, script.c_str()) != 0) {
        fprintf(stderr, "mapping failed\n");
        return -1.0;
    }
    /* the best of several fills of a fresh table, the small circuit more
       often as each fill is short */
    int repeats = gates <= 1000 ? 200 : 20;
    double seconds = 1e30;
    st_table_t* table = nullptr;
    for (int r = 0; r < repeats; r++) {
        if (table)
            bwd_delay_table_free(table);
        table = bwd_delay_table_new();
        auto start = std::chrono::steady_clock::now();
        bwd_external_delay_update(network, table, 1.0, 1);
        seconds = std::min(seconds, std::chrono::duration<double>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
    }
    int pairs = 0;
    st_generator_t* gen = st_init_gen(table);
    char *key, *inner;
    while (st_gen(gen, &key, &inner))
        pairs += ((st_table_t*)inner)->num_entries;
    st_free_gen(gen);
    printf("%6d gates (%d mapped nodes): %.4f s (best of %d), %d pairs recorded\n", gates,
           network_num_internal(network), seconds, repeats, pairs);
    bwd_delay_table_free(table);
    network_free(network);
    return seconds;
}

} // namespace

int main() {
    init_quor(0);
    double small = update_seconds(1000);
    double large = update_seconds(10000);
    printf("ratio 10^4 / 10^3: %.2f (target at most 12); 10^4 target under 2 s\n",
           small > 0 ? large / small : 0.0);
    end_quor();
    return 0;
}
