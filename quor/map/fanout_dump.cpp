// The "fanout_dump" algorithm: writes every fanout problem with enough
// sinks as a small BLIF network to a new file of the working directory and
// builds no tree.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "io/io.h"
#include "map/fanout_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

int fanout_dump::DUMP_THRESHOLD = 20;
char* fanout_dump::current_network_name = nullptr;
int fanout_dump::file_counter = 0;

using namespace fanout_dump;

namespace {

// A node's stored name, without the braces of the display name.
const char* plain_name(node_t* node) {
    const char* name = node_long_name(node);
    return name ? name : node_name(node);
}

node_t* add_primary_input(network_t* network, const char* name, delay_time_t drive, delay_time_t arrival) {
    node_t* input = node_alloc();
    input->name = util_strsav(name);
    network_add_primary_input(network, input);
    delay_set_parameter(input, DELAY_DRIVE_RISE, drive.rise);
    delay_set_parameter(input, DELAY_DRIVE_FALL, drive.fall);
    delay_set_parameter(input, DELAY_ARRIVAL_RISE, arrival.rise);
    delay_set_parameter(input, DELAY_ARRIVAL_FALL, arrival.fall);
    return input;
}

// A node of the name bound to the gate over the fanins, in pin order.
node_t* add_gate_node(network_t* network, const char* name, lib_gate_t* gate, std::vector<node_t*>& fanins) {
    node_t* node = node_alloc();
    node->name = util_strsav(name);
    network_add_node(network, node);
    std::vector<char*> formals;
    for (int i = 0; i < (int)fanins.size(); i++)
        formals.push_back(lib_gate_pin_name(gate, i, 1));
    lib_set_gate(node, gate, formals.data(), fanins.data(), (int)fanins.size());
    return node;
}

// Step 1: the source as a primary input, or as a node of its gate over
// one input per pin.
node_t* dump_source(network_t* network, delay_gate_t* source) {
    node_t* node = source->node;
    if (source->source_type == SOURCE_PRIMARY_INPUT)
        return add_primary_input(network, plain_name(node), source->pi_drive, source->arrival);
    map_t* record = map_record_of(node);
    std::vector<node_t*> inputs;
    for (int i = 0; i < lib_gate_num_in(source->gate); i++) {
        delay_time_t arrival = record->fanin_arrivals && i < record->ninputs ? record->fanin_arrivals[i] : ZERO_DELAY;
        inputs.push_back(add_primary_input(network, std::to_string(i).c_str(), pipo_settings.pi_drive, arrival));
    }
    return add_gate_node(network, plain_name(node), source->gate, inputs);
}

// Steps 2-3: an output per sink of the set, driven by the node.
void dump_sinks(network_t* network, node_t* driver, fanout_info_t* info) {
    for (int i = 0; i < info->n_sinks; i++) {
        gate_link_t* sink = array_item(gate_link_t*, info->sorted, i);
        node_t* output = network_add_fake_primary_output(network, driver);
        std::string name = std::string(plain_name(sink->sink)) + "(" + std::to_string(sink->pin) + ")";
        network_change_node_name(network, output, util_strsav(name.c_str()));
        delay_set_parameter(output, DELAY_REQUIRED_RISE, sink->required.rise);
        delay_set_parameter(output, DELAY_REQUIRED_FALL, sink->required.fall);
        delay_set_parameter(output, DELAY_OUTPUT_LOAD, sink->load);
    }
}

// Step 4: the file, created anew in the working directory under the last
// component of the name; an existing file is never overwritten.
void write_dump_file(network_t* network) {
    std::string name = std::string(current_network_name ? current_network_name : "debug") + "." +
                       std::to_string(file_counter) + ".fanout";
    const char* slash = strrchr(name.c_str(), '/');
    const char* local = slash ? slash + 1 : name.c_str();
    int fd = open(local, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!file) {
        if (fd >= 0)
            close(fd);
        fprintf(quorerr, "can't open file %s\n", name.c_str());
        return;
    }
    network_set_name(network, name.c_str());
    write_blif(file, network, 0, 1);
    fclose(file);
    file_counter++;
}

} // namespace

int do_fanout_dump(fanout_info_t* info_pair, array_t*, fanout_cost_t* cost) {
    cost->slack = MINUS_INFINITY;
    cost->area = 1073741824.0;
    if (info_pair[0].n_sinks + info_pair[1].n_sinks < DUMP_THRESHOLD)
        return 0;

    int n_gates[6];
    fanout_delay_get_n_gates(n_gates);
    delay_gate_t* source = fanout_delay_entry(n_gates[FIRST_SOURCE]);
    int polarity = source->polarity;

    network_t* network = network_alloc();
    node_t* driver = dump_source(network, source);
    dump_sinks(network, driver, &info_pair[polarity]);
    fanout_info_t* other = &info_pair[1 - polarity];
    lib_gate_t* inverter_gate = lib_get_default_inverter();
    if (other->n_sinks > 0 && inverter_gate) {
        std::vector<node_t*> fanins = {driver};
        node_t* inverter = add_gate_node(network, ".inv.", inverter_gate, fanins);
        dump_sinks(network, inverter, other);
    }
    write_dump_file(network);
    network_free(network);
    return 0;
}

void fanout_dump_init(network_t* network, fanout_alg_t* alg) {
    FREE(current_network_name);
    const char* name = network ? network_name(network) : nullptr;
    current_network_name = name ? util_strsav(name) : nullptr;
    alg->optimize = do_fanout_dump;
}

void fanout_dump_set_dump_threshold(fanout_alg_t*, fanout_prop_t* prop) { DUMP_THRESHOLD = prop->value; }
