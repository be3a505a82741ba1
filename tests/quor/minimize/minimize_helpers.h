// Helpers of the tests of minimisation without complement: the cubes that
// contain a cube, and truth-table checks of cubes and covers.
#pragma once

#include <functional>
#include <vector>

#include "../espresso/minimiser_helpers.h"

// Calls visit(e) for every cube e that contains c (as a set of parts), each a
// new cube released after the call.
inline void for_each_cube_containing(const unsigned int* c,
                                     const std::function<void(const unsigned int*)>& visit) {
    /* the parts c lacks, each taken or not */
    std::vector<int> missing;
    for (int part = 0; part < cube.num_parts; part++)
        if (!is_in_set(c, part))
            missing.push_back(part);
    set_t e = new_cube();
    for (long choice = 0; choice < (1L << missing.size()); choice++) {
        set_copy(e, c);
        for (size_t k = 0; k < missing.size(); k++)
            if (choice >> k & 1)
                set_insert(e, missing[k]);
        visit(e);
    }
    set_free(e);
}

// 1 when every minterm of c is set in the table.
inline bool within(const unsigned int* c, const std::vector<char>& table) {
    bool all = true;
    for_each_minterm_in(c, [&](long m) { all = all && table[m]; });
    return all;
}

// 1 when some minterm of c is set in the table.
inline bool meets_table(const unsigned int* c, const std::vector<char>& table) {
    bool some = false;
    for_each_minterm_in(c, [&](long m) { some = some || table[m]; });
    return some;
}

// 1 when c meets some cube of F.
inline bool meets_cover(const unsigned int* c, const set_family_t* F) {
    for (int i = 0; i < F->count; i++)
        if (cdist0(c, sf_set(F, i)))
            return true;
    return false;
}

// The table of a OR b, minterm by minterm.
inline std::vector<char> table_or(const std::vector<char>& a, const std::vector<char>& b) {
    std::vector<char> r(a.size());
    for (size_t m = 0; m < a.size(); m++)
        r[m] = a[m] || b[m];
    return r;
}
