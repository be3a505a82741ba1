// Cubes of a cover seen through the parts they lack, for finding
// containment among many cubes without comparing every pair.
#pragma once

#include <vector>

#include "node/node_internal.h"

// The parts of data word w that belong to the nin variables.
unsigned int node_valid_parts(int w, int nin);

// Whether some of the nin variables of a cube has neither part.
bool node_has_empty_variable(const unsigned int* cube, int nin);

// The cubes of F by the data words in which some of them differ (in the
// other words all are equal, so no cube can fail to lie within another
// there): per cube its missing parts in those words, how often each part is
// missing, and per cube its two rarest missing parts. Cube a lies within
// cube b exactly when every part b lacks, a lacks too.
struct cube_parts_t {
    std::vector<int> words;          // the varying data words
    std::vector<int> slot;           // per data word, its index in `words` or -1
    std::vector<unsigned int> parts; // per cube, one entry per varying word
    std::vector<int> frequency;      // per bit of the varying words
    std::vector<int> rarest;         // per cube, two bits or -1 (never one pair)

    cube_parts_t(const set_family_t* F, int nin);

    int width() const { return (int)words.size(); }
    int bits() const { return 32 * width(); }
    const unsigned int* of(int c) const { return &parts[(size_t)c * words.size()]; }

    // The bit, among the varying words, of a part; -1 when its word is fixed.
    int bit_of(int part) const {
        int s = slot[part / 32 + 1];
        return s < 0 ? -1 : 32 * s + part % 32;
    }

    // Whether every bit cube c lacks is in `allowed` (one word per varying word).
    bool lacks_within(int c, const unsigned int* allowed) const {
        const unsigned int* lacks = of(c);
        for (int w = 0; w < width(); w++)
            if (lacks[w] & ~allowed[w])
                return false;
        return true;
    }
};
