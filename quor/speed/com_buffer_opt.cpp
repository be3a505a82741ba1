// The buffer_opt command: buffering and repowering of the fanouts of a
// network or of chosen nodes, or the listing of overloaded gates, with the
// terminal defaults it applies undone at the end.
#include "command/command.h"
#include "error/error.h"
#include "network/network.h"
#include "quor.h"
#include "speed/speed_internal.h"
#include "util/util.h"

namespace {

// Every terminal in the table loses the given parameters again.
void unset_parameters(st_table_t* table, std::initializer_list<delay_param_t> codes) {
    st_generator_t* gen = st_init_gen(table);
    char* key;
    char* record;
    while (st_gen(gen, &key, &record))
        for (delay_param_t code : codes)
            delay_set_parameter((node_t*)key, code, DELAY_NOT_SET);
    st_free_gen(gen);
}

// Undoes the output loads and input drives that the command gave, and
// releases the tables and the buffer list.
void undo_defaults(buf_options_t* options, st_table_t* po_table, st_table_t* pi_table) {
    unset_parameters(po_table, {DELAY_OUTPUT_LOAD});
    unset_parameters(pi_table, {DELAY_DRIVE_RISE, DELAY_DRIVE_FALL});
    st_free_table(po_table);
    st_free_table(pi_table);
    buf_free_buffers(options);
}

} // namespace

void buffer_print_usage() {
    fprintf(quorout, "Usage: buffer_opt [-l #] [-cdTDL] [-f #] [-v #] [node_list]\n");
    fprintf(quorout, "\t-l \t#\t: Fanout limit (default = 2)\n");
    fprintf(quorout, "\t-c \t\t: Buffer only one node in the pass\n");
    fprintf(quorout, "\t-d \t\t: Docompose complex gates as part of buffering\n");
    fprintf(quorout, "\t-T \t\t: Print the delay as algorithm proceeds\n");
    fprintf(quorout, "\t-L \t\t: Only satisfy the max_load constraints\n");
    fprintf(quorout, "\t-D \t\t: Debugging option\n");
    fprintf(quorout, "\t-f \t#\t: Fanout transformations to use (default = 7)\n");
    fprintf(quorout, "\t-v \t#\t: Verbosity level (1-100)\n");
}

int com_buffer_opt(network_t** network, int argc, char** argv) {
    /* options; the defaults given to the terminals are reported */
    util_getopt_reset();
    error_init();
    buf_options_t options{};
    if (buffer_fill_options(&options, argc, argv)) {
        fprintf(quorout, "%s", error_string());
        buffer_print_usage();
        return 1;
    }
    options.warn_defaults = 1;

    /* the nodes named after the options, all of them when none is */
    int node_list = argc - util_optind > 0;
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    if (array_length(nodes) == 0) {
        array_free(nodes);
        return 0;
    }

    /* the buffers, the terminal defaults and the timing */
    buf_set_buffers(*network, 0, &options);
    st_table_t *po_table, *pi_table;
    buf_set_pipo_defaults(*network, &options, &po_table, &pi_table);
    if (!delay_trace(*network, options.model)) {
        /* the user's terminals are left as they were */
        speed_trace_failed();
        undo_defaults(&options, po_table, pi_table);
        array_free(nodes);
        return 1;
    }

    /* the buffering, or the listing of overloaded gates */
    if (node_list)
        speed_buffer_array_of_nodes(*network, &options, nodes);
    else if (options.max_load_only)
        sp_satisfy_max_load(*network, &options);
    else
        speed_buffer_network(*network, &options);

    undo_defaults(&options, po_table, pi_table);
    array_free(nodes);
    return 0;
}
