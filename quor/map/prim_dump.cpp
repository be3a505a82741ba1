// Debug text of a pattern graph: the gates it stands for and its type, and
// in detail its inputs, output, nodes and walk. References are shown as the
// low 32 bits of the address, in eight hex digits.
#include <cstdint>

#include "map/map_internal.h"
#include "util/util.h"

namespace {

unsigned int reference(const void* pointer) {
    return (unsigned int)((uintptr_t)pointer & 0xffffffffu);
}

const char* type_text(int type) {
    switch (type) {
    case PRIM_PI:
        return "PI";
    case PRIM_PO:
        return "PO";
    default:
        return "INT";
    }
}

// The node line and the latch line of a pattern node.
void dump_node(FILE* file, const prim_node_t* node) {
    fprintf(file, "\tname=%-10s iso=%d nfanin=%2d nfanout=%2d type=%-3s binding=%08x\n",
            node->name ? node->name : "none", (int)node->isomorphic, (int)node->nfanin,
            (int)node->nfanout, type_text(node->type), reference(node->binding));
    fprintf(file, "\tlatch_output=%d\n", (int)node->latch_output);
}

} // namespace

void map_prim_dump(FILE* file, prim_t* prim, int detail) {
    /* the gates and the type */
    fprintf(file, "matches:");
    for (lsHandle_t* item = prim->gates->first; item; item = item->next)
        fprintf(file, " %s", ((lib_gate_t*)item->data)->name);
    fprintf(file, "%s", lib_gate_type_dump_text(prim->type));
    if (!detail)
        return;

    /* terminals */
    fprintf(file, "ninputs=%d", prim->ninputs);
    for (int i = 0; i < prim->ninputs; i++)
        dump_node(file, prim->inputs[i]);
    fprintf(file, "noutputs=%d\n", prim->noutputs);
    dump_node(file, prim->outputs[0]);

    /* nodes */
    fprintf(file, "nodes ...\n");
    for (prim_node_t* node = prim->nodes; node; node = node->next)
        dump_node(file, node);

    /* the walk */
    fprintf(file, "edges ...\n");
    for (prim_edge_t* edge = prim->edges; edge; edge = edge->next) {
        fprintf(file, "    this_node=%08x connected=%08x dir=%s\n", reference(edge->this_node),
                reference(edge->connected), edge->dir == PRIM_OUT ? "OUT" : "IN");
        if (edge->this_node)
            dump_node(file, edge->this_node);
        if (edge->connected)
            dump_node(file, edge->connected);
    }
}
