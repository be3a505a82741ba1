// Printers of the synthesis from the state graph: a state code with its
// signal levels, the signal changes enabled in it, and a cube of the
// synthesised cover by signal names.
#include <cstdio>

#include "astg/astg_internal.h"
#include "espresso/espresso.h"
#include "quor.h"

// Writes states and cubes as text to quorout. The two state printers walk the graph's signal list
// and test each state_bit, while the cube printer looks names up by position in the two arrays
// here, which must be filled before it runs.
array_t* real_pi_names = nullptr;
array_t* real_po_names = nullptr;

void print_state(astg_graph_t* graph, astg_scode code) {
    fprintf(quorout, "state %d : (", (int)code);
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        fprintf(quorout, "%s=%d ", s->name, (code & s->state_bit) != 0);
    fprintf(quorout, ")\n");
}

void print_enabled(astg_graph_t* graph, astg_scode code, astg_scode enabled) {
    fprintf(quorout, "\tenabled transitions : [");
    // The sign follows from the present level: with a on bit 1 high and b on bit 2 low, enabled 3
    // prints "a- b+".
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        if (enabled & s->state_bit)
            fprintf(quorout, "%s%s ", s->name, (code & s->state_bit) ? "-" : "+");
    fprintf(quorout, "]\n");
}

// Input 3 is read from elements 6 and 7; element 7 alone gives 2.
int si_input_literal(const unsigned int* cube_set, int input) {
    return is_in_set(cube_set, 2 * input) | is_in_set(cube_set, 2 * input + 1) << 1;
}

void fprint_cube(const unsigned int* cube_set) {
    for (int i = cube.num_binary_vars - 1; i >= 0; i--) {
        const char* name = array_item(char*, real_pi_names, i);
        switch (si_input_literal(cube_set, i)) {
        case SI_LITERAL_ZERO:
            fprintf(quorout, "!%s ", name);
            break;
        case SI_LITERAL_ONE:
            fprintf(quorout, "%s ", name);
            break;
        // Neither phase is present, so the cube is empty in this input; with both present the
        // input is unconstrained and prints nothing.
        case 0:
            fprintf(quorout, "?%s ", name);
            break;
        default:
            break;
        }
    }
    fprintf(quorout, "|| ");
    int first = cube.var_first_part[cube.output_var];
    for (int j = cube.var_size[cube.output_var] - 1; j >= 0; j--)
        if (is_in_set(cube_set, first + j))
            fprintf(quorout, "%s ", array_item(char*, real_po_names, j));
}
