// Generated sequential machines shared by the seqbdd benchmarks.
#pragma once

#include <string>

namespace bench_machines {

inline std::string num(const char* prefix, int i) { return prefix + std::to_string(i); }

// A counter of n bits with enable e and a second register r holding the
// complement of each bit, counted down through its own carry chain; the
// outputs read both registers.
inline std::string redundant_counter(int bits) {
    std::string text = ".model redundant_counter\n.inputs e\n.outputs";
    for (int i = 0; i < bits; i++)
        text += " " + num("x", i) + " " + num("y", i);
    text += "\n";
    for (int i = 0; i < bits; i++) {
        text += ".latch " + num("n", i) + " " + num("q", i) + " 0\n";
        text += ".latch " + num("m", i) + " " + num("r", i) + " 1\n";
    }
    for (int i = 0; i < bits; i++) {
        std::string c = num("c", i), b = num("b", i);
        text += i == 0 ? ".names e c0\n1 1\n.names e b0\n1 1\n"
                       : ".names " + num("c", i - 1) + " " + num("q", i - 1) + " " + c +
                             "\n11 1\n.names " + num("b", i - 1) + " " + num("r", i - 1) + " " + b +
                             "\n10 1\n";
        text += ".names " + num("q", i) + " " + c + " " + num("n", i) + "\n10 1\n01 1\n";
        text += ".names " + num("r", i) + " " + b + " " + num("m", i) + "\n10 1\n01 1\n";
        text += ".names " + num("q", i) + " " + num("x", i) + "\n1 1\n";
        text += ".names " + num("r", i) + " " + num("y", i) + "\n0 1\n";
    }
    return text + ".end\n";
}

} // namespace bench_machines
