// The yardstick of the network core benchmark: a plain single-pass BLIF
// reader into a compact graph (names interned in one open-addressed table,
// fanins as indices, cover rows as bytes) that checks that every signal is
// driven once and that the graph has no cycle.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace core_yardstick {

struct graph_t {
    std::vector<std::string_view> names;  // signal names by index
    std::vector<int32_t> driver;          // per signal: gate index, -1 input, -2 undriven
    std::vector<uint32_t> fanin_begin;    // per gate: first entry in fanins
    std::vector<uint32_t> fanins;         // signal indices
    std::vector<uint32_t> gate_output;    // per gate: its signal
    std::vector<uint32_t> row_begin;      // per gate: first byte in rows
    std::string rows;                     // cover rows as bytes
    std::vector<uint32_t> outputs;        // output signals
};

// One open-addressed table of names to signal indices.
class name_table_t {
  public:
    explicit name_table_t(graph_t& graph) : graph(graph), slots(1 << 16, -1) {}

    uint32_t intern(std::string_view name) {
        if ((graph.names.size() + 1) * 2 > slots.size())
            grow();
        size_t mask = slots.size() - 1;
        for (size_t at = hash(name) & mask;; at = (at + 1) & mask) {
            int32_t index = slots[at];
            if (index < 0) {
                slots[at] = (int32_t)graph.names.size();
                graph.names.push_back(name);
                graph.driver.push_back(-2);
                return (uint32_t)slots[at];
            }
            if (graph.names[index] == name)
                return (uint32_t)index;
        }
    }

  private:
    static size_t hash(std::string_view name) {
        uint64_t value = 1469598103934665603ull;
        for (unsigned char c : name)
            value = (value ^ c) * 1099511628211ull;
        return (size_t)(value ^ (value >> 29));
    }

    void grow() {
        std::vector<int32_t> old(slots.size() * 2, -1);
        old.swap(slots);
        size_t mask = slots.size() - 1;
        for (size_t i = 0; i < graph.names.size(); i++) {
            size_t at = hash(graph.names[i]) & mask;
            while (slots[at] >= 0)
                at = (at + 1) & mask;
            slots[at] = (int32_t)i;
        }
    }

    graph_t& graph;
    std::vector<int32_t> slots;
};

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of one logical line (continuations joined) starting at `at`;
// `at` moves past the line.
inline void line_words(const std::string& text, size_t& at, std::vector<std::string_view>& words) {
    words.clear();
    const char* data = text.data();
    size_t end = text.size();
    while (at < end) {
        while (at < end && is_blank(data[at]))
            at++;
        if (at >= end)
            break;
        if (data[at] == '\n') {
            at++;
            if (!words.empty())
                return;
            continue;
        }
        if (data[at] == '#') {
            while (at < end && data[at] != '\n')
                at++;
            continue;
        }
        if (data[at] == '\\' && at + 1 < end && data[at + 1] == '\n') {
            at += 2;
            continue;
        }
        size_t start = at;
        while (at < end && !is_blank(data[at]) && data[at] != '\n')
            at++;
        words.emplace_back(data + start, at - start);
    }
}

// Reads and checks the text; false with a message on a fault.
inline bool read(const std::string& text, graph_t& graph) {
    name_table_t table(graph);
    std::vector<std::string_view> words;
    size_t at = 0;
    int32_t gate = -1;
    while (at < text.size()) {
        line_words(text, at, words);
        if (words.empty())
            break;
        if (words[0][0] != '.') {
            /* a cover row of the current gate */
            if (gate < 0)
                return false;
            for (std::string_view word : words)
                graph.rows.append(word.data(), word.size());
            continue;
        }
        gate = -1;
        if (words[0] == ".inputs") {
            for (size_t i = 1; i < words.size(); i++) {
                uint32_t signal = table.intern(words[i]);
                if (graph.driver[signal] != -2)
                    return false;
                graph.driver[signal] = -1;
            }
        } else if (words[0] == ".outputs") {
            for (size_t i = 1; i < words.size(); i++)
                graph.outputs.push_back(table.intern(words[i]));
        } else if (words[0] == ".names") {
            gate = (int32_t)graph.gate_output.size();
            graph.fanin_begin.push_back((uint32_t)graph.fanins.size());
            graph.row_begin.push_back((uint32_t)graph.rows.size());
            for (size_t i = 1; i + 1 < words.size(); i++)
                graph.fanins.push_back(table.intern(words[i]));
            uint32_t output = table.intern(words.back());
            if (graph.driver[output] != -2)
                return false;
            graph.driver[output] = gate;
            graph.gate_output.push_back(output);
        }
    }
    graph.fanin_begin.push_back((uint32_t)graph.fanins.size());
    graph.row_begin.push_back((uint32_t)graph.rows.size());

    /* every signal driven */
    for (int32_t driver : graph.driver)
        if (driver == -2)
            return false;

    /* no cycle: an iterative depth-first walk with three colours */
    std::vector<uint8_t> colour(graph.gate_output.size(), 0);
    std::vector<std::pair<uint32_t, uint32_t>> stack;
    for (uint32_t root = 0; root < graph.gate_output.size(); root++) {
        if (colour[root])
            continue;
        colour[root] = 1;
        stack.emplace_back(root, graph.fanin_begin[root]);
        while (!stack.empty()) {
            auto& [g, next] = stack.back();
            if (next == graph.fanin_begin[g + 1]) {
                colour[g] = 2;
                stack.pop_back();
                continue;
            }
            int32_t driver = graph.driver[graph.fanins[next++]];
            if (driver < 0)
                continue;
            if (colour[driver] == 1)
                return false;
            if (colour[driver] == 0) {
                colour[driver] = 1;
                stack.emplace_back((uint32_t)driver, graph.fanin_begin[driver]);
            }
        }
    }
    return true;
}

} // namespace core_yardstick
