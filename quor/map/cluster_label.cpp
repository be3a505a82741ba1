// Level labels of depth-constrained clustering: every internal node gets
// the label of its latest fanins unless the cluster it would root there
// grows past the bound, relabelling moves labels towards the outputs, and
// the size search probes labellings for the smallest sufficient size.
#include <algorithm>

#include "map/cluster_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

label_record_t* new_record() {
    label_record_t* record = ALLOC(label_record_t, 1);
    *record = {-1, 0, 1, 0, array_make(cluster_t*, 0)};
    return record;
}

// The measure of the cluster a node would root at `label`: its inputs in
// the input-count mode, else the weight of its members.
int cluster_measure(st_table_t* labels, node_t* node, int label) {
    st_table_t* members = st_init_table(st_numcmp, st_numhash);
    st_table_t* inputs = st_init_table(st_numcmp, st_numhash);
    compute_tfi_for_given_label_rec(labels, node, label, members, inputs);
    int measure = 0;
    if (global_settings.mode == CLUSTER_INPUT_COUNT) {
        measure = inputs->num_entries;
    } else {
        st_generator_t* gen = st_init_gen(members);
        char* member;
        while (st_gen(gen, &member, nullptr))
            measure += label_record_of(labels, (node_t*)member)->weight;
        st_free_gen(gen);
    }
    st_free_table(members);
    st_free_table(inputs);
    return measure;
}

int free_record(char*, char* record, char*) {
    array_free(((label_record_t*)record)->clusters);
    FREE(record);
    return 0;
}

} // namespace

void compute_tfi_for_given_label_rec(st_table_t* labels, node_t* node, int label,
                                     st_table_t* members, st_table_t* inputs) {
    if (st_lookup(members, (char*)node, nullptr))
        return;
    if (node->type == NODE_PI || label_record_of(labels, node)->label < label) {
        st_insert(inputs, (char*)node, nullptr);
        return;
    }
    st_insert(members, (char*)node, nullptr);
    int i;
    node_t* fanin;
    foreach_fanin(node, i, fanin) {
        compute_tfi_for_given_label_rec(labels, fanin, label, members, inputs);
    }
}

int label_nodes(st_table_t* labels, array_t* dfs, int bound) {
    int largest = -1;
    for (int k = 0; k < array_length(dfs); k++) {
        node_t* node = array_item(node_t*, dfs, k);
        if (node->type != NODE_INTERNAL)
            continue;
        label_record_t* record = new_record();
        st_insert(labels, (char*)node, (char*)record);

        /* the latest label among the fanins that are no inputs */
        int latest = -1;
        int i;
        node_t* fanin;
        foreach_fanin(node, i, fanin) {
            if (fanin->type != NODE_PI)
                latest = std::max(latest, label_record_of(labels, fanin)->label);
        }

        /* that label, unless the cluster there outgrows the bound */
        if (latest < 0) {
            record->label = 0;
        } else {
            record->label = latest;
            if (cluster_measure(labels, node, latest) > bound)
                record->label = latest + 1;
        }
        largest = std::max(largest, record->label);
    }
    return largest;
}

void relabel_nodes(st_table_t* labels, array_t* dfs, int max_label, int verbose) {
    for (int k = 0; k < array_length(dfs); k++) {
        node_t* node = array_item(node_t*, dfs, k);
        if (node->type == NODE_INTERNAL)
            label_record_of(labels, node)->new_label = max_label;
    }

    /* outputs first: each fanin as late as its fanouts allow */
    for (int k = array_length(dfs) - 1; k >= 0; k--) {
        node_t* node = array_item(node_t*, dfs, k);
        if (node->type != NODE_INTERNAL)
            continue;
        label_record_t* record = label_record_of(labels, node);
        int i;
        node_t* fanin;
        foreach_fanin(node, i, fanin) {
            if (fanin->type != NODE_INTERNAL)
                continue;
            label_record_t* fanin_record = label_record_of(labels, fanin);
            int candidate = record->new_label - (fanin_record->label != record->label ? 1 : 0);
            fanin_record->new_label = std::min(fanin_record->new_label, candidate);
        }
        if (verbose) {
            fprintf(quorout, "label of %s = %d", node_long_name(node), record->label);
            if (record->new_label > record->label)
                fprintf(quorout, " -> %d\n", record->new_label);
            fprintf(quorout, "\n");
        }
        record->label = record->new_label;
    }
}

void free_label_records(st_table_t* labels) {
    st_foreach(labels, free_record, nullptr);
    st_free_table(labels);
}

int best_labelling(array_t* dfs, int size) {
    st_table_t* labels = st_init_table(st_ptrcmp, st_ptrhash);
    int largest = label_nodes(labels, dfs, size);
    free_label_records(labels);
    return largest;
}

int lazy_binary_search(int upper, int target, array_t* dfs) {
    if (best_labelling(dfs, 1) <= target)
        return 1;
    if (best_labelling(dfs, upper) > target)
        return upper;
    int low = 1, high = upper;
    for (int middle; (middle = low + (high - low) / 2) != low;) {
        if (best_labelling(dfs, middle) > target)
            low = middle;
        else
            high = middle;
    }
    return high;
}
