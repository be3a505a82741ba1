// Missing parts of the cubes of a cover: the words in which they differ,
// what each cube lacks there, and its rarest missing parts.
#include "node/cube_parts.h"

unsigned int node_valid_parts(int w, int nin) {
    int below = 2 * nin - 32 * (w - 1);
    return below >= 32 ? ~0u : (1u << below) - 1;
}

bool node_has_empty_variable(const unsigned int* cube, int nin) {
    for (int w = 1; 32 * (w - 1) < 2 * nin; w++) {
        unsigned int either = (cube[w] | cube[w] >> 1) & 0x55555555u;
        unsigned int needed = node_valid_parts(w, nin) & 0x55555555u;
        if ((either & needed) != needed)
            return true;
    }
    return false;
}

cube_parts_t::cube_parts_t(const set_family_t* F, int nin) : slot(F->set_words, -1) {
    /* the words in which some cubes differ */
    const unsigned int* first = F->count > 0 ? sf_set(F, 0) : nullptr;
    for (int w = 1; first && w < F->set_words; w++)
        for (int c = 1; c < F->count; c++)
            if (sf_set(F, c)[w] != first[w]) {
                slot[w] = (int)words.size();
                words.push_back(w);
                break;
            }

    /* the missing parts of each cube there, and how often each is missing */
    int n = width();
    parts.resize((size_t)F->count * n);
    frequency.assign(bits(), 0);
    for (int c = 0; c < F->count; c++)
        for (int i = 0; i < n; i++) {
            unsigned int missing = ~sf_set(F, c)[words[i]] & node_valid_parts(words[i], nin);
            parts[(size_t)c * n + i] = missing;
            for (; missing; missing &= missing - 1)
                frequency[32 * i + __builtin_ctz(missing)]++;
        }

    /* the two rarest missing parts of each cube */
    rarest.assign(2 * (size_t)F->count, -1);
    for (int c = 0; c < F->count; c++) {
        int* two = &rarest[2 * (size_t)c];
        for (int i = 0; i < n; i++)
            for (unsigned int missing = of(c)[i]; missing; missing &= missing - 1) {
                int bit = 32 * i + __builtin_ctz(missing);
                if (two[0] < 0 || frequency[bit] < frequency[two[0]]) {
                    two[1] = two[0];
                    two[0] = bit;
                } else if (two[1] < 0 || frequency[bit] < frequency[two[1]]) {
                    two[1] = bit;
                }
            }
    }
}
