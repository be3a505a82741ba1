// Internal records and steps of depth-constrained clustering: the level
// labels of the internal nodes, the clusters they form, and the search for
// a cluster size.
#pragma once

#include "map/map.h"
#include "network/network.h"

// The options of the running clustering; the labelling reads the mode.
extern cluster_options_t global_settings;

// One internal node's label during one labelling.
struct label_record_t {
    int label;
    int new_label; // used by relabelling
    int weight;    // always 1
    int root_flag; // 1 when the node roots a cluster
    array_t* clusters;
};

// A node with the nodes of its label collapsed into it.
struct cluster_t {
    int number;
    st_table_t* nodes; // member -> 1 for the root, 0 for the others
    node_t* root;
    int label; // the root's label
};

// A (dfs position, node) pair of sorted_node_cmp.
struct sorted_node_t {
    int position;
    node_t* node;
};

// The record of a labelled node, null for other nodes.
inline label_record_t* label_record_of(st_table_t* labels, node_t* node) {
    char* record;
    return st_lookup(labels, (char*)node, &record) ? (label_record_t*)record : nullptr;
}

/* labelling */
// Labels the internal nodes of a network_dfs order into `labels` (node ->
// label_record_t); the largest label, -1 without internal nodes.
int label_nodes(st_table_t* labels, array_t* dfs, int bound);
// Moves every label as late as the labels of its fanouts allow.
void relabel_nodes(st_table_t* labels, array_t* dfs, int max_label, int verbose);
// The members (label at least `label`) and inputs of the cluster that
// `node` would root at `label`.
void compute_tfi_for_given_label_rec(st_table_t* labels, node_t* node, int label,
                                     st_table_t* members, st_table_t* inputs);
// Releases the label records with their cluster lists, and the table.
void free_label_records(st_table_t* labels);

/* size search: each probe a labelling that is discarded */
int best_labelling(array_t* dfs, int size);
// The smallest size in 1 .. upper whose labelling reaches `target`.
int lazy_binary_search(int upper, int target, array_t* dfs);

/* clusters */
// Appends the clusters of a labelling to `clusters`.
void form_clusters(st_table_t* labels, array_t* dfs, array_t* clusters);
void put_tfi_in_cluster_rec(st_table_t* labels, cluster_t* cluster, node_t* node, int label);
// The sum of the cluster sizes over the number of internal nodes; 0
// without clusters.
double duplication_ratio(array_t* clusters, int internal_nodes);
// Releases the clusters and empties the array.
void free_clusters(array_t* clusters);
// Descending dfs positions.
int sorted_node_cmp(const void* first, const void* second);
// The duplication ratio of a labelling for a size, relabelled when asked;
// the largest label in *largest.
double labelling_ratio(array_t* dfs, int size, int relabel, int verbose, int* largest);
// The size a mode clusters with: searched in modes 0, 2 and 4, the options'
// size otherwise. The mode must be in global_settings.
int choose_cluster_size(array_t* dfs, cluster_options_t* options);
// Labels, forms and collapses the clusters for the options' bound.
network_t* cluster_under_size_constraint(network_t* network, cluster_options_t* options);
