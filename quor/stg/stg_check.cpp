// The check of a state transition graph: a start state, the widths of the
// state encodings and of the name arrays, reachability, fanout and
// determinism of every state (the any-state's transitions leaving every
// state).
#include <cstring>
#include <vector>

#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"

using namespace stg_internal;

namespace {

int encoding_width(vertex_t* state) {
    const char* encoding = encoding_of(state);
    return encoding ? (int)strlen(encoding) : 0;
}

// The first state named "ANY", else the first named "*", else null (one
// pass over the names).
vertex_t* find_any_state(stg_t* stg) {
    vertex_t* first_star = nullptr;
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        const char* name = name_text((vertex_t*)item->data);
        if (strcmp(name, "ANY") == 0)
            return (vertex_t*)item->data;
        if (!first_star && strcmp(name, "*") == 0)
            first_star = (vertex_t*)item->data;
    }
    return first_star;
}

// A name array that exists and differs in length from the count.
void warn_name_count(stg_t* stg, int names_slot, int count_slot, const char* which) {
    array_t* names = get_names(stg, names_slot);
    if (names && array_length(names) != get_int(stg, count_slot))
        fprintf(quorerr, "Warning in stg_check: incorrect number of %s names.\n", which);
}

// What the determinism test reads of a transition, read once (a cube
// with '-', or none, is marked as such).
struct transition_view {
    const char* cube;
    std::size_t cube_length;
    bool cube_has_dash;
    const char* outputs;
    vertex_t* dest;
};

void append_out_edges(vertex_t* state, std::vector<transition_view>& transitions) {
    for (lsHandle_t* item = g_get_out_edges(state)->first; item; item = item->next) {
        edge_t* transition = (edge_t*)item->data;
        const char* cube = cube_of(transition);
        std::size_t length = cube ? strlen(cube) : 0;
        /* (a missing cube takes the general test) */
        bool has_dash = !cube || memchr(cube, '-', length) != nullptr;
        transitions.push_back(
            {cube, length, has_dash, outputs_of(transition), g_e_dest(transition)});
    }
}

// cube_meets(pattern, other): two cubes without '-' meet when the other
// begins with the pattern.
bool cubes_meet(const transition_view& pattern, const transition_view& other) {
    if (pattern.cube_has_dash || other.cube_has_dash)
        return cube_meets(pattern.cube, other.cube) != 0;
    return other.cube_length >= pattern.cube_length &&
           memcmp(pattern.cube, other.cube, pattern.cube_length) == 0;
}

// 1 when every two intersecting transitions of the list agree in their
// outputs and in the names of their destinations.
int deterministic(const std::vector<transition_view>& transitions) {
    for (std::size_t later = 1; later < transitions.size(); later++)
        for (std::size_t earlier = 0; earlier < later; earlier++) {
            const transition_view& a = transitions[earlier];
            const transition_view& b = transitions[later];
            if (!cubes_meet(b, a))
                continue;
            if (strcmp(a.outputs, b.outputs) != 0 ||
                strcmp(name_text(a.dest), name_text(b.dest)) != 0)
                return 0;
        }
    return 1;
}

} // namespace

int stg_check(stg_t* stg) {
    if (!stg)
        return 1;
    g_check(stg);

    /* start state, reference width, current state */
    vertex_t* start = get_state(stg, STG_START_STATE);
    if (!start) {
        fprintf(quorerr, "Fatal error in stg_check: no start state specified");
        return 0;
    }
    const int width = encoding_width(start);
    if (!get_state(stg, STG_CURRENT_STATE)) {
        fprintf(quorerr, "Warning in stg_check: no current state specified\n");
        g_set_g_slot_static(stg, STG_CURRENT_STATE, start);
    }

    /* name arrays against the widths */
    warn_name_count(stg, STG_INPUT_NAMES, STG_NUM_INPUTS, "input");
    warn_name_count(stg, STG_OUTPUT_NAMES, STG_NUM_OUTPUTS, "output");

    /* every state: encoding width, reachability, fanout, determinism */
    vertex_t* any_state = find_any_state(stg);
    std::vector<transition_view> transitions;
    for (lsHandle_t* item = g_get_vertices(stg)->first; item; item = item->next) {
        vertex_t* state = (vertex_t*)item->data;
        if (encoding_width(state) != width) {
            fprintf(quorerr,
                    "Fatal error in stg_check:  state %s has an encoding with the wrong number "
                    "of bits\n",
                    name_text(state));
            return 0;
        }
        if (state != start && state != any_state && lsLength(g_get_in_edges(state)) == 0)
            fprintf(quorerr, "Warning in stg_check: unreachable vertex, %s\n", name_text(state));

        transitions.clear();
        append_out_edges(state, transitions);
        if (any_state)
            append_out_edges(any_state, transitions);
        if (transitions.empty()) {
            fprintf(quorerr, "Warning in stg_check: vertex does not fanout, %s\n",
                    name_text(state));
            continue;
        }
        if (!deterministic(transitions)) {
            fprintf(quorerr,
                    "Fatal error in stg_check: machine is not deterministic (see state %s)\n",
                    name_text(state));
            return 0;
        }
    }
    return 1;
}
