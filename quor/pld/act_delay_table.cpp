// The block delay table of delay-mode mapping: read from the delay file,
// printed, and looked up by fanout count with straight-line extrapolation.
#include <cstdio>

#include "pld/act_internal.h"
#include "util/util.h"

// The pair loop fills the table by fanout count, so the pairs may come in any order and a repeated
// count keeps its last delay. The caller owns the returned array.
array_t* act_read_delay(const char* file_name) {
    FILE* file = fopen(file_name, "r");
    if (!file)
        return nullptr;

    /* the table size, then entry 0 */
    int size = 0;
    if (fscanf(file, "%d", &size) != 1 || size < 1)
        fail("pld/act_read", 42, "Error(act_read_delay): first word in the file should be > 0");
    array_t* delays = array_make(double, size + 1);
    // Entry 0 keeps the table from being empty, which act_delay_for_fanout relies on when it reads
    // the last entry.
    array_store(double, delays, 0, 0.0);

    /* fanout count and delay pairs to the end of the file */
    int fanouts;
    double delay;
    while (fscanf(file, "%d", &fanouts) == 1) {
        if (fanouts < 1)
            fail("pld/act_read", 46, "Error(act_read_delay): number of fanouts should be > 0");
        // A count with no readable delay after it ends the reading; the pairs stored so far are
        // kept.
        if (fscanf(file, "%lf", &delay) != 1)
            break;
        if (delay < 0)
            fail("pld/act_read", 48, "Error(act_read_delay): delay should not be negative");
        array_store(double, delays, fanouts, delay);
    }
    fclose(file);
    if (ACT_DEBUG)
        print_delay_values(delays);
    return delays;
}

void print_delay_values(array_t* delays) {
    printf("printing actel delay info for number of fanouts...\n");
    for (int i = 1; i < array_length(delays); i++)
        printf(" delay[%d] = %f\n", i, array_item(double, delays, i));
    printf("\n");
}

// Counts inside the table are read directly and a negative count reads entry 0; larger counts
// follow the line through the last two entries.
double act_delay_for_fanout(array_t* delays, int n) {
    int size = array_length(delays);
    if (n < size)
        return array_item(double, delays, n < 0 ? 0 : n);
    // A single entry gives no slope, so it serves for every larger count.
    if (size < 2)
        return array_item(double, delays, size - 1);
    double last = array_item(double, delays, size - 1);
    double before = array_item(double, delays, size - 2);
    // With entries 0, 1.0, 3.0 and 3.5, size is 4; n = 5 gives 3.5 + 0.5 * (5 - 3) = 4.5.
    return last + (last - before) * (n - (size - 1));
}

double act_get_bddfanout_delay(act_vertex_t* vertex, array_t* delays) {
    // multiple_fo leaves out the first parent, so a vertex with multiple_fo 2 is looked up as 3
    // fanouts.
    return act_delay_for_fanout(delays, vertex->multiple_fo + 1);
}

double act_get_node_delay_correction(node_t* node, array_t* delays, int from, int to) {
    (void)node;
    if (to == 0 || from == 0 || from == to)
        return 0.0;
    // The result is positive when the block gets slower: delays of 3.0 for 2 fanouts and 3.5 for 3
    // give 0.5 going from 2 to 3.
    return act_delay_for_fanout(delays, to) - act_delay_for_fanout(delays, from);
}
