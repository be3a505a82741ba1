// The nodes of one section of a .ll_net file by their ids, resolved in
// three ways, each kept while it fits: while every id equals its node's
// position plus one (as tools write them) the node vector itself answers;
// while the ids stay dense, a flat table indexed by id, in pages made on
// demand; otherwise a hash map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "petrinets/pn_flat_hash.h"

template <class Node> class LLNodeIds {
  public:
    // The node with `id` (never 0), or null; `nodes` is the section's
    // vector of nodes, in the order they were made.
    Node* find(std::uint32_t id, const std::vector<Node*>& nodes) const {
        switch (way) {
        case Way::positions:
            return id >= 1 && id <= nodes.size() ? nodes[id - 1] : nullptr;
        case Way::pages: {
            const std::size_t page = id >> page_bits;
            return page < pages.size() && pages[page] ? pages[page][id & page_mask] : nullptr;
        }
        case Way::hashed:
            break;
        }
        Node* const* found = by_id.find(id);
        return found ? *found : nullptr;
    }

    // Enters `node` under `id`; called before the node is appended to `nodes`.
    void insert(std::uint32_t id, Node* node, const std::vector<Node*>& nodes) {
        if (way == Way::positions) {
            if (id == nodes.size() + 1)
                return;
            way = Way::pages;
            for (std::size_t k = 0; k < nodes.size(); ++k)
                enter_in_page(static_cast<std::uint32_t>(k + 1), nodes[k]);
        }
        if (way == Way::pages) {
            /* ids beyond a few per node are sparse: the pages would waste memory */
            if (id <= 4 * (nodes.size() + 1) + dense_allowance) {
                enter_in_page(id, node);
                return;
            }
            move_pages_to_hash_map();
        }
        by_id.insert(id, node);
    }

  private:
    enum class Way { positions, pages, hashed };

    static constexpr unsigned page_bits = 12;
    static constexpr std::uint32_t page_size = 1u << page_bits;
    static constexpr std::uint32_t page_mask = page_size - 1;
    // Ids up to four per node, and this many besides, count as dense.
    static constexpr std::size_t dense_allowance = std::size_t(1) << 20;

    void enter_in_page(std::uint32_t id, Node* node) {
        const std::size_t page = id >> page_bits;
        if (page >= pages.size())
            pages.resize(page + 1);
        if (!pages[page])
            pages[page] = std::make_unique<Node*[]>(page_size);
        pages[page][id & page_mask] = node;
    }

    void move_pages_to_hash_map() {
        for (std::size_t page = 0; page < pages.size(); ++page)
            for (std::uint32_t k = 0; pages[page] && k < page_size; ++k)
                if (Node* node = pages[page][k])
                    by_id.insert(static_cast<std::uint32_t>(page << page_bits | k), node);
        pages.clear();
        way = Way::hashed;
    }

    struct IdHash {
        std::size_t operator()(std::uint32_t id) const noexcept { return id; }
    };

    Way way = Way::positions;
    std::vector<std::unique_ptr<Node*[]>> pages;
    FlatHashMap<std::uint32_t, Node*, IdHash> by_id{0};
};
