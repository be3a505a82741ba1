// The two reports of every verification engine: processor time since the
// last report, and one failing minterm.
#include <vector>

#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "util/util.h"

void report_elapsed_time(verif_options_t* options, const char* message) {
    int now = util_cpu_time();
    int elapsed = now - options->last_time;
    options->total_time += elapsed;
    options->last_time = now;
    fprintf(quorout, "*** [elapsed(%2.1f),total(%2.1f)] ***\n", elapsed * 0.001,
            options->total_time * 0.001);
    if (message)
        fprintf(quorout, "%s...\n", message);
}

void report_inconsistency(bdd_t* states, bdd_t* output, st_table_t* var_table) {
    /* step 1: the first cube of the states where the output fails */
    bdd_t* failing = bdd_and(states, output, 1, 0);
    array_t* cube = nullptr;
    bdd_gen_t* gen = failing ? bdd_first_cube(failing, &cube) : nullptr;
    bool found = gen && bdd_gen_read_status(gen) == 1;
    fprintf(quorout, "\nWARNING: verification failed\nfailing minterm ->\n");

    /* step 2: the inputs by variable index */
    int n_vars = found ? array_length(cube) : 0;
    std::vector<node_t*> input_of(n_vars, nullptr);
    st_generator_t* table_gen = st_init_gen(var_table);
    char* key;
    int index;
    while (st_gen_int(table_gen, &key, &index))
        if (index >= 0 && index < n_vars)
            input_of[index] = (node_t*)key;
    st_free_gen(table_gen);
    for (node_t* input : input_of)
        if (input)
            fprintf(quorout, "%s ", node_long_name(input));
    fprintf(quorout, "\n");

    /* step 3: the values, one character per index */
    for (int i = 0; i < n_vars; i++)
        fputc("01-"[array_item(int, cube, i)], quorout);
    fprintf(quorout, "\n");

    if (gen)
        bdd_gen_free(gen);
    if (failing)
        bdd_free(failing);
}
