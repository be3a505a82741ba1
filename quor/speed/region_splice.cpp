// Cutting a chosen region out of the network (placeholder inputs where its
// logic was, boundary outputs where its inputs are read) and splicing a
// resynthesised region back in their place, reusing equal logic.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "map/map.h"
#include "network/network.h"
#include "ntbdd/ntbdd.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

void set_pair(node_t* node, delay_param_t rise, delay_param_t fall, delay_time_t value) {
    delay_set_parameter(node, rise, value.rise);
    delay_set_parameter(node, fall, value.fall);
}

// The name without its input suffix (cut at the first '#').
std::string input_base(const char* name) {
    const char* mark = strchr(name, SP_INPUT_MARK);
    return mark ? std::string(name, mark - name) : std::string(name);
}

weight_info_t* record_of(st_table_t* weights, node_t* node) {
    char* value = nullptr;
    st_lookup(weights, (char*)node, &value);
    return (weight_info_t*)value;
}

local_trans_t* best_trans(speed_options_t* options, weight_info_t* w) {
    return w ? sp_local_trans_from_index(options, w->best) : nullptr;
}

// The node that feeds the boundary output of input `p` when the driver's
// own fanout region was cut: the placeholder input standing for the pin of
// the region that reads `p`; the driver itself when there is none.
node_t* special_case_feeder(speed_options_t* options, network_t* source, network_t* region,
                            node_t* input, node_t* driver, weight_info_t* dw) {
    if (options->debug)
        fprintf(quorout, "FOUND SPECIAL CASE\n");
    if (!dw || !dw->fanout_net)
        return driver;
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(dw->fanout_net, gen, output) {
        const char* name = node_long_name(output);
        const char* mark = strchr(name, SP_OUTPUT_MARK);
        if (!mark)
            continue;
        int pin = atoi(mark + 1);
        node_t* reader = network_find_node(region, nsp_base_name(name).c_str());
        if (reader && reader->type == NODE_PO)
            reader = node_get_fanin(reader, 0);
        if (!reader || pin >= node_num_fanin(reader))
            continue;
        if (strcmp(node_long_name(node_get_fanin(reader, pin)), node_long_name(input)) != 0)
            continue;
        node_t* placeholder = network_find_node(source, name);
        if (placeholder) {
            lsFinish(gen);
            return placeholder;
        }
    }
    return driver;
}

// The boundary output for region input `p` read from `driver`: an existing
// one of that name takes the tighter requirement and the added load.
node_t* boundary_output(network_t* source, node_t* feeder, node_t* input, node_t* driver) {
    delay_time_t required = delay_required_time(driver);
    double load = delay_load(driver);
    node_t* existing = network_find_node(source, node_long_name(input));
    if (existing && existing->type == NODE_PO) {
        set_pair(existing, DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL,
                 {std::min(delay_get_parameter(existing, DELAY_REQUIRED_RISE), required.rise),
                  std::min(delay_get_parameter(existing, DELAY_REQUIRED_FALL), required.fall)});
        delay_set_parameter(existing, DELAY_OUTPUT_LOAD,
                            delay_get_parameter(existing, DELAY_OUTPUT_LOAD) + load);
        return existing;
    }
    node_t* output = network_add_fake_primary_output(source, feeder);
    network_change_node_name(source, output, util_strsav(node_long_name(input)));
    set_pair(output, DELAY_REQUIRED_RISE, DELAY_REQUIRED_FALL, required);
    delay_set_parameter(output, DELAY_OUTPUT_LOAD, load);
    return output;
}

// Records terminal name -> node; the table owns a copy of the name.
void record_name(st_table_t* names, const char* name, node_t* node) {
    if (!names)
        return;
    char* key = (char*)name;
    char* old_node;
    if (st_delete(names, &key, &old_node))
        FREE(key);
    st_insert(names, util_strsav(name), (char*)node);
}

// A new primary input of `source` named `name`.
node_t* placeholder_input(network_t* source, const char* name) {
    node_t* input = node_alloc();
    network_add_primary_input(source, input);
    network_change_node_name(source, input, util_strsav(name));
    return input;
}

// The source node standing for a region input when it is spliced back.
node_t* source_for_input(network_t* source, node_t* input, st_table_t* names) {
    const char* name = node_long_name(input);
    node_t* node = nsp_network_find_node(source, name);
    if (node && node->type == NODE_PO)
        node = node_get_fanin(node, 0);
    if (node)
        return node;
    if (!strchr(name, SP_INPUT_MARK))
        fail("speed/nsp_util", 858, "Input of a region without a driver name");
    std::string last = input_base(name);
    char* next;
    while (names && st_lookup(names, last.c_str(), &next))
        last = next;
    node = network_find_node(source, last.c_str());
    if (!node)
        fail("speed/nsp_util", 855, "Unable to find the node standing for a region input");
    return node;
}

// An added node merged into an existing one of the same function reading
// the same first two fanins; 1 when it was.
int merge_equal_node(network_t* source, node_t* added, st_table_t* names, delay_model_t model) {
    node_t* first = node_get_fanin(added, 0);
    node_t* second = node_get_fanin(added, 1);
    double added_load = delay_compute_fo_load(added, model);
    for (node_t* other : node_fanouts(first)) {
        if (other == added || other->type == NODE_PO ||
            node_num_fanin(other) != node_num_fanin(added) || node_get_fanin_index(other, second) < 0)
            continue;
        double other_load = delay_compute_fo_load(other, model);
        if (other_load > 1.0 && added_load > other_load)
            continue;
        network_t* one = network_create_from_node(added);
        network_t* two = network_create_from_node(other);
        network_change_node_name(one, network_get_po(one, 0), util_strsav("po-_-# name"));
        network_change_node_name(two, network_get_po(two, 0), util_strsav("po-_-# name"));
        int equal = ntbdd_verify_network(one, two, 0, 1);
        network_free(one);
        network_free(two);
        if (!equal)
            continue;
        sp_patch_fanouts_of_node(added, other);
        if (names) {
            char* key = util_strsav(node_long_name(added));
            char* old_key = key;
            char* old_value;
            if (st_delete(names, &old_key, &old_value)) {
                FREE(old_key);
                FREE(old_value);
            }
            st_insert(names, key, util_strsav(node_long_name(other)));
        }
        network_delete_node(source, added);
        return 1;
    }
    return 0;
}

} // namespace

void sp_delete_network(speed_options_t* options, network_t* source, node_t* node,
                       network_t* region, st_table_t* selected, st_table_t* weights,
                       st_table_t* names) {
    /* the node and its best transformation */
    weight_info_t* w = record_of(weights, node);
    if (node_network(node) != source) {
        node = network_find_node(source, node_long_name(node));
        if (!node)
            fail("speed/nsp_util", 615, "Unable to find node in duplicated network\n");
    }
    local_trans_t* trans = best_trans(options, w);
    int type = trans ? trans->type : 0;

    /* every region input reads a boundary output or names its driver */
    std::vector<node_t*> inputs;
    lsGen_t* gen;
    node_t* input;
    foreach_primary_input(region, gen, input) inputs.push_back(input);
    for (node_t* p : inputs) {
        std::string base = input_base(node_long_name(p));
        node_t* driver = network_find_node(source, base.c_str());
        if (!driver) {
            fprintf(quorerr, "Unable to find node %s\n", node_long_name(p));
            fail("speed/nsp_util", 634, "SERIOUS ERROR: fix it please !!!");
        }
        bool renamed = strcmp(node_long_name(p), node_long_name(driver)) != 0;
        bool chosen = selected && st_lookup(selected, (char*)driver, nullptr);
        if (!((renamed && chosen) || driver->type == NODE_INTERNAL)) {
            record_name(names, node_long_name(p), driver);
            continue;
        }
        node_t* feeder = driver;
        if (renamed && chosen) {
            /* a chosen driver whose fanout region is cut too */
            weight_info_t* dw = record_of(weights, driver);
            local_trans_t* driver_trans = best_trans(options, dw);
            if (driver_trans && driver_trans->type != 0)
                feeder = special_case_feeder(options, source, region, p, driver, dw);
        }
        record_name(names, node_long_name(p), boundary_output(source, feeder, p, driver));
    }

    /* the region's logic gives way to placeholders */
    if (type == 0) {
        node_t* placeholder = node_alloc();
        network_add_primary_input(source, placeholder);
        sp_patch_fanouts_of_node(node, placeholder);
        std::string name = node_long_name(node);
        network_delete_node(source, node);
        network_change_node_name(source, placeholder, util_strsav(name.c_str()));
        return;
    }
    std::vector<node_t*> outputs;
    node_t* output;
    foreach_primary_output(region, gen, output) outputs.push_back(output);
    for (node_t* o : outputs) {
        const char* name = node_long_name(o);
        node_t* placeholder = placeholder_input(source, name);
        node_t* sink = nsp_network_find_node(source, name);
        const char* mark = strchr(name, SP_OUTPUT_MARK);
        if (sink && sink != placeholder && sink->type != NODE_PI && mark)
            node_patch_fanin_index(sink, atoi(mark + 1), placeholder);
        record_name(names, name, placeholder);
    }
}

void sp_append_network(speed_options_t* options, network_t* source, network_t* region,
                       local_trans_t* trans, st_table_t* names, array_t* roots) {
    /* copies of the region's nodes, every node after its fanouts */
    array_t* order = network_dfs_from_input(region);
    int count = array_length(order);
    std::vector<node_t*> copies(count);
    std::vector<lib_gate_t*> gates(count);
    for (int i = 0; i < count; i++) {
        node_t* node = array_item(node_t*, order, i);
        copies[i] = node_dup(node);
        gates[i] = lib_gate_of(node);
        node->copy = copies[i];
    }

    /* fanins: copies inside the region, the standing nodes for its inputs */
    for (int i = 0; i < count; i++) {
        node_t* node = array_item(node_t*, order, i);
        for (int j = 0; j < node_num_fanin(node); j++) {
            node_t* fanin = node_get_fanin(node, j);
            copies[i]->fanin[j] =
                fanin->type == NODE_PI ? source_for_input(source, fanin, names) : fanin->copy;
        }
    }

    /* into the network, fanins first */
    std::vector<node_t*> added;
    node_t* root = nullptr;
    for (int i = count - 1; i >= 0; i--) {
        node_t* node = array_item(node_t*, order, i);
        node_t* copy = copies[i];
        if (node->type == NODE_INTERNAL) {
            if (network_find_node(source, copy->name)) {
                node_name_free(copy->name);
                node_name_free(copy->short_name);
            }
            network_add_node(source, copy);
            if (gates[i])
                buf_add_implementation(copy, gates[i]);
            added.push_back(copy);
        } else if (node->type == NODE_PO) {
            node_t* driver = copy->fanin[0];
            node_t* placeholder = network_find_node(source, node_long_name(node));
            if (placeholder && placeholder->type == NODE_PI) {
                sp_patch_fanouts_of_node(placeholder, driver);
                network_delete_node(source, placeholder);
            }
            if (trans->type == 0 && std::find(added.begin(), added.end(), driver) != added.end())
                network_change_node_name(source, driver, util_strsav(node_long_name(node)));
            if (!root)
                root = driver;
            node_free(copy);
        } else {
            node_t* boundary = network_find_node(source, node_long_name(node));
            if (boundary && boundary->type == NODE_PO)
                network_delete_node(source, boundary);
            node_free(copy);
        }
    }
    array_free(order);

    /* equal logic already in the network is reused */
    if (trans->type == 0 && options->do_reduce) {
        for (node_t* node : added) {
            if (node_num_fanin(node) < 2)
                continue;
            if (merge_equal_node(source, node, names, options->model) && node == root)
                root = nullptr;
        }
    }
    if (root)
        array_store_last(node_t*, roots, root);
}
