// Printing an ITE DAG: every vertex numbered and printed once, complemented
// literals marked by whether their variable also occurs positively.
#include <cstdio>
#include <vector>

#include "pld/ite_internal.h"

namespace {

// The positive literals numbered in the current print.
struct ite_inode_t {
    node_t* node;
    int number;
};
std::vector<ite_inode_t> ite_inode;

bool recorded_positive(node_t* fanin) {
    for (const ite_inode_t& entry : ite_inode)
        if (entry.node == fanin)
            return true;
    return false;
}

int is_leaf(ite_vertex_t* v) { return v->value != ITE_VERTEX; }

// Gives a vertex not numbered yet the next number and records it when it is
// a positive literal; false for a vertex numbered before.
bool number_once(ite_vertex_t* v, int* counter, int* count) {
    if (v->mark)
        return false;
    v->mark = (*counter)++;
    if (v->value == ITE_LITERAL && v->phase == 1) {
        ite_inode.push_back({v->fanin, v->mark});
        (*count)++;
    }
    return true;
}

// Numbers one vertex and, for an ITE vertex, its sub-DAGs.
void number_vertex(ite_vertex_t* v, int* counter, int* count) {
    if (number_once(v, counter, count) && !is_leaf(v))
        ite_assgn_num(v, counter, count);
}

} // namespace

void ite_assgn_num(ite_vertex_t* v, int* counter, int* count) {
    while (!is_leaf(v)) {
        number_vertex(v->if_child, counter, count);
        number_vertex(v->then_child, counter, count);
        v = v->else_child;
        if (!number_once(v, counter, count))
            return;
    }
}

void ite_print(ite_vertex_t* v, int* count) {
    (void)count;
    while (v && !v->printed) {
        v->printed = 1;
        switch (v->value) {
        case ITE_ZERO:
        case ITE_ONE:
            printf("[%d]=%d\n", v->mark, v->value);
            return;
        case ITE_LITERAL:
            if (v->phase == 1)
                printf("[%d]=%s\n", v->mark, node_long_name(v->fanin));
            else if (recorded_positive(v->fanin))
                printf("[%d]=%s'\n", v->mark, node_long_name(v->fanin));
            else
                printf("[%d]'=%s'\n", v->mark, node_long_name(v->fanin));
            return;
        default:
            printf("[%d]=[%d, %d, %d], cost = %d, pattern_num = %d\n", v->mark, v->if_child->mark,
                   v->then_child->mark, v->else_child->mark, v->cost, v->pattern_num);
            ite_print(v->if_child, count);
            ite_print(v->then_child, count);
            v = v->else_child;
        }
    }
}

void ite_clear_dag(ite_vertex_t* v) {
    while (v && v->mark) {
        v->mark = 0;
        v->printed = 0;
        if (is_leaf(v))
            return;
        ite_clear_dag(v->if_child);
        ite_clear_dag(v->then_child);
        v = v->else_child;
    }
}

void ite_print_dag(ite_vertex_t* root) {
    /* number the DAG, the root first */
    ite_inode.clear();
    int counter = 1, count = 0;
    root->mark = counter++;
    if (root->value == ITE_LITERAL && root->phase == 1) {
        ite_inode.push_back({root->fanin, root->mark});
        count++;
    }
    ite_assgn_num(root, &counter, &count);

    /* print every vertex once, then clear the numbers */
    ite_print(root, &count);
    ite_clear_dag(root);
    ite_inode.clear();
}

void ite_print_out(ite_vertex_t* root) { ite_print_dag(root); }
