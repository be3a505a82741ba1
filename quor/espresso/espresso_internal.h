// Internals of the two-level minimiser shared between its files.
#pragma once

#include "espresso/espresso.h"

// Head of the list of released family records kept for reuse.
extern set_family_t* set_family_garbage;

// A new empty cover of the current space.
inline set_family_t* new_cover(int capacity) { return sf_new(capacity, cube.num_parts); }

// A new cover of one cube, a OR b, with a clean header.
inline set_family_t* cover_of_union(const unsigned int* a, const unsigned int* b) {
    set_family_t* R = new_cover(1);
    set_t q = sf_set(R, R->count++);
    q[0] = (unsigned int)(R->set_words - 1);
    set_or(q, a, b);
    return R;
}

// A new cover of the full cube.
inline set_family_t* full_cover() { return cover_of_union(cube.full_cube, cube.full_cube); }

// 1 when some cube of the list is full together with the cofactor cube.
inline int has_full_row(const cubelist_t T) {
    for (set_t* p = T + 2; *p; p++)
        if (full_row(*p, T[0]))
            return 1;
    return 0;
}

// span = the cofactor cube OR every cube of the list; returns span.
inline set_t column_span(const cubelist_t T, set_t span) {
    set_copy(span, T[0]);
    for (set_t* p = T + 2; *p; p++)
        set_or(span, span, *p);
    return span;
}

// The cofactor cube takes every part missing from span.
inline void add_missing_parts(cubelist_t T, const unsigned int* span) {
    set_t cof = T[0];
    const unsigned int* full = cube.full_cube;
    for (int w = set_word_count(cof); w > 0; w--)
        cof[w] |= full[w] & ~span[w];
}
