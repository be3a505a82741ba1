// Completing self-loops: every input combination that no transition of a
// state covers keeps the machine in that state.
#include <string>
#include <vector>

#include "astg/astg_internal.h"
#include "astg/bwd_internal.h"
#include "espresso/espresso.h"
#include "node/node.h"
#include "stg/stg.h"

namespace {

// The cover of the input cubes of the state's leaving transitions.
set_family_t* leaving_cover(vertex_t* state, int n_inputs) {
    set_family_t* cover = sf_new(lsLength(g_get_out_edges(state)), cube.num_parts);
    set_t cube_set = new_cube();
    for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next) {
        const char* text = bwd_cube((edge_t*)item->data);
        set_clear(cube_set, cube.num_parts);
        for (int k = 0; k < n_inputs; k++) {
            if (text[k] != '1')
                set_insert(cube_set, 2 * k);
            if (text[k] != '0')
                set_insert(cube_set, 2 * k + 1);
        }
        cover = sf_addset(cover, cube_set);
    }
    free_cube(cube_set);
    return cover;
}

std::string cube_text(const unsigned int* cube_set, int n_inputs) {
    std::string text;
    for (int k = 0; k < n_inputs; k++) {
        bool zero = is_in_set(cube_set, 2 * k), one = is_in_set(cube_set, 2 * k + 1);
        text += zero && one ? '-' : one ? '1' : '0';
    }
    return text;
}

} // namespace

void bwd_dc_to_self_loop(stg_t* stg) {
    int n_inputs = bwd_int_slot(stg, STG_NUM_INPUTS);
    define_cube_size(n_inputs);
    std::vector<vertex_t*> states;
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next)
        states.push_back((vertex_t*)item->data);
    for (vertex_t* state : states) {
        /* the output of the first move in; a state without one is left alone */
        const char* output = nullptr;
        for (lsHandle_t* item = g_get_in_edges(state)->first; item && !output; item = item->next)
            if (g_e_source((edge_t*)item->data) != state)
                output = bwd_output((edge_t*)item->data);
        if (!output)
            continue;

        /* a self-loop per cube of the complement of the leaving cubes */
        set_family_t* cover = leaving_cover(state, n_inputs);
        set_family_t* missing = complement(cube1list(cover));
        std::string kept_output = output;
        for (int i = 0; i < missing->count; i++)
            stg_create_transition(state, state, cube_text(sf_set(missing, i), n_inputs).c_str(),
                                  kept_output.c_str());
        sf_free(missing);
        sf_free(cover);
    }
}
