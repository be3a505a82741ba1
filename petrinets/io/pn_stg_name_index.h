// The places, transitions or signals of an STG being read, by name: an
// open-addressing table of their positions in the net's vector (one 32-bit
// word per slot), each name hashed and compared through the node itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

template <class Node> class STGNameIndex {
  public:
    // An index over `nodes`, a vector of the net being read, which only
    // grows at its end while the index is used.
    explicit STGNameIndex(const std::vector<Node*>& nodes) : nodes(nodes) {}

    // The node named `name`, or null.
    Node* find(std::string_view name) const {
        if (slots.empty())
            return nullptr;
        const std::uint32_t entry = slots[slot_of(name)];
        return entry ? nodes[entry - 1] : nullptr;
    }

    // Enters the node at `position` in the vector; its name is not in the
    // index yet.
    void insert(std::size_t position) {
        if ((stored + 1) * 2 > slots.size())
            rehash(slots.empty() ? 16 : 2 * slots.size());
        slots[slot_of(nodes[position]->name)] = static_cast<std::uint32_t>(position + 1);
        ++stored;
    }

  private:
    // The slot holding `name`, or the free slot where it would go.
    std::size_t slot_of(std::string_view name) const {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = std::hash<std::string_view>()(name) & mask;
        while (slots[slot] && std::string_view(nodes[slots[slot] - 1]->name) != name)
            slot = (slot + 1) & mask;
        return slot;
    }

    void rehash(std::size_t size) {
        std::vector<std::uint32_t> old(size, 0);
        old.swap(slots);
        for (std::uint32_t entry : old)
            if (entry)
                slots[slot_of(nodes[entry - 1]->name)] = entry;
    }

    const std::vector<Node*>& nodes;
    std::vector<std::uint32_t> slots; // position + 1, 0 when free; at most half full
    std::size_t stored = 0;
};
