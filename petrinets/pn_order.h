// The orders of nodes and signals (shortlex by name, by number, signals by
// type then name) and the small list operations built on them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "petrinets/pn_signal.h"

namespace PetriNets {

// Shortlex on names: the shorter name is less; names of equal length
// compare byte by byte as unsigned characters.
struct CmpNamesLess {
    static bool less(const std::string& a, const std::string& b) {
        if (a.size() != b.size()) return a.size() < b.size();
        return std::memcmp(a.data(), b.data(), a.size()) < 0;
    }
    template <class Node> bool operator()(const Node* a, const Node* b) const {
        return less(a->get_name(), b->get_name());
    }
};

// Sorts nodes with stored names by CmpNamesLess. The comparisons run on
// records holding each name's length and first eight bytes, so that only
// names agreeing in both are compared through their nodes; the order is
// the one CmpNamesLess gives.
template <class Node> void sort_by_stored_names(std::vector<Node*>& nodes) {
    struct Record {
        std::uint64_t head; // the first eight bytes, big-endian, zero-padded
        std::size_t length;
        Node* node;
    };
    std::vector<Record> records;
    records.reserve(nodes.size());
    for (Node* node : nodes) {
        const std::string& name = node->name;
        std::uint64_t head = 0;
        for (std::size_t i = 0; i < 8; ++i)
            head = head << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
        records.push_back({head, name.size(), node});
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        if (a.length != b.length)
            return a.length < b.length;
        if (a.head != b.head)
            return a.head < b.head;
        return a.length > 8 &&
               std::memcmp(a.node->name.data() + 8, b.node->name.data() + 8, a.length - 8) < 0;
    });
    for (std::size_t i = 0; i < records.size(); ++i)
        nodes[i] = records[i].node;
}

// Ascending `number`.
struct CmpNumbersLess {
    template <class Node> bool operator()(const Node* a, const Node* b) const {
        return a->number < b->number;
    }
};

// Signals by type (input, output, internal, dummy), then by name.
struct CmpSignalsLess {
    bool operator()(const STGsignal* a, const STGsignal* b) const {
        if (a->type != b->type) return a->type < b->type;
        return CmpNamesLess::less(a->name, b->name);
    }
};

// Sorts `list` by `less` and keeps the first element of each run of
// equivalent ones.
template <class T, class Less> void sort_unique(std::vector<T>& list, Less less) {
    if (list.empty()) return;
    std::sort(list.begin(), list.end(), less);
    auto last_kept = list.begin();
    for (auto it = list.begin() + 1; it != list.end(); ++it)
        if (less(*last_kept, *it)) *++last_kept = *it;
    list.erase(last_kept + 1, list.end());
}

// Removes every element equal to `value`, keeping the order of the others.
template <class T> void erase_remove(std::vector<T>& list, const T& value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace PetriNets
