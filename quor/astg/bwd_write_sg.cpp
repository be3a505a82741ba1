// The state-graph text of a state transition graph made from a signal
// transition graph: the signals, then per state its code with the excited
// signals marked R (rising) or F (falling).
#include <cstdio>
#include <cstring>
#include <string>

#include "astg/astg_internal.h"
#include "stg/stg.h"

namespace {

const char* input_cube(edge_t* transition) {
    return (const char*)g_get_e_slot_static(transition, STG_INPUT_CUBE);
}

// The state's code from its self-loop, with every position where another
// transition leaving it differs marked.
std::string state_line(vertex_t* state) {
    edge_t* self = nullptr;
    lsGen_t* gen = lsStart(g_get_out_edges(state));
    lsGeneric item;
    while (!self && lsNext(gen, &item, nullptr) == LS_OK)
        if (g_e_dest((edge_t*)item) == state)
            self = (edge_t*)item;
    lsFinish(gen);
    if (!self || !input_cube(self))
        return "";
    std::string line = input_cube(self);
    const std::string present = line;
    gen = lsStart(g_get_out_edges(state));
    while (lsNext(gen, &item, nullptr) == LS_OK) {
        const char* cube = input_cube((edge_t*)item);
        if ((edge_t*)item == self || !cube)
            continue;
        for (size_t i = 0; i < present.size() && cube[i]; i++)
            if (cube[i] != present[i])
                line[i] = present[i] == '0' ? 'R' : present[i] == '1' ? 'F' : line[i];
    }
    lsFinish(gen);
    return line;
}

} // namespace

void bwd_write_sg(FILE* file, stg_t* stg, astg_graph_t*) {
    fprintf(file, "SG:\nSTATEVECTOR:");
    array_t* names = stg_get_names(stg, 1);
    if (!names) {
        fprintf(file, "input names cannot be found.\n");
    } else {
        for (int i = 0; i < array_length(names); i++) {
            const char* name = array_item(char*, names, i);
            size_t length = strlen(name);
            if (length > 0 && name[length - 1] == '_')
                fprintf(file, "%.*s ", (int)(length - 1), name);
            else
                fprintf(file, "INP %s ", name);
        }
    }
    fprintf(file, "\nSTATES:\n");
    lsGen_t* gen = lsStart(g_get_vertices(stg));
    lsGeneric state;
    while (lsNext(gen, &state, nullptr) == LS_OK)
        fprintf(file, "%s\n", state_line((vertex_t*)state).c_str());
    lsFinish(gen);
}
