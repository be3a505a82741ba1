// The identifier map of the XML net readers: every identifier declared in
// a file, with the node it declares and that node's type, so that a
// reference is resolved only to the kind of node it must name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "petrinets/pn_pchar_hash.h"

namespace PetriNets {

namespace id_map_detail {
// One distinct address per node type.
template <class Node> inline char node_type_tag = 0;
} // namespace id_map_detail

// Identifier text -> declared node. The keys point into the document's
// text, which outlives the map; the map owns no node.
class IdMap {
  public:
    struct Entry {
        void* node;
        const void* type;

        // The node when it is a Node, otherwise null.
        template <class Node> Node* as() const {
            return type == &id_map_detail::node_type_tag<Node> ? static_cast<Node*>(node) : nullptr;
        }
    };

    // Enters id -> node; false when the identifier is declared already.
    template <class Node> bool declare(const char* id, Node* node) {
        return entries.emplace(id, Entry{node, &id_map_detail::node_type_tag<Node>}).second;
    }

    // The entry of `id`, or null when no element declares it.
    const Entry* find(const char* id) const {
        auto it = entries.find(id);
        return it == entries.end() ? nullptr : &it->second;
    }

    std::size_t size() const { return entries.size(); }

  private:
    std::unordered_map<const char*, Entry, pchar_hasher, pchar_comparator> entries;
};

} // namespace PetriNets
