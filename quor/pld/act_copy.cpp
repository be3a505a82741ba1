// Copies and complements of multiplexer DAGs that keep their sharing, and
// the size of a reduced ACT.
#include "pld/act_internal.h"
#include "util/util.h"

st_table_t* misc_table = nullptr;

namespace {

// The copy of a vertex (made once per source vertex), with the terminal
// values exchanged when `complement` is set.
act_vertex_t* copy_vertex(act_vertex_t* vertex, int complement) {
    char* found;
    if (st_lookup(misc_table, (char*)vertex, &found))
        return (act_vertex_t*)found;
    act_vertex_t* copy = ALLOC(act_vertex_t, 1);
    *copy = act_vertex_t{};
    copy->id = vertex->id;
    copy->value = vertex->value;
    if (complement && act_is_terminal(vertex))
        copy->value = vertex->value == ACT_ZERO ? ACT_ONE : ACT_ZERO;
    copy->index = vertex->index;
    copy->size = vertex->size;
    copy->mark = vertex->mark;
    if (vertex->value == ACT_DECISION) {
        copy->low = copy_vertex(vertex->low, complement);
        copy->high = copy_vertex(vertex->high, complement);
    }
    st_insert(misc_table, (char*)vertex, (char*)copy);
    return copy;
}

// The whole DAG under a fresh copy table.
act_vertex_t* copy_root(act_vertex_t* root, int complement) {
    misc_table = st_init_table(st_ptrcmp, st_ptrhash);
    act_vertex_t* copy = copy_vertex(root, complement);
    st_free_table(misc_table);
    misc_table = nullptr;
    return copy;
}

} // namespace

act_vertex_t* p_rootCopy(act_vertex_t* root) { return copy_root(root, 0); }

act_vertex_t* p_dagCopy(act_vertex_t* vertex) { return copy_vertex(vertex, 0); }

act_vertex_t* p_rootComplement(act_vertex_t* root) { return copy_root(root, 1); }

act_vertex_t* p_dagComplement(act_vertex_t* vertex) { return copy_vertex(vertex, 1); }

int p_act_size(act_vertex_t* root) { return root->id ? root->id + 1 : root->value; }
