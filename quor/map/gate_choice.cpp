// The gate that implements a function: the class of a small network found
// by decomposing it as library gates are decomposed and matching it against
// the library's patterns, the smallest gates of a class, the default
// inverter, the smallest latch, and the patterns of a class.
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "array/array.h"
#include "decomp/decomp.h"
#include "delay/delay.h"
#include "error/error.h"
#include "io/io.h"
#include "latch/latch.h"
#include "map/map_internal.h"
#include "network/network.h"
#include "phase/phase.h"
#include "util/util.h"

int match_flag = 0;

namespace {

// Areas from this bound on mark gates that must never be chosen.
constexpr double AREA_BOUND = 1073741824.0;
constexpr int NO_FANOUT_LIMIT = 1 << 30;

// The node a pattern's root is laid onto: the driver of the first output
// for a combinational pattern, the output itself for a latch pattern.
node_t* subject_root(network_t* network, int type) {
    node_t* output = network_get_po(network, 0);
    return type == COMBINATIONAL ? node_get_fanin(output, 0) : output;
}

// A wire of a combinational network, an input read straight by the output,
// becomes two inverters in series, the form library buffers have.
void wire_to_inverter_pair(network_t* network) {
    if (network_num_pi(network) != 1 || network_num_internal(network) != 0)
        return;
    node_t* input = network_get_pi(network, 0);
    node_t* first = node_literal(input, 0);
    network_add_node(network, first);
    node_t* second = node_literal(first, 0);
    network_add_node(network, second);
    lsGen_t* gen;
    node_t* output;
    foreach_primary_output(network, gen, output) node_patch_fanin(output, input, second);
}

// The library's decomposition of a copy of the function.
network_t* decomposed_copy(network_t* network, library_t* library, int type) {
    network_t* copy = network_dup(network);
    decomp_quick_network(copy);
    if (library->nand_flag)
        decomp_tech_network(copy, 0, 2);
    else
        decomp_tech_network(copy, 2, 0);
    add_inv_network(copy);
    /* complemented inputs left as inverters were inverted again: the pairs cancel */
    map_remove_inverter(copy, nullptr);
    if (library->add_inverters)
        map_add_inverter(copy, 0);
    if (type == COMBINATIONAL)
        wire_to_inverter_pair(copy);
    return copy;
}

// The first class of constant functions equal to the network's output.
lib_class_t* constant_class(network_t* network, library_t* library) {
    node_t* function = node_get_fanin(network_get_po(network, 0), 0);
    for (lsHandle_t* item = library->classes->first; item; item = item->next) {
        lib_class_t* class_p = (lib_class_t*)item->data;
        if (network_num_pi(class_p->network) != 0)
            continue;
        node_t* class_function = node_get_fanin(network_get_po(class_p->network, 0), 0);
        if (node_equal_by_name(function, class_function))
            return class_p;
    }
    return nullptr;
}

lib_gate_t* first_gate(prim_t* pattern) {
    return pattern->gates->first ? (lib_gate_t*)pattern->gates->first->data : nullptr;
}

// The class of the function an equation defines, by gate type, worked out.
lib_class_t* equation_class(library_t* library, const char* equation, int type) {
    network_t* network = read_eqn_string(equation);
    if (!network)
        return nullptr;
    lib_class_t* class_p = lib_get_class_by_type(network, library, type);
    network_free(network);
    return class_p;
}

// What working out a class leaves behind besides the class: the names and
// node numbers it drew, the last pattern test's flag.
struct class_answer_t {
    lib_class_t* class_p;
    int long_names;
    int short_names;
    int node_ids;
    int flag;
};

struct class_key_t {
    library_t* library;
    std::string equation;
    int type;
    int mode; // the name mode: it decides which names a display draws
    bool operator<(const class_key_t& other) const {
        return std::tie(library, equation, type, mode) <
               std::tie(other.library, other.equation, other.type, other.mode);
    }
};

std::map<class_key_t, class_answer_t> class_answers;

} // namespace

lib_class_t* lib_class_of_equation(library_t* library, const char* equation, int type) {
    class_key_t key{library, equation, type, name_mode};
    auto known = class_answers.find(key);
    if (known != class_answers.end()) {
        const class_answer_t& answer = known->second;
        error_init();
        read_register_filename(nullptr);
        node_advance_name_counters(answer.long_names, answer.short_names);
        node_skip_ids(answer.node_ids);
        match_flag = answer.flag;
        return answer.class_p;
    }
    int long_before, short_before;
    node_name_counters(&long_before, &short_before);
    int id_before = node_next_id();
    lib_class_t* class_p = equation_class(library, equation, type);
    int long_after, short_after;
    node_name_counters(&long_after, &short_after);
    const char* errors = error_string();
    if (!errors || !*errors)
        class_answers[key] = {class_p, long_after - long_before, short_after - short_before,
                              node_next_id() - id_before, match_flag};
    return class_p;
}

int found_match(prim_t* prim) {
    /* every pattern input must lie on a primary input of the subject */
    for (int i = 0; i < prim->ninputs; i++)
        if (prim->inputs[i]->binding->type != NODE_PI)
            return 1;
    match_flag = 1;
    return 0;
}

int lib_pattern_matches(network_t* network, prim_t* pattern, int ignore_type) {
    if (network_num_pi(network) != pattern->ninputs || network_num_po(network) != pattern->noutputs)
        return 0;
    if (!ignore_type && network_gate_type(network) != pattern->type)
        return 0;
    match_flag = 0;
    gen_all_matches(subject_root(network, pattern->type), pattern, found_match, 0, 0,
                    NO_FANOUT_LIMIT);
    return match_flag;
}

lib_class_t* lib_get_class(network_t* network, library_t* library) {
    return lib_get_class_by_type(network, library, COMBINATIONAL);
}

lib_class_t* lib_get_class_by_type(network_t* network, library_t* library, int type) {
    if (!library)
        return nullptr;
    if (network_num_pi(network) == 0)
        return constant_class(network, library);

    /* decompose a copy as the library's gates were */
    network_t* copy = decomposed_copy(network, library, type);
    map_setup_network(copy);

    /* the first pattern of the type that covers the whole copy */
    lib_class_t* found = nullptr;
    for (lsHandle_t* item = library->patterns->first; item && !found; item = item->next) {
        prim_t* pattern = (prim_t*)item->data;
        lib_gate_t* gate = first_gate(pattern);
        if (pattern->type != type || !gate || strcmp(gate->name, "**wire**") == 0)
            continue;
        if (lib_pattern_matches(copy, pattern, 1))
            found = gate->class_p;
    }
    network_free(copy);
    return found;
}

lib_gate_t* choose_nth_smallest_gate(library_t* library, const char* equation, int n) {
    if (n != 0 && n != 1)
        return nullptr;
    lib_class_t* class_p = lib_class_of_equation(library, equation, COMBINATIONAL);
    if (!class_p)
        return nullptr;

    /* the smallest and the second smallest; among equal areas the earlier */
    lib_gate_t *smallest = nullptr, *second = nullptr;
    double smallest_area = AREA_BOUND, second_area = AREA_BOUND;
    for (lsHandle_t* item = class_p->gates->first; item; item = item->next) {
        lib_gate_t* gate = (lib_gate_t*)item->data;
        if (gate->area < smallest_area) {
            second = smallest;
            second_area = smallest_area;
            smallest = gate;
            smallest_area = gate->area;
        } else if (gate->area < second_area) {
            second = gate;
            second_area = gate->area;
        }
    }
    return n == 1 && second ? second : smallest;
}

lib_gate_t* choose_smallest_gate(library_t* library, const char* equation) {
    return choose_nth_smallest_gate(library, equation, 0);
}

lib_gate_t* lib_get_default_inverter() {
    if (!default_inverter)
        default_inverter = choose_nth_smallest_gate(lib_get_library(), "f=!a;", 1);
    return default_inverter;
}

lib_gate_t* lib_choose_smallest_latch(library_t* library, const char* equation, int type) {
    lib_class_t* class_p = lib_class_of_equation(library, equation, type);
    if (!class_p)
        return nullptr;
    lib_gate_t* smallest = nullptr;
    double smallest_area = AREA_BOUND;
    for (lsHandle_t* item = class_p->gates->first; item; item = item->next) {
        lib_gate_t* gate = (lib_gate_t*)item->data;
        if (gate->area < smallest_area) {
            smallest = gate;
            smallest_area = gate->area;
        }
    }
    return smallest;
}

array_t* lib_get_prims_from_class(lib_class_t* class_p) {
    if (!lib_prim_table)
        lib_prim_table = st_init_table(st_ptrcmp, st_ptrhash);
    array_t* prims;
    if (st_lookup(lib_prim_table, (char*)class_p, (char**)&prims))
        return prims;

    /* every pattern that carries a gate of the class, once, in list order */
    prims = array_make(prim_t*, 0);
    for (lsHandle_t* item = class_p->library->patterns->first; item; item = item->next) {
        prim_t* pattern = (prim_t*)item->data;
        for (lsHandle_t* entry = pattern->gates->first; entry; entry = entry->next) {
            if (((lib_gate_t*)entry->data)->class_p == class_p) {
                array_store_last(prim_t*, prims, pattern);
                break;
            }
        }
    }
    st_insert(lib_prim_table, (char*)class_p, (char*)prims);
    return prims;
}

void lib_forget_class_answers() {
    class_answers.clear();
    delay_forget_derived_pins();
}

void lib_release_choice_caches() {
    default_inverter = nullptr;
    lib_forget_class_answers();
    if (!lib_prim_table)
        return;
    st_generator_t* gen = st_init_gen(lib_prim_table);
    char *key, *value;
    while (st_gen(gen, &key, &value))
        array_free((array_t*)value);
    st_free_gen(gen);
    st_free_table(lib_prim_table);
    lib_prim_table = nullptr;
}
