// The written name of a node: the name under which netlist files and the
// readers' messages show it.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "io/io.h"
#include "io/io_internal.h"
#include "network/network.h"
#include "st/st.h"

namespace {

// While a writer runs over a network, the drivers of its real outputs, each
// with the one real output it drives, or null when it drives several. A
// written netlist names every fanin, and looking the fanin up here spares
// walking its fanout list each time. The drivers sit in one open-addressed
// array sized for them at once (at most half full, probed linearly), so
// that a lookup, mostly of a node that drives no output, reads one slot.
// In front of the slots, a bit per 1/16 of a driver says which nodes may be
// drivers (every driver's bit is set, a few others share one): small enough
// to stay in the cache, it answers most lookups without the slots.
struct real_output_index_t {
    network_t* network = nullptr;
    std::vector<std::pair<node_t*, node_t*>> slots; // driver, output; null driver: free
    std::size_t mask = 0;
    std::vector<std::uint64_t> may_drive; // the bits
    int bit_shift = 64;                   // 64 less the log of the number of bits

    std::size_t bit_of(const node_t* node) const {
        std::uint64_t key = (std::uint64_t)(std::uintptr_t)node;
        return (std::size_t)(((key >> 4) * 0xc2b2ae3d27d4eb4full) >> bit_shift);
    }
    void set_may_drive(const node_t* node) {
        std::size_t bit = bit_of(node);
        may_drive[bit / 64] |= (std::uint64_t)1 << (bit % 64);
    }
    bool surely_drives_none(const node_t* node) const {
        std::size_t bit = bit_of(node);
        return !((may_drive[bit / 64] >> (bit % 64)) & 1);
    }

    std::size_t first_slot(const node_t* driver) const {
        std::uint64_t key = (std::uint64_t)(std::uintptr_t)driver;
        return (std::size_t)(((key >> 4) * 0x9e3779b97f4a7c15ull) >> 32) & mask;
    }
    // The driver's slot, or the free slot where it would go.
    std::pair<node_t*, node_t*>& slot_of(const node_t* driver) {
        std::size_t at = first_slot(driver);
        while (slots[at].first && slots[at].first != driver)
            at = (at + 1) & mask;
        return slots[at];
    }
};
real_output_index_t output_index;

char* own_name(node_t* node, int short_names) {
    return short_names ? node->short_name : node->name;
}

// The one real output among the fanouts of a node of the network, or null
// (none or several).
node_t* single_real_output(network_t* network, node_t* node) {
    if (output_index.network && output_index.network == network)
        return output_index.surely_drives_none(node) ? nullptr : output_index.slot_of(node).second;
    node_t* output = nullptr;
    return io_rpo_fanout_count(node, &output) == 1 ? output : nullptr;
}

} // namespace

void io_index_real_outputs(network_t* network) {
    io_drop_real_output_index();
    std::size_t capacity = 16;
    while (capacity < 2 * (std::size_t)lsLength(network->po))
        capacity *= 2;
    output_index.slots.assign(capacity, {nullptr, nullptr});
    output_index.mask = capacity - 1;
    int log_bits = 6;
    while (((std::size_t)1 << log_bits) < 8 * capacity)
        log_bits++;
    output_index.may_drive.assign(((std::size_t)1 << log_bits) / 64, 0);
    output_index.bit_shift = 64 - log_bits;
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (!network_is_real_po(network, output))
            continue;
        std::pair<node_t*, node_t*>& slot = output_index.slot_of(output->fanin[0]);
        if (slot.first)
            slot.second = nullptr; // a second real output of the same driver
        else
            slot = {output->fanin[0], output};
        output_index.set_may_drive(output->fanin[0]);
    }
    output_index.network = network;
}

void io_prefetch_real_output(const node_t* node) {
    if (output_index.network)
        __builtin_prefetch(&output_index.may_drive[output_index.bit_of(node) / 64]);
}

void io_prefetch_real_output_slot(const node_t* node) {
    if (output_index.network && !output_index.surely_drives_none(node))
        __builtin_prefetch(&output_index.slots[output_index.first_slot(node)]);
}

void io_drop_real_output_index() {
    output_index.network = nullptr;
    output_index.slots.clear();
    output_index.slots.shrink_to_fit();
    output_index.mask = 0;
    output_index.may_drive.clear();
    output_index.may_drive.shrink_to_fit();
    output_index.bit_shift = 64;
}

char* io_name(node_t* node, int short_names) { return io_name_in(node->network, node, short_names); }

char* io_name_in(network_t* network, node_t* node, int short_names) {
    /* real outputs and inputs under their own names; a latch input or
       control output stands for its driver */
    if (node->type == NODE_PO) {
        if (network_is_real_po(network, node))
            return own_name(node, short_names);
        node = node->fanin[0];
    }
    if (node->type == NODE_PI && network_is_real_pi(network, node))
        return own_name(node, short_names);

    /* a node driving exactly one real output takes that output's name */
    node_t* output = single_real_output(network, node);
    return own_name(output ? output : node, short_names);
}

char* io_node_name(node_t* node) { return io_name(node, 0); }
