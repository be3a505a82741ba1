// The command astg_marking: the current graph's initial marking printed, or
// set from a marking text or from signal values.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

// Prints the initial marking of the current graph, or replaces it. With no operand the marking is
// written as text, or with -s as the state code. Otherwise the new marking comes from one text in
// braces or, with -s, from pairs of signal and value, and the graph is then installed again. A
// text that cannot be read is rolled back and the command fails before that step.
const char* const marking_usage[] = {
    "usage: %s [-s] [new_marking]",
    "    print or set initial marking for the current STG",
    "    -s  specify new marking using signal values",
    "        e.g. a 1 b 0",
    "    otherwise new marking in format: {place1 place2 ...}",
    "    where place is either place name or <t1,t2> transition pair.",
    nullptr};

void print_marking(astg_graph_t* graph, int by_signals) {
    if (!graph->has_marking) {
        printf("%s does not have an initial marking set.\n", graph->name);
        return;
    }
    if (!by_signals) {
        astg_write_marking(graph, stdout);
        return;
    }
    astg_scode code;
    // A result of 0 means the code was found; after any other result nothing is printed.
    if (astg_initial_state(graph, &code) == 0)
        printf("%X\n", code);
}

// The marking text read into the places' tokens; a text that fails to read
// leaves the graph as it was. 1 after an error.
int read_marking_text(astg_graph_t* graph, const char* text) {
    // Counts are saved in vertex list order and put back by the same walk, so p1=1, p2=0, p3=1 is
    // kept as 1, 0, 1. Zeroing them keeps old tokens out of places the text does not name.
    std::vector<int> tokens;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE) {
            tokens.push_back(v->tokens);
            v->tokens = 0;
        }
    int had_marking = graph->has_marking, changes = graph->change_count;
    io_t stream;
    io_open(&stream, nullptr, text);
    astg_read_marking(&stream, graph);
    // Success is judged by the close alone: 0 means the text was read without error.
    if (io_close(&stream) == 0)
        return 0;
    size_t i = 0;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE)
            v->tokens = tokens[i++];
    graph->has_marking = had_marking;
    // With the old count back, a rejected text does not make the graph look modified to
    // astg_current.
    graph->change_count = changes;
    return 1;
}

// "signal value" pairs; a missing or unreadable value is reported and its
// signal left out.
void set_by_signals(astg_graph_t* graph, int argc, char** argv) {
    // The keys are the argument strings themselves, compared by content. Freeing the table leaves
    // them alone, and a signal given twice keeps its last value.
    st_table_t* values = st_init_table((st_compare_t)strcmp, st_strhash);
    for (int i = 0; i < argc; i += 2) {
        char* end = nullptr;
        long value = i + 1 < argc ? strtol(argv[i + 1], &end, 10) : 0;
        // For "a 1 b" the b has no value; "1x" stops at the x and an empty text never moves end,
        // so all of these are refused.
        if (i + 1 >= argc || end == argv[i + 1] || *end != '\0') {
            printf("Bad value for signal '%s' ignored.\n", argv[i]);
            continue;
        }
        st_insert(values, argv[i], (char*)(intptr_t)value);
    }
    astg_set_marking_by_name(graph, values);
    st_free_table(values);
}

} // namespace

int com_astg_marking(network_t** network, int argc, char** argv) {
    int by_signals = 0;
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "s")) != -1;) {
        if (c != 's') {
            astg_usage(marking_usage, argv[0]);
            return 1;
        }
        by_signals = 1;
    }
    astg_graph_t* graph = astg_current(*network);
    int operands = argc - util_optind;
    // Without -s the marking must arrive as a single argument, so a text with spaces needs
    // quoting.
    if (!graph || (!by_signals && operands > 1)) {
        astg_usage(marking_usage, argv[0]);
        return 1;
    }

    if (operands == 0) {
        print_marking(graph, by_signals);
        return 0;
    }
    if (by_signals) {
        set_by_signals(graph, operands, argv + util_optind);
    } else if (read_marking_text(graph, argv[util_optind])) {
        return 1;
    }
    astg_set_current(network, graph, 1);
    return 0;
}
