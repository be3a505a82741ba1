// The state graph of a signal transition graph written as a PLA of type fr:
// one row per reachable state, the signal levels in, the next levels of the
// output and internal signals out.
#include <cstdio>
#include <cstdlib>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

// Lowest state bit first.
int cmp_encoding(const void* a, const void* b) {
    astg_scode bit_a = (*(astg_signal_t* const*)a)->state_bit;
    astg_scode bit_b = (*(astg_signal_t* const*)b)->state_bit;
    return bit_a < bit_b ? -1 : bit_a > bit_b;
}

// Characters "1" and "0" of the code's bits below `width` that the mask
// holds, "-" for the others.
void write_bits(FILE* file, astg_scode code, astg_scode mask, int width) {
    for (int position = 0; position < width; position++) {
        astg_scode bit = 1u << position;
        putc(!(mask & bit) ? '-' : (code & bit) ? '1' : '0', file);
    }
}

} // namespace

int astg_write_pla(astg_graph_t* graph, FILE* file) {
    /* the state graph, or nothing at all */
    if (astg_token_flow(graph, 0) != 0)
        return 1;

    /* the signals with a level, by state bit: outputs and internals first */
    array_t* signals = array_make(astg_signal_t*, 0);
    for (astg_signal_t* signal = graph->first_signal; signal; signal = signal->next)
        if (signal->type != ASTG_DUMMY_SIG)
            array_store_last(astg_signal_t*, signals, signal);
    array_sort(signals, cmp_encoding);
    const int n_signals = array_length(signals);

    /* the header with the input and output names and their masks */
    fprintf(file, "# %s\n", astg_name(graph));
    fprintf(file, ".i %d\n.o %d", n_signals, graph->n_noninput);
    fprintf(file, "\n.ilb");
    astg_scode input_mask = 0;
    for (int i = 0; i < n_signals; i++) {
        astg_signal_t* signal = array_item(astg_signal_t*, signals, i);
        fprintf(file, " %s", signal->name);
        input_mask |= signal->state_bit;
        if (astg_debug_flag > 1)
            printf("%s: 0x%X\n", signal->name, signal->state_bit);
    }
    fprintf(file, "\n.ob");
    astg_scode output_mask = 0;
    for (int i = 0; i < n_signals; i++) {
        astg_signal_t* signal = array_item(astg_signal_t*, signals, i);
        if (signal->type != ASTG_OUTPUT_SIG && signal->type != ASTG_INTERNAL_SIG)
            continue;
        fprintf(file, " %s_out", signal->name);
        output_mask |= signal->state_bit;
    }
    fprintf(file, "\n.type fr\n");
    array_free(signals);

    /* one row per state: an enabled signal changes, the others hold */
    astg_generator gen;
    astg_state_t* state;
    astg_foreach_state(graph, gen, state) {
        astg_scode code = astg_state_code(state);
        astg_scode enabled = astg_state_enabled(state);
        write_bits(file, code, input_mask, graph->n_state_bits);
        putc(' ', file);
        write_bits(file, enabled ^ code, output_mask, graph->n_noninput_bits);
        putc('\n', file);
    }
    fprintf(file, ".e\n");
    return 0;
}
