// What the plain yardstick readers share: the whole file in memory, nodes
// with their arcs, the name order and the LoLA text in numbers mode,
// written through one buffer.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace yardstick {

// Loads a whole file into a string and turns a net of places and transitions into LoLA text.
// write_lola ranks both kinds of nodes through numbers_by_name, inverts the ranks to walk the
// nodes in output order, and passes the place ranks to arc_list for each transition's arcs. Ranks
// count from zero in memory and gain one only when printed. A file that cannot be opened or
// written ends the process with status 2.
inline std::string read_file(const char* path) {
    FILE* in = std::fopen(path, "rb");
    if (!in) {
        std::perror(path);
        std::exit(2);
    }
    std::string text;
    char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;)
        text.append(block, got);
    std::fclose(in);
    return text;
}

struct Node {
    std::string_view name;
    unsigned tokens = 0;
    std::vector<unsigned> preset, postset; // places of a transition, by index
};

// Node numbers by name: shorter names first, equal lengths by bytes.
inline std::vector<unsigned> numbers_by_name(const std::vector<Node>& nodes) {
    std::vector<unsigned> order(nodes.size());
    for (unsigned i = 0; i < order.size(); ++i)
        order[i] = i;
    // Comparing sizes first puts "P2" before "P10", which plain byte order would reverse.
    std::sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        const std::string_view x = nodes[a].name, y = nodes[b].name;
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    std::vector<unsigned> number(nodes.size());
    // Turns the sorted list round, from index by rank to rank by index: names P2, P10, P1 give
    // order 2, 0, 1 and number 1, 2, 0.
    for (unsigned k = 0; k < order.size(); ++k)
        number[order[k]] = k;
    return number;
}

inline void append_number(std::string& out, unsigned long value) {
    // A 64-bit value has at most 20 digits, so it fits with its terminating null.
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%lu", value);
    out.append(digits, static_cast<std::size_t>(length));
}

// Takes `places` by value, since renumbering and sorting must not touch the node's own list. With
// place numbers 1, 2, 0, the places 0 and 2 become 1 and 0, sort to 0 and 1, and print as " 1 : 1,
// 2 : 1". An empty list adds nothing.
inline void arc_list(std::string& out, std::vector<unsigned> places,
                     const std::vector<unsigned>& place_number) {
    for (unsigned& p : places)
        p = place_number[p];
    std::sort(places.begin(), places.end());
    for (std::size_t k = 0; k < places.size(); ++k) {
        out += k ? ", " : " ";
        append_number(out, places[k] + 1ul);
        out += " : 1";
    }
}

// The LoLA text in numbers mode, "SAFE", no fairness, written to `path`.
inline void write_lola(const char* path, const std::vector<Node>& places,
                       const std::vector<Node>& transitions) {
    const std::vector<unsigned> place_number = numbers_by_name(places);
    const std::vector<unsigned> transition_number = numbers_by_name(transitions);
    std::vector<unsigned> place_at(places.size()), transition_at(transitions.size());
    for (unsigned i = 0; i < places.size(); ++i)
        place_at[place_number[i]] = i;
    for (unsigned i = 0; i < transitions.size(); ++i)
        transition_at[transition_number[i]] = i;

    std::string out = "PLACE SAFE:";
    for (unsigned k = 0; k < places.size(); ++k) {
        out += k ? ", " : " ";
        append_number(out, k + 1ul);
    }
    out += ";\n\nMARKING";
    // The separator cannot depend on k here, because unmarked places are skipped and the first one
    // printed may have any k.
    bool first = true;
    for (unsigned k = 0; k < places.size(); ++k) {
        if (places[place_at[k]].tokens == 0)
            continue;
        out += first ? " " : ", ";
        first = false;
        append_number(out, k + 1ul);
        out += " : ";
        append_number(out, places[place_at[k]].tokens);
    }
    out += ";\n";
    for (unsigned k = 0; k < transitions.size(); ++k) {
        const Node& t = transitions[transition_at[k]];
        out += "\nTRANSITION ";
        append_number(out, k + 1ul);
        out += "\nCONSUME";
        arc_list(out, t.preset, place_number);
        out += ";\nPRODUCE";
        arc_list(out, t.postset, place_number);
        out += ";\n";
    }
    FILE* file = std::fopen(path, "wb");
    // The close is checked too: buffered bytes may reach the file only then, so a full fwrite
    // alone proves nothing.
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() ||
        std::fclose(file) != 0) {
        std::perror(path);
        std::exit(2);
    }
}

} // namespace yardstick
