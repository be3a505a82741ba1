// The identifier map of the XML net readers: every identifier declared in
// a file, with the node it declares and that node's type, so that a
// reference is resolved only to the kind of node it must name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "petrinets/pn_flat_hash.h"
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
        return entries.insert(id, Entry{node, &id_map_detail::node_type_tag<Node>});
    }

    // The entry of `id`, or null when no element declares it.
    const Entry* find(const char* id) const { return entries.find(id); }

    std::size_t size() const { return entries.size(); }
    // Room for `count` identifiers without growing.
    void reserve(std::size_t count) { entries.reserve(count); }

  private:
    // Texts equal by their characters; the null key marks free slots.
    struct SameText {
        bool operator()(const char* a, const char* b) const noexcept {
            return a == b || (a && b && std::strcmp(a, b) == 0);
        }
    };
    FlatHashMap<const char*, Entry, pchar_hasher, SameText> entries{nullptr};
};

} // namespace PetriNets
