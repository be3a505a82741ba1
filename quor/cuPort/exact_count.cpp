// Exact minterm counts: the extended-precision count, the count printed in
// exponential notation, and the comparison of two counts' ratios.
#include <map>

#include "cuPort/apa_number.h"
#include "cuPort/cuPort_internal.h"

namespace {

// The minterms of f over `variables` variables. Each node's count covers
// the variables from its level down; an edge into a lower level multiplies
// by the levels it skips, and a complemented edge counts the rest.
bdd_apa_t exact_minterms(bdd_manager_t* mgr, dd_edge_t f, int variables) {
    int levels = dd_var_count(mgr);
    std::map<uint32_t, bdd_apa_t> count; // by node number
    auto level_of = [&](dd_edge_t e) { return dd_is_constant(e) ? levels : dd_level(mgr, e); };
    auto through = [&](dd_edge_t e, int parent_level) {
        int level = level_of(e);
        bdd_apa_t below = count[e >> 1];
        if (dd_is_complement(e))
            below = bdd_apa_t::power_of_two(levels - level).minus(below);
        return below.shifted_left(level - parent_level - 1);
    };
    dd_node_gen_t* gen = dd_node_gen_start(mgr, f);
    for (; dd_node_gen_has_node(gen); dd_node_gen_next(gen)) {
        dd_edge_t node = dd_node_gen_node(gen);
        if (dd_is_constant(node)) {
            count[node >> 1] = bdd_apa_t::of(1);
            continue;
        }
        int level = dd_level(mgr, node);
        count[node >> 1] =
            through(dd_raw_then(mgr, node), level).plus(through(dd_raw_else(mgr, node), level));
    }
    dd_node_gen_free(gen);
    return through(f, -1).shifted_left(variables - levels);
}

} // namespace

int bdd_epd_count_onset(bdd_t* f, array_t* var_array, bdd_epd_t* count) {
    exact_minterms(f->mgr, bdd_edge(f), array_length(var_array))
        .binary_exponential(&count->mantissa, &count->exponent);
    return 0;
}

void bdd_print_apa_minterm(FILE* file, bdd_t* f, int variables, int precision) {
    std::string digits = exact_minterms(f->mgr, bdd_edge(f), variables).decimal();
    if (precision < 1)
        precision = 1;
    /* round to the precision, half up */
    int exponent = (int)digits.size() - 1;
    if ((int)digits.size() > precision) {
        bool up = digits[precision] >= '5';
        digits.resize(precision);
        for (int i = precision - 1; up && i >= 0; i--) {
            up = digits[i] == '9';
            digits[i] = up ? '0' : (char)(digits[i] + 1);
        }
        if (up) {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            exponent++;
        }
    }
    digits.resize(precision, '0');
    std::string mantissa = digits.substr(0, 1);
    if (precision > 1)
        mantissa += "." + digits.substr(1);
    fprintf(file, "%se%c%02d\n", mantissa.c_str(), exponent < 0 ? '-' : '+', exponent);
}

int bdd_apa_compare_ratios(int variables, bdd_t* f1, bdd_t* f2, int count1, int count2) {
    /* c1 / count1 against c2 / count2, multiplied out */
    bdd_apa_t first = exact_minterms(f1->mgr, bdd_edge(f1), variables).times((uint32_t)count2);
    bdd_apa_t second = exact_minterms(f2->mgr, bdd_edge(f2), variables).times((uint32_t)count1);
    int order = first.compare(second);
    return order > 0 ? 1 : order < 0 ? -1 : 0;
}
