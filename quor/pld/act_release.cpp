// Release of multiplexer DAGs: ordered ACTs vertex list by vertex list,
// DAGs of any shape through a table of their vertices.
#include "pld/act_internal.h"
#include "util/util.h"

array_t* index_list_array = nullptr;

namespace {

// Appends a vertex to the list of its index.
void list_by_index(act_vertex_t* vertex) {
    array_store_last(act_vertex_t*, array_item(array_t*, index_list_array, vertex->index),
                     vertex);
}

} // namespace

void p_dagDestroy(act_vertex_t* root) {
    if (!root)
        return;

    /* one list per index, filled by one walk */
    int n = root->size;
    index_list_array = array_make(array_t*, n + 1);
    for (int i = 0; i <= n; i++)
        array_store_last(array_t*, index_list_array, array_make(act_vertex_t*, 0));
    traverse(root, list_by_index);

    /* free the vertices from the terminals' index down */
    for (int i = n; i >= 0; i--) {
        array_t* list = array_item(array_t*, index_list_array, i);
        for (int j = 0; j < array_length(list); j++) {
            act_vertex_t* vertex = array_item(act_vertex_t*, list, j);
            FREE(vertex);
        }
        array_free(list);
    }
    array_free(index_list_array);
    index_list_array = nullptr;
}

void delete_act(act_vertex_t* vertex, st_table_t* table) {
    char* found;
    if (st_lookup(table, (char*)vertex, &found))
        return;
    if (vertex->value == ACT_DECISION) {
        delete_act(vertex->low, table);
        delete_act(vertex->high, table);
    }
    st_insert(table, (char*)vertex, nullptr);
}

int free_table_entry_improper(char* key, char* value, char* arg) {
    (void)value;
    (void)arg;
    MMfree(key);
    return 2;
}

void my_free_act(act_vertex_t* root) {
    if (!root)
        return;
    st_table_t* table = st_init_table(st_ptrcmp, st_ptrhash);
    delete_act(root, table);
    st_foreach(table, free_table_entry_improper, nullptr);
    st_free_table(table);
}
