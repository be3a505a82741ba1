// Helpers of the minimiser tests: sets from element lists and back, owned
// sets and families, and captured stream text.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../stream_text.h"
#include "espresso/espresso.h"

struct SetDeleter {
    void operator()(unsigned int* s) const { set_free(s); }
};
using OwnedSet = std::unique_ptr<unsigned int[], SetDeleter>;

struct FamilyDeleter {
    void operator()(set_family_t* A) const { sf_free(A); }
};
using OwnedFamily = std::unique_ptr<set_family_t, FamilyDeleter>;

// A new set for `size` elements holding the listed elements.
inline OwnedSet make_set(int size, std::initializer_list<int> elements) {
    set_t s = set_new(size);
    for (int e : elements)
        set_insert(s, e);
    return OwnedSet(s);
}

// The elements of a set, in increasing order.
inline std::vector<int> elements_of(const unsigned int* s) {
    std::vector<int> elements;
    for (int i = 0; i < 32 * set_word_count(s); i++)
        if (is_in_set(s, i))
            elements.push_back(i);
    return elements;
}

// A family of sets of `size` elements, one per element list.
inline set_family_t* make_family(int size, const std::vector<std::vector<int>>& sets) {
    set_family_t* A = sf_new((int)sets.size(), size);
    for (const std::vector<int>& elements : sets) {
        set_t s = set_clear(sf_set(A, A->count), size);
        for (int e : elements)
            set_insert(s, e);
        A->count++;
    }
    return A;
}

// The element lists of every set of a family, in storage order.
inline std::vector<std::vector<int>> family_elements(const set_family_t* A) {
    std::vector<std::vector<int>> sets;
    for (int i = 0; i < A->count; i++)
        sets.push_back(elements_of(sf_set(A, i)));
    return sets;
}

// A read-only stream over a text; the caller closes it.
inline FILE* text_stream(const std::string& text) {
    FILE* fp = tmpfile();
    fputs(text.c_str(), fp);
    rewind(fp);
    return fp;
}
