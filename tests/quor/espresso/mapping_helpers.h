// Helpers of the tests of PLA mappings (phase, pairs, symbolic variables):
// random PLA texts, a PLA as written, and the function of a cover read from
// a truth table.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "pla_helpers.h"

// The text fprint_pla writes for the PLA.
inline std::string written_pla(PLA_t* pla, int type) {
    return stream_text([&](FILE* fp) { fprint_pla(fp, pla, type); });
}

// A PLA text of `cubes` random lines over binary inputs and outputs; each
// line's outputs are "1", "-" or "0" (DC share below 1 in 8).
inline std::string random_pla_text(std::mt19937& random, int inputs, int outputs, int cubes) {
    std::string text = ".i " + std::to_string(inputs) + "\n.o " + std::to_string(outputs) + "\n";
    for (int k = 0; k < cubes; k++) {
        for (int v = 0; v < inputs; v++)
            text += "01--"[random() % 4];
        text += ' ';
        for (int i = 0; i < outputs; i++)
            text += "1110000-"[random() % 8];
        text += '\n';
    }
    return text;
}

// Whether output i is on at input minterm x in a truth table of the space
// (inputs change fastest, then the output).
inline bool at(const std::vector<char>& table, long x, int i) {
    long inputs = (long)table.size() / values_of(cube.num_vars - 1);
    return table[x + i * inputs] != 0;
}
