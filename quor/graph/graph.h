// Public interface of the graph package: directed multigraphs with one user
// word per graph, vertex and edge, the slotted form with numbered words,
// depth-first order with cycle detection, and the package's start-up.
#pragma once

#include "array/array.h"
#include "list/list.h"

// One word of user data (an int or a pointer), never interpreted here.
typedef void* gGeneric;

struct graph_t;
struct vertex_t;
struct edge_t;

struct graph_t {
    gGeneric user_data;
    lsList_t* vertices; // vertex_t*, in creation order
    lsList_t* edges;    // edge_t*, in creation order
};

struct vertex_t {
    gGeneric user_data;
    graph_t* graph;      // the owning graph
    lsList_t* in_edges;  // edges ending here, in the order they were added
    lsList_t* out_edges; // edges leaving here, in the order they were added
    int id;              // from g_unique_id
    int block_words;     // size of the record's block with its inline slots (package use)
    lsHandle_t* handle;  // this vertex's item in the graph's vertex list
};

struct edge_t {
    gGeneric user_data;
    vertex_t* source;
    vertex_t* dest;
    int id;             // from g_unique_id
    int block_words;    // size of the record's block with its inline slots (package use)
    lsHandle_t* handle; // this edge's item in the graph's edge list
};

// Release and copy of one user word.
typedef void (*g_free_fn)(gGeneric data);
typedef gGeneric (*g_copy_fn)(gGeneric data);
// Order of two vertices for g_graph_sort, given the addresses of two array
// elements holding vertex pointers.
typedef int (*g_compare_fn)(const void* first, const void* second);

// Next id of a new vertex or edge, shared by all graphs; reset by init_graph.
extern int g_unique_id;

/* Graphs. A null graph, vertex or edge is fatal except where noted. */
graph_t* g_alloc();
// Null graph: nothing.
void g_free(graph_t* graph, g_free_fn free_graph, g_free_fn free_vertex, g_free_fn free_edge);
// A copy with vertices, edges and adjacency lists in the same orders; null
// copy functions share the words. A null graph gives a new empty graph.
graph_t* g_dup(graph_t* graph, g_copy_fn copy_graph, g_copy_fn copy_vertex, g_copy_fn copy_edge);
// Consistency of edge ends, back references and membership (fatal on a
// fault); warns on standard error about every vertex without edges. A null
// graph is accepted.
void g_check(graph_t* graph);
// A new array of every vertex, sorted with the compare function.
array_t* g_graph_sort(graph_t* graph, g_compare_fn compare);

vertex_t* g_add_vertex(graph_t* graph);
void g_delete_vertex(vertex_t* vertex, g_free_fn free_vertex, g_free_fn free_edge);
edge_t* g_add_edge(vertex_t* source, vertex_t* dest);
void g_delete_edge(edge_t* edge, g_free_fn free_edge);

// The lists below belong to the graph: walk them, never change them.
lsList_t* g_get_vertices(graph_t* graph);
lsList_t* g_get_edges(graph_t* graph);
lsList_t* g_get_in_edges(vertex_t* vertex);
lsList_t* g_get_out_edges(vertex_t* vertex);
graph_t* g_vertex_graph(vertex_t* vertex);
// The graph of the edge's destination.
graph_t* g_edge_graph(edge_t* edge);
vertex_t* g_e_source(edge_t* edge);
vertex_t* g_e_dest(edge_t* edge);

/* Slotted graphs: the graph, every vertex and every edge carry a fixed
   number of numbered words, zero until set. Slot indices are not checked.
   Free and copy functions receive whole slot arrays. */
typedef void (*g_slot_free_fn)(gGeneric* slots);
typedef gGeneric* (*g_slot_copy_fn)(gGeneric* slots);

graph_t* g_alloc_static(int graph_slots, int vertex_slots, int edge_slots);
// Null graph: nothing.
void g_free_static(graph_t* graph, g_slot_free_fn free_graph, g_slot_free_fn free_vertex,
                   g_slot_free_fn free_edge);
// A copy in the same orders; null copy functions copy the words. A null
// graph gives a new empty graph.
graph_t* g_dup_static(graph_t* graph, g_slot_copy_fn copy_graph, g_slot_copy_fn copy_vertex,
                      g_slot_copy_fn copy_edge);

// A copy as g_dup_static without vertex and edge copy functions (the words
// copied as they are) that hands every new vertex, then every new edge, in
// list order, with its original and the context to the function given for
// it (null: none) once its words are copied: a copy that makes words its
// own in the same pass.
typedef void (*g_vertex_copied_fn)(vertex_t* original, vertex_t* copy, void* context);
typedef void (*g_edge_copied_fn)(edge_t* original, edge_t* copy, void* context);
graph_t* g_dup_static_each(graph_t* graph, g_slot_copy_fn copy_graph,
                           g_vertex_copied_fn vertex_copied, g_edge_copied_fn edge_copied,
                           void* context);

void g_set_g_slot_static(graph_t* graph, int index, gGeneric word);
gGeneric g_get_g_slot_static(graph_t* graph, int index);
// Copies the graph slots of the first graph into the second: with a copy
// function the second's array is replaced by copy(first's array), without
// one the words are written into the second's array.
void g_copy_g_slots_static(graph_t* from, graph_t* to, g_slot_copy_fn copy);

vertex_t* g_add_vertex_static(graph_t* graph);
void g_delete_vertex_static(vertex_t* vertex, g_slot_free_fn free_vertex, g_slot_free_fn free_edge);
void g_set_v_slot_static(vertex_t* vertex, int index, gGeneric word);
gGeneric g_get_v_slot_static(vertex_t* vertex, int index);
void g_copy_v_slots_static(vertex_t* from, vertex_t* to, g_slot_copy_fn copy);

edge_t* g_add_edge_static(vertex_t* source, vertex_t* dest);
void g_delete_edge_static(edge_t* edge, g_slot_free_fn free_edge);
void g_set_e_slot_static(edge_t* edge, int index, gGeneric word);
gGeneric g_get_e_slot_static(edge_t* edge, int index);
void g_copy_e_slots_static(edge_t* from, edge_t* to, g_slot_copy_fn copy);

/* Depth-first order: every vertex once, each after the sources of all its
   in-edges. g_dfs fails fatally on a cycle (a self-loop counts). */
array_t* g_dfs(graph_t* graph);
// 1 when the graph has no cycle, 0 otherwise.
int g_is_acyclic(graph_t* graph);

void init_graph();
void end_graph();
