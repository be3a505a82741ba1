// NodePool: the nodes of one type that a net owns. They are made in large
// chunks, one after another, and destroyed together with the pool, in the
// order they were made; no node is freed on its own before that.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "petrinets/pn_block_memory.h"

namespace PetriNets {

template <class Node> class NodePool {
  public:
    NodePool() = default;
    ~NodePool() { clear(); }
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // The nodes pass to the new pool; the source keeps none.
    NodePool(NodePool&& other) noexcept { *this = std::move(other); }
    NodePool& operator=(NodePool&& other) noexcept {
        if (this != &other) {
            clear();
            chunks.swap(other.chunks);
            std::swap(made_in_last, other.made_in_last);
        }
        return *this;
    }

    // A new node built from `args` (a default node without them, a copy
    // with a node); it lives until the pool is cleared or destroyed.
    template <class... Args> Node* make(Args&&... args) {
        if (chunks.empty() || made_in_last == chunks.back().capacity)
            add_chunk();
        Node* slot = chunks.back().nodes + made_in_last;
        PN_UNPOISON_MEMORY(slot, sizeof(Node));
        Node* node = ::new (static_cast<void*>(slot)) Node(std::forward<Args>(args)...);
        ++made_in_last; // counted once built, so that a failed build is never destroyed
        return node;
    }

    // Destroys every node, in the order they were made, and frees the chunks.
    void clear() {
        for (std::size_t k = 0; k < chunks.size(); ++k) {
            const Chunk& chunk = chunks[k];
            const std::uint32_t made = k + 1 == chunks.size() ? made_in_last : chunk.capacity;
            for (std::uint32_t i = 0; i < made; ++i)
                chunk.nodes[i].~Node();
            PN_UNPOISON_MEMORY(chunk.nodes, chunk.capacity * sizeof(Node));
            std::free(chunk.nodes);
        }
        chunks.clear();
        made_in_last = 0;
    }

  private:
    // Chunks double from a few nodes up to about a MiB.
    static constexpr std::uint32_t first_capacity = 8;
    static constexpr std::uint32_t largest_capacity =
        std::max<std::uint32_t>(first_capacity, (1u << 20) / sizeof(Node));

    struct Chunk {
        Node* nodes;
        std::uint32_t capacity;
    };

    void add_chunk() {
        const std::uint32_t capacity = chunks.empty()
                                           ? first_capacity
                                           : std::min(largest_capacity, 2 * chunks.back().capacity);
        chunks.reserve(chunks.size() + 1);
        Node* nodes = static_cast<Node*>(net_memory_block(capacity * sizeof(Node)));
        PN_POISON_MEMORY(nodes, capacity * sizeof(Node));
        chunks.push_back({nodes, capacity});
        made_in_last = 0;
    }

    std::vector<Chunk> chunks;
    std::uint32_t made_in_last = 0; // nodes made in the last chunk
};

} // namespace PetriNets
