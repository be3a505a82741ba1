// A generated gate library of 60 gates for the library benchmarks:
// inverters and buffers of eight sizes, NAND, NOR, AND and OR gates of 2 to 4
// inputs, AOI and OAI gates of 2 to 3 groups of up to 3 inputs, and four
// latches, written as gate-library text.
#pragma once

#include <string>
#include <vector>

namespace bench_library {

inline std::string letter(int i) { return std::string(1, (char)('a' + i)); }

// The product of `size` inputs starting at letter `first`.
inline std::string product(int first, int size) {
    std::string text;
    for (int i = 0; i < size; i++)
        text += (i ? "*" : "") + letter(first + i);
    return text;
}
inline std::string sum(int first, int size) {
    std::string text;
    for (int i = 0; i < size; i++)
        text += (i ? "+" : "") + letter(first + i);
    return text;
}

// An AND-OR-INVERT (or OR-AND-INVERT) function of the groups.
inline std::string and_or_invert(const std::vector<int>& groups, bool or_and) {
    std::string text;
    int next = 0;
    for (std::size_t g = 0; g < groups.size(); g++) {
        text += g ? (or_and ? "*" : "+") : "";
        text += "(" + (or_and ? sum(next, groups[g]) : product(next, groups[g])) + ")";
        next += groups[g];
    }
    return "!(" + text + ")";
}

constexpr char pin[] = "PIN * UNKNOWN 1 999 1 0.2 1 0.2\n";

inline std::string generated_library() {
    std::string text;
    int gates = 0;
    auto gate = [&](const std::string& name, const std::string& function) {
        text +=
            "GATE " + name + " " + std::to_string(1 + gates % 7) + " O=" + function + ";\n" + pin;
        gates++;
    };
    for (int size = 1; size <= 8; size++) {
        gate("inv" + std::to_string(size), "!a");
        gate("buf" + std::to_string(size), "a");
    }
    for (int n = 2; n <= 4; n++) {
        gate("nand" + std::to_string(n), "!(" + product(0, n) + ")");
        gate("nor" + std::to_string(n), "!(" + sum(0, n) + ")");
        gate("and" + std::to_string(n), product(0, n));
        gate("or" + std::to_string(n), sum(0, n));
    }
    const std::vector<std::vector<int>> shapes = {
        {2, 1},    {2, 2},    {3, 1},    {3, 2},    {3, 3},    {1, 1, 2}, {2, 1, 1},
        {2, 2, 1}, {2, 2, 2}, {3, 1, 1}, {3, 2, 1}, {3, 3, 1}, {3, 3, 2}, {3, 3, 3}};
    for (const std::vector<int>& groups : shapes) {
        std::string name;
        for (int size : groups)
            name += std::to_string(size);
        gate("aoi" + name, and_or_invert(groups, false));
        gate("oai" + name, and_or_invert(groups, true));
    }
    const char* kinds[] = {"RISING_EDGE", "FALLING_EDGE", "ACTIVE_HIGH", "ACTIVE_LOW"};
    for (const char* kind : kinds) {
        text += "LATCH l" + std::to_string(gates) + " 5 Q=D;\nPIN D NONINV 1 999 1 0.2 1 0.2\n";
        text += std::string("SEQ Q ANY ") + kind + "\nCONTROL CLK 1 999 1 0.2 1 0.2\n";
        text += "CONSTRAINT D 0.2 0.2\n";
        gates++;
    }
    return "# " + std::to_string(gates) + " gates\n" + text;
}

} // namespace bench_library
