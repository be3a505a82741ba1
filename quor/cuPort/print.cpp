// Printing: a function's nodes, its cubes, and the manager's statistics.
#include <string>

#include "cuPort/cuPort_internal.h"

// Writes to a stream what the engine reports, either by handing over to its own printers or by
// walking a function's cubes one line at a time.
void bdd_print(bdd_t* f) { dd_print(f->mgr, bdd_edge(f), stdout); }

void bdd_print_minterm(bdd_t* f) {
    bdd_manager_t* mgr = f->mgr;
    int n = dd_var_count(mgr);
    std::string line(n, '-');
    dd_cube_gen_t* gen = dd_cube_gen_start(mgr, bdd_edge(f));
    for (; dd_cube_gen_has_cube(gen); dd_cube_gen_next(gen)) {
        const int* cube = dd_cube_gen_cube(gen);
        // Entry i belongs to variable index i, and 2 marks a variable absent from the cube: {1, 2,
        // 0} prints as "1-0 1".
        for (int i = 0; i < n; i++)
            line[i] = cube[i] == 2 ? '-' : (char)('0' + cube[i]);
        printf("%s 1\n", line.c_str());
    }
    dd_cube_gen_free(gen);
}

void bdd_print_stats(bdd_manager_t* mgr, FILE* file) {
    dd_print_info(mgr, file);
    fprintf(file, "\nMore detailed information about the semantics ");
    fprintf(file, "and values of these parameters\n");
    fprintf(file, "can be found in the documentation about the CU ");
    fprintf(file, "Decision Diagram Package.\n");
}
