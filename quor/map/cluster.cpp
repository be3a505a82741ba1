// Depth-constrained clustering: the clusters of a labelling, their
// collapse into their roots, and the six ways of choosing the bound.
#include <cstdint>

#include "map/cluster_internal.h"
#include "quor.h"
#include "util/util.h"

// Groups the internal nodes of a network by level label and merges each group into its root, in
// place. cluster_under_constraint stores the options in this global, settles a size if the mode
// searches for one, and hands over to cluster_under_size_constraint, which labels, forms clusters
// from the outputs back, collapses them and sweeps. The size search and the statistics run the
// same labelling on throwaway tables and leave the network as it was. The labelling takes its mode
// from this global, not from the options passed along, so it must be set before any labelling
// starts.
cluster_options_t global_settings = {CLUSTER_SIZE, 8, -1, 0, 0, 2.0};

namespace {

// A node roots a cluster when it feeds an output or a later label.
bool is_root(st_table_t* labels, node_t* node, int label) {
    lsGen_t* gen;
    node_t* fanout;
    foreach_fanout(node, gen, fanout) {
        // The output test comes first because outputs have no label record to read. A node of
        // label 1 read by nodes of labels 1 and 2 is a root because of the second reader, and
        // still joins the cluster of the first.
        if (fanout->type == NODE_PO || label_record_of(labels, fanout)->label > label) {
            // Leaving the loop early keeps the generator open, so it is finished by hand here.
            lsFinish(gen);
            return true;
        }
    }
    return false;
}

int count_internal(array_t* dfs) {
    int count = 0;
    for (int k = 0; k < array_length(dfs); k++)
        count += array_item(node_t*, dfs, k)->type == NODE_INTERNAL;
    return count;
}

void print_clusters(array_t* clusters) {
    for (int c = 0; c < array_length(clusters); c++) {
        cluster_t* cluster = array_item(cluster_t*, clusters, c);
        fprintf(quorout, "cluster#%d ", cluster->number);
        fprintf(quorout, "(number of nodes = %d) =>", cluster->nodes->num_entries);
        st_generator_t* gen = st_init_gen(cluster->nodes);
        char* member;
        char* mark;
        while (st_gen(gen, &member, &mark)) {
            if ((intptr_t)mark == 1)
                fprintf(quorout, " %s:root ", node_name((node_t*)member));
            else if ((intptr_t)mark == 0)
                fprintf(quorout, " %s ", node_name((node_t*)member));
            else
                fprintf(quorout, "\nunexpected clust_node type\n");
        }
        st_free_gen(gen);
        fprintf(quorout, "\n\n");
    }
}

// The members of a cluster, the latest in dfs order (the root) first.
array_t* sorted_members(cluster_t* cluster, st_table_t* positions) {
    array_t* members = array_make(sorted_node_t, cluster->nodes->num_entries);
    st_generator_t* gen = st_init_gen(cluster->nodes);
    char* member;
    while (st_gen(gen, &member, nullptr)) {
        char* position;
        // The result goes unchecked because the positions cover the same dfs order the clusters
        // were formed from, so each member has one.
        st_lookup(positions, member, &position);
        array_store_last(sorted_node_t, members,
                         (sorted_node_t{(int)(intptr_t)position, (node_t*)member}));
    }
    st_free_gen(gen);
    array_sort(members, sorted_node_cmp);
    return members;
}

// Every cluster of several nodes collapsed into its root, the nodes nearest
// the root first.
void collapse_clusters(array_t* dfs, array_t* clusters) {
    st_table_t* positions = st_init_table(st_ptrcmp, st_ptrhash);
    for (int k = 0; k < array_length(dfs); k++)
        st_insert(positions, (char*)array_item(node_t*, dfs, k), (char*)(intptr_t)k);

    for (int c = 0; c < array_length(clusters); c++) {
        cluster_t* cluster = array_item(cluster_t*, clusters, c);
        if (cluster->nodes->num_entries <= 1)
            continue;
        array_t* members = sorted_members(cluster, positions);
        node_t* root = cluster->root;
        for (int m = 0; m < array_length(members); m++) {
            node_t* member = array_item(sorted_node_t, members, m).node;
            if (member == root)
                continue;
            // Collapsing a member hands its fanins to the root, so a member must go in before the
            // members it reads. With root r reading a, and a reading b, the order a, b removes
            // both; with b first, b is not yet a fanin of r, and collapsing a would then bring it
            // in for good.
            node_collapse(root, member);
            if (node_get_fanin_index(root, member) != -1) {
                node_print(quorout, root);
                node_print(quorout, member);
                fail("map/cluster", __LINE__,
                     "incorrect collapsing: collapsed node still appears as fanin");
            }
        }
        array_free(members);
    }
    st_free_table(positions);
}

// Empties every record's list of clusters.
void clear_cluster_lists(st_table_t* labels) {
    st_generator_t* gen = st_init_gen(labels);
    char* key;
    char* data;
    while (st_gen(gen, &key, &data)) {
        label_record_t* record = (label_record_t*)data;
        // The lists still point to clusters that ratio_of_labelling has released. Fresh lists keep
        // those pointers from mixing with the clusters formed after relabelling.
        array_free(record->clusters);
        record->clusters = array_make(cluster_t*, 0);
    }
    st_free_gen(gen);
}

// The duplication ratio of the clusters of a labelling already made.
double ratio_of_labelling(st_table_t* labels, array_t* dfs, int internal_nodes) {
    array_t* clusters = array_make(cluster_t*, 0);
    form_clusters(labels, dfs, clusters);
    double ratio = duplication_ratio(clusters, internal_nodes);
    // The records in the table keep pointers to these clusters, so a caller must clear the lists
    // or free the records afterwards and not follow them.
    free_clusters(clusters);
    return ratio;
}

// Mode 3: levels and duplication, before and after relabelling, for every
// size up to the first that gives one level.
void print_statistics(array_t* dfs, int verbose) {
    int internal_nodes = count_internal(dfs);
    for (int size = 1; size <= internal_nodes; size++) {
        st_table_t* labels = st_init_table(st_ptrcmp, st_ptrhash);
        int largest = label_nodes(labels, dfs, size);
        double ratio = ratio_of_labelling(labels, dfs, internal_nodes);
        clear_cluster_lists(labels);
        relabel_nodes(labels, dfs, largest, verbose);
        double reduced_ratio = ratio_of_labelling(labels, dfs, internal_nodes);
        free_label_records(labels);

        fprintf(quorout, "cluster_size = %4d ", size);
        fprintf(quorout, "# levels = %4d ", largest + 1);
        fprintf(quorout, "dup_ratio = %2.2f ", ratio);
        fprintf(quorout, "red_dup_ratio = %2.2f\n", reduced_ratio);
        // Label 0 everywhere means a single level, which a larger size cannot improve on.
        if (largest <= 0)
            break;
    }
}

// Mode 4: the size of fewest levels (then least duplication) among the
// sizes from 2 on whose relabelled duplication stays below the limit.
int best_size_under_ratio(array_t* dfs, cluster_options_t* options) {
    int internal_nodes = count_internal(dfs);
    if (internal_nodes <= 1)
        return 2;
    int best = 0, best_label = 0;
    double best_ratio = 0.0;
    for (int size = 2; size <= internal_nodes; size++) {
        int largest;
        double ratio = labelling_ratio(dfs, size, 1, options->verbose, &largest);
        if (ratio >= options->dup_ratio || largest == 0)
            break;
        // A best of 0 means no size taken yet, as sizes start at 2. If sizes 3 and 4 both end at
        // label 2 with ratios 1.30 and 1.20, size 4 wins; with equal ratios the smaller size
        // stays.
        if (!best || largest < best_label || (largest == best_label && ratio < best_ratio)) {
            best = size;
            best_label = largest;
            best_ratio = ratio;
        }
    }
    return best ? best : 2;
}

} // namespace

void put_tfi_in_cluster_rec(st_table_t* labels, cluster_t* cluster, node_t* node, int label) {
    if (node->type == NODE_PI || st_lookup(cluster->nodes, (char*)node, nullptr))
        return;
    label_record_t* record = label_record_of(labels, node);
    // Labels never rise from a node to its fanins, so the walk can stop at the first lower one.
    // For a root of label 2 with fanins of labels 2 and 1, the first joins and the second remains
    // an input of the cluster.
    if (record->label < label)
        return;
    // Entered before its fanins are visited, so a node reached over several paths is recorded and
    // expanded once per cluster.
    st_insert(cluster->nodes, (char*)node, (char*)(intptr_t)(node == cluster->root ? 1 : 0));
    array_store_last(cluster_t*, record->clusters, cluster);
    int i;
    node_t* fanin;
    foreach_fanin(node, i, fanin) { put_tfi_in_cluster_rec(labels, cluster, fanin, label); }
}

void form_clusters(st_table_t* labels, array_t* dfs, array_t* clusters) {
    for (int k = array_length(dfs) - 1; k >= 0; k--) {
        node_t* node = array_item(node_t*, dfs, k);
        if (node->type != NODE_INTERNAL)
            continue;
        label_record_t* record = label_record_of(labels, node);
        if (!is_root(labels, node, record->label))
            continue;
        cluster_t* cluster = ALLOC(cluster_t, 1);
        *cluster = {array_length(clusters), st_init_table(st_numcmp, st_numhash), node,
                    record->label};
        array_store_last(cluster_t*, clusters, cluster);
        record->root_flag = 1;
        put_tfi_in_cluster_rec(labels, cluster, node, record->label);
    }
}

double duplication_ratio(array_t* clusters, int internal_nodes) {
    // This also covers a network without internal nodes, where the division below would be by
    // zero.
    if (array_length(clusters) == 0)
        return 0.0;
    int members = 0;
    for (int c = 0; c < array_length(clusters); c++)
        members += array_item(cluster_t*, clusters, c)->nodes->num_entries;
    // A node counts once for each cluster holding it: clusters of 4, 5 and 3 members over 10
    // internal nodes give 12 / 10 = 1.2.
    return (double)members / internal_nodes;
}

void free_clusters(array_t* clusters) {
    for (int c = 0; c < array_length(clusters); c++) {
        cluster_t* cluster = array_item(cluster_t*, clusters, c);
        st_free_table(cluster->nodes);
        FREE(cluster);
    }
    // The array goes too, so the caller's pointer is no longer usable after the call.
    array_free(clusters);
}

int sorted_node_cmp(const void* first, const void* second) {
    const sorted_node_t* one = (const sorted_node_t*)first;
    const sorted_node_t* two = (const sorted_node_t*)second;
    // Positions are array indices and not negative, so the subtraction cannot overflow. Positions
    // 3 and 7 give 7 - 3 = 4, which puts 7 first.
    return two->position - one->position;
}

network_t* cluster_under_size_constraint(network_t* network, cluster_options_t* options) {
    /* labels */
    array_t* dfs = network_dfs(network);
    st_table_t* labels = st_init_table(st_ptrcmp, st_ptrhash);
    if (options->verbose > 1)
        fprintf(quorout, "------ labelling nodes-------\n");
    int largest = label_nodes(labels, dfs, options->size);
    // Labels start at 0, hence the added one. The count also holds after relabelling, which moves
    // labels up but not beyond the largest.
    if (options->verbose > 0)
        fprintf(quorout, "*** # levels = %d\n", largest + 1);
    if (options->relabel)
        relabel_nodes(labels, dfs, largest, options->verbose);

    /* clusters */
    if (options->verbose > 1)
        fprintf(quorout, "------ forming clusters-------\n");
    array_t* clusters = array_make(cluster_t*, 0);
    form_clusters(labels, dfs, clusters);
    // Collapsing needs only the member tables, the roots and the dfs order, so the labels can go
    // before it.
    free_label_records(labels);
    if (options->verbose > 1) {
        fprintf(quorout, "------ printing clusters-------\n");
        print_clusters(clusters);
        fprintf(quorout, "------ collapsing clusters-------\n");
    }

    /* each cluster into its root, then away with what nobody reads */
    collapse_clusters(dfs, clusters);
    network_csweep(network);
    // The sweep may already have deleted member nodes; releasing the tables does not look into
    // them.
    free_clusters(clusters);
    array_free(dfs);
    return network;
}

double labelling_ratio(array_t* dfs, int size, int relabel, int verbose, int* largest) {
    st_table_t* labels = st_init_table(st_ptrcmp, st_ptrhash);
    *largest = label_nodes(labels, dfs, size);
    if (relabel)
        relabel_nodes(labels, dfs, *largest, verbose);
    // Relabelling leaves the largest label unchanged, so the value stored above fits this ratio
    // too.
    double ratio = ratio_of_labelling(labels, dfs, count_internal(dfs));
    free_label_records(labels);
    return ratio;
}

int choose_cluster_size(array_t* dfs, cluster_options_t* options) {
    switch (options->mode) {
    case CLUSTER_MAX_LEVEL:
        // Levels are counted from 1 and labels from 0, so a limit of 3 levels becomes target label
        // 2. If even a size equal to the number of internal nodes misses the target, that size is
        // returned.
        return lazy_binary_search(count_internal(dfs), options->max_level - 1, dfs);
    case CLUSTER_MAX_SIZE:
        // The given size sets the target label, and the search looks for a smaller size that does
        // as well. If 8 and 6 both end at label 2 but 5 ends at 3, the result is 6.
        return lazy_binary_search(options->size, best_labelling(dfs, options->size), dfs);
    case CLUSTER_BEST_RATIO:
        return best_size_under_ratio(dfs, options);
    default:
        return options->size;
    }
}

network_t* cluster_under_constraint(network_t* network, cluster_options_t* options) {
    // Must precede the size search as well as the clustering, since both label nodes and the
    // labelling reads the mode here.
    global_settings = *options;
    switch (options->mode) {
    case CLUSTER_SIZE:
    case CLUSTER_INPUT_COUNT:
        return cluster_under_size_constraint(network, options);
    case CLUSTER_MAX_LEVEL:
    case CLUSTER_MAX_SIZE:
    case CLUSTER_BEST_RATIO: {
        /* the size searched for, then clustering for it */
        array_t* dfs = network_dfs(network);
        int size = choose_cluster_size(dfs, options);
        array_free(dfs);
        if (options->verbose > 0)
            fprintf(quorout,
                    options->mode == CLUSTER_BEST_RATIO ? "*** cluster size = %d\n"
                                                        : "*** max cluster size = %d\n",
                    size);
        // A copy, so the caller's options keep their mode and size. The global keeps the searched
        // mode, under which the labelling measures member weight just as it does for CLUSTER_SIZE.
        cluster_options_t sized = *options;
        sized.mode = CLUSTER_SIZE;
        sized.size = size;
        return cluster_under_size_constraint(network, &sized);
    }
    // Only prints; the null result means that no clustering was done and the caller's network is
    // unchanged.
    case CLUSTER_STATISTICS: {
        array_t* dfs = network_dfs(network);
        print_statistics(dfs, options->verbose);
        array_free(dfs);
        return nullptr;
    }
    default:
        return nullptr;
    }
}
