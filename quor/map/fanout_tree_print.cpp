// The debug listing of a fanout tree: each root with its source, then every
// buffer and sink indented by its depth.
#include "map/fanout_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Four spaces go out per level, so level 2 starts its line at column 8 and level 0 is not
// indented.
void print_indent(int level) {
    for (int i = 0; i < 4 * level; i++)
        fputc(' ', quorout);
}

// Prints a node before its children, so each buffer's subtree follows it directly, one level
// deeper. A sink ends the recursion.
void print_fanout_tree_rec(fanout_node_t* node, int level) {
    print_indent(level);
    if (node->type == FANOUT_BUFFER) {
        // The stored time is taken back through the gate's intrinsic delay, so the r pair printed
        // for a buffer applies at its input, before the driver's load-dependent delay.
        delay_time_t at_input = fanout_delay_backward_intrinsic(node->required, node->gate);
        fprintf(quorout, "buffer(%s,p(%d),", lib_gate_name(fanout_delay_get_gate(node->gate)), node->polarity);
        fprintf(quorout, "l(%2.3f),", fanout_delay_get_buffer_load(node->gate));
        fprintf(quorout, "r(%2.3f,%2.3f))\n", at_input.rise, at_input.fall);
        for (int k = 0; k < node->n_children; k++)
            print_fanout_tree_rec(node->children[k], level + 1);
        return;
    }
    if (node->type != FANOUT_SINK)
        fail("map/fanout_tree_print", __LINE__, "unexpected node type");
    // A sink without a node is shown by its pin number instead: pin 3 prints as sink(-3-,.
    if (node->sink->sink)
        fprintf(quorout, "sink(%s,p(%d),", node_name(node->sink->sink), node->polarity);
    else
        fprintf(quorout, "sink(-%d-,p(%d),", node->sink->pin, node->polarity);
    fprintf(quorout, "l(%2.3f),", node->sink->load);
    fprintf(quorout, "r(%2.3f,%2.3f))\n", node->required.rise, node->required.fall);
}

} // namespace

void print_fanout_tree(array_t* tree, int) {
    array_t* roots = fanout_tree_get_root_node(tree);
    for (int i = 0; i < array_length(roots); i++) {
        fanout_node_t* root = array_item(fanout_node_t*, roots, i);
        fprintf(quorout, "source(%s,p(%d),", node_name(fanout_delay_get_source_node(root->gate)),
                fanout_delay_get_source_polarity(root->gate));
        fprintf(quorout, "s(%2.3f,%2.3f))\n", root->required.rise, root->required.fall);
        // The root's own line has no indent, so its children start at level 1.
        for (int k = 0; k < root->n_children; k++)
            print_fanout_tree_rec(root->children[k], 1);
    }
    // Releases only the array of root pointers; the nodes themselves are not freed here.
    array_free(roots);
}
