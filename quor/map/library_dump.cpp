// The text dumps of a library: its classes with their gates and functions,
// then its patterns.
#include "map/map_internal.h"
#include "network/network.h"

// Prints a library as text: lib_dump walks the classes, handing each to lib_dump_class, and then
// the patterns, passing detail on to the pattern printer. Within a class, each gate gets a line
// with its area and dual class, followed by its output functions.
void lib_dump_class(FILE* file, lib_class_t* class_p) {
    fprintf(file, "class: %s\n", lib_class_name(class_p));
    for (lsHandle_t* item = class_p->gates->first; item; item = item->next) {
        lib_gate_t* gate = (lib_gate_t*)item->data;
        const char* dual = lib_class_name(class_p->dual);
        fprintf(file, "    gate: %-10s  area: %5.2f  dual_class: %s\n", gate->name, gate->area,
                dual ? dual : "<none>");

        /* the complement of every output's function */
        lsGen_t* gen;
        node_t* output;
        // Loaded gates of one class share the class's network, so the same functions repeat under
        // each of them.
        foreach_primary_output(gate->network, gen, output) {
            node_t* driver = node_get_fanin(output, 0);
            fprintf(file, "      ");
            // When an input drives the output directly there is no function node between them, so
            // the output node is printed instead.
            node_print_negative(file, driver->type == NODE_PI ? output : driver);
        }
    }
    fprintf(file, "\n");
}

void lib_dump(FILE* file, library_t* library, int detail) {
    for (lsHandle_t* item = library->classes->first; item; item = item->next)
        lib_dump_class(file, (lib_class_t*)item->data);
    fprintf(file, "\n");
    for (lsHandle_t* item = library->patterns->first; item; item = item->next)
        map_prim_dump(file, (prim_t*)item->data, detail);
}
