// The mapping data of one node as a line of text: load, arrival, and the
// gate with the nodes bound to its inputs or the terminal it is.
#include "map/map.h"
#include "quor.h"

void map_report_node_data(node_t* node) {
    /* only nodes with data: terminals and gate nodes */
    map_t* record = map_record_of(node);
    bool terminal = node->type == NODE_PI || node->type == NODE_PO;
    if (!record || (!terminal && !record->gate))
        return;

    fprintf(quorout, "node %s ", node_name(node));
    fprintf(quorout, "l(%2.3f) a(%2.3f,%2.3f) ", record->load, record->arrival.rise,
            record->arrival.fall);
    switch (node->type) {
    case NODE_PO:
        if (node->nin > 0)
            fprintf(quorout, "PO -> %s\n", node_name(map_po_get_fanin(node)));
        else
            fprintf(quorout, "PO\n");
        break;
    case NODE_PI:
        fprintf(quorout, "PI\n");
        break;
    default:
        fprintf(quorout, "%s -> ", record->gate->name);
        for (int i = 0; i < record->ninputs; i++)
            fprintf(quorout, "%s ", node_name(record->fanin_binding[i]));
        fprintf(quorout, "\n");
        break;
    }
}
