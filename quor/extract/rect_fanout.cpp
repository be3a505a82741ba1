// The nodes a rectangle of an extraction matrix covers: the owners of the
// value cells of its elements, and the cubes of each that it covers.
#include "extract/extract_internal.h"
#include "st/st.h"

namespace {

// The covered nodes as keys of a table, each with the row of its covered
// cube numbers as record when `cubes` is set.
st_table_t* covered_nodes(sm_matrix_t* M, rect_t* rect, bool cubes) {
    st_table_t* table = st_init_table(st_numcmp, st_numhash);
    for_each_rect_element(M, rect, [&](sm_element_t* e) {
        value_cell_t* cell = element_value_cell(e);
        char** slot;
        if (!st_find_or_add(table, (char*)(long)cell->node_index, &slot) && cubes)
            *slot = (char*)sm_row_alloc();
        if (cubes)
            sm_row_insert((sm_row_t*)*slot, cell->cube_number);
    });
    return table;
}

// The table's nodes in its walk order, and their records in *rows.
array_t* walk_nodes(st_table_t* table, array_t** rows) {
    array_t* nodes = array_make(int, table->num_entries);
    if (rows)
        *rows = array_make(sm_row_t*, table->num_entries);
    st_generator_t* gen = st_init_gen(table);
    char *key, *record;
    while (st_gen(gen, &key, &record)) {
        array_store_last(int, nodes, (int)(long)key);
        if (rows)
            array_store_last(sm_row_t*, *rows, (sm_row_t*)record);
    }
    st_free_gen(gen);
    st_free_table(table);
    return nodes;
}

} // namespace

array_t* find_rectangle_fanout(sm_matrix_t* M, rect_t* rect) {
    return walk_nodes(covered_nodes(M, rect, false), nullptr);
}

array_t* find_rectangle_fanout_cubes(sm_matrix_t* M, rect_t* rect, array_t** rows) {
    return walk_nodes(covered_nodes(M, rect, true), rows);
}
