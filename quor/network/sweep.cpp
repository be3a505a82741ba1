// Sweeping a network: constants, buffers and inverters folded into the
// nodes they feed, constant and unobservable latches removed, equal latches
// merged, and what nobody reads deleted.
#include <vector>

#include "latch/latch.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "network/network_internal.h"
#include "util/util.h"

namespace {

// 1 for a function that folds into the nodes it feeds.
int is_foldable_function(node_function_t function) {
    return function == FUNC_ZERO || function == FUNC_ONE || function == FUNC_BUF ||
           function == FUNC_INV;
}

int is_foldable(node_t* node) { return is_foldable_function(node_function(node)); }

// Every reader of `from` reads `to` instead; the fanouts are taken in list
// order and patched from the last to the first.
void repoint_fanouts(node_t* from, node_t* to) {
    std::vector<std::pair<node_t*, int>> readers;
    for (lsHandle_t* item = from->fanout->first; item; item = item->next) {
        fanout_t* record = (fanout_t*)item->data;
        readers.emplace_back(record->fanout, record->pin);
    }
    for (auto reader = readers.rbegin(); reader != readers.rend(); ++reader)
        node_patch_fanin_index(reader->first, reader->second, to);
}

// 1 when a fold pass would change something: a foldable node read by a
// node that is not an output, or a buffer read by an output.
int has_foldable_reader(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_INTERNAL || lsLength(node->fanout) == 0)
            continue;
        node_function_t function = node_function(node);
        if (!is_foldable_function(function))
            continue;
        int buffer = function == FUNC_BUF;
        for (lsHandle_t* out = node->fanout->first; out; out = out->next)
            if (buffer || ((fanout_t*)out->data)->fanout->type != NODE_PO)
                return 1;
    }
    return 0;
}

// The fold pass takes the nodes in depth-first order, which jumps about the
// memory: what folding a node reads is asked for a few positions ahead,
// each step with what the step before brought. That is the node's own
// record (both lines), cover and cubes, and the heads of the pool pages
// that its cover and items go back to when the fold replaces them; its
// items in its fanins' fanout lists with their neighbours there (a fold
// takes the items out); its fanins' records, covers and cubes; and for a
// fanin of one input (a buffer or an inverter, whose input the node comes
// to read instead), that input's record, cover (whether it folds in turn)
// and the last item of its fanout list (where the node's item goes).
// Folding changes only the node folded, and no node goes during the pass,
// so what is asked for ahead stays there. The step is always inlined: the
// compiler takes a function that only asks for memory for one without
// effects and drops the calls.
constexpr int nodes_ahead = 16, arrays_ahead = 11, fanins_ahead = 7, covers_ahead = 4,
              cubes_ahead = 2, inputs_ahead = 1;

__attribute__((always_inline)) inline void prefetch_for_fold(node_t* const* order, int i,
                                                             int count) {
    if (i + nodes_ahead < count) {
        const node_t* node = order[i + nodes_ahead];
        prefetch_node_head(node);
        prefetch_bytes(&node->fanin_fanout.block, 2 * sizeof(void*));
    }
    if (i + arrays_ahead < count) {
        const node_t* node = order[i + arrays_ahead];
        if (node->fanin)
            prefetch_bytes(node->fanin, node->nin * sizeof(node_t*));
        prefetch_fanin_items(node);
        if (const set_family_t* cover = node->F)
            __builtin_prefetch(cover);
        prefetch_pool_page_head(node->F);
        prefetch_pool_page_head(node->fanin_fanout.block);
    }
    if (i + fanins_ahead < count) {
        const node_t* node = order[i + fanins_ahead];
        if (const set_family_t* cover = node->F)
            __builtin_prefetch(cover->data);
        const node_fanout_item_t* items = node->fanin_fanout.block;
        for (int k = 0; k < node->nin; k++) {
            prefetch_node_head(node->fanin[k]);
            prefetch_bytes(&node->fanin[k]->F, sizeof(set_family_t*));
            if (items) {
                if (const lsHandle_t* prev = items[k].item.prev)
                    __builtin_prefetch(prev);
                if (const lsHandle_t* next = items[k].item.next)
                    __builtin_prefetch(next);
            }
        }
    }
    if (i + covers_ahead < count) {
        const node_t* node = order[i + covers_ahead];
        for (int k = 0; k < node->nin; k++) {
            const node_t* fanin = node->fanin[k];
            if (const set_family_t* cover = fanin->F)
                __builtin_prefetch(cover);
            if (fanin->nin == 1)
                __builtin_prefetch(fanin->fanin);
        }
    }
    if (i + cubes_ahead < count) {
        const node_t* node = order[i + cubes_ahead];
        for (int k = 0; k < node->nin; k++) {
            const node_t* fanin = node->fanin[k];
            if (const set_family_t* cover = fanin->F)
                __builtin_prefetch(cover->data);
            if (fanin->nin == 1) {
                prefetch_node_head(fanin->fanin[0]);
                prefetch_bytes(&fanin->fanin[0]->F, sizeof(set_family_t*));
            }
        }
    }
    if (i + inputs_ahead < count) {
        const node_t* node = order[i + inputs_ahead];
        for (int k = 0; k < node->nin; k++) {
            const node_t* fanin = node->fanin[k];
            if (fanin->nin != 1)
                continue;
            const node_t* input = fanin->fanin[0];
            if (const lsHandle_t* last = input->fanout->last)
                __builtin_prefetch(last);
            if (const set_family_t* cover = input->F)
                prefetch_bytes(cover, sizeof(set_family_t) + sizeof(unsigned int));
        }
    }
}

// One fold pass over the nodes in depth-first order; 1 when a node changed.
// The pass is skipped, with no order to build, when it would change nothing.
int fold_pass(network_t* network) {
    if (!has_foldable_reader(network))
        return 0;
    int changed = 0;
    array_t* order = network_dfs(network);
    node_t* const* nodes = (node_t* const*)order->data;
    int count = array_length(order);
    for (int i = 0; i < count; i++) {
        prefetch_for_fold(nodes, i, count);
        changed |= network_sweep_node(array_item(node_t*, order, i));
    }
    array_free(order);
    return changed;
}

// Every latch of a copy of the latch list that is constant or unobservable
// goes; 1 when one went.
int sweep_latches(network_t* network) {
    if (lsLength(network->latch) == 0)
        return 0;
    st_table_t* observable = snetwork_tfi_po(network);
    std::vector<latch_t*> latches;
    for (lsHandle_t* item = network->latch->first; item; item = item->next)
        latches.push_back((latch_t*)item->data);
    int changed = 0;
    for (latch_t* latch : latches)
        changed |= network_sweep_latch(latch, observable);
    st_free_table(observable);
    return changed;
}

// Deletes a latch whose output's readers were re-pointed, with its ends.
void delete_latch_with_ends(network_t* network, latch_t* latch) {
    node_t* input = latch->latch_input;
    node_t* output = latch->latch_output;
    network_delete_latch(network, latch);
    network_delete_node(network, input);
    network_delete_node(network, output);
}

// One round of merging latches with the same driver, initial value, type,
// control and gate; 1 when one was merged away.
int merge_equal_latches(network_t* network) {
    /* the distinct drivers of latch inputs, in latch order */
    std::vector<node_t*> drivers;
    st_table_t* seen = st_init_table(st_ptrcmp, st_ptrhash);
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        node_t* driver = ((latch_t*)item->data)->latch_input->fanin[0];
        if (!st_insert(seen, (char*)driver, nullptr))
            drivers.push_back(driver);
    }
    st_free_table(seen);

    /* per driver, later equal latches are marked for the earlier one */
    std::vector<std::pair<latch_t*, node_t*>> marked;
    for (node_t* driver : drivers) {
        std::vector<latch_t*> listed;
        for (lsHandle_t* item = driver->fanout->first; item; item = item->next) {
            node_t* reader = ((fanout_t*)item->data)->fanout;
            latch_t* latch = reader->type == NODE_PO ? latch_from_node(reader) : nullptr;
            if (latch && latch->latch_input == reader)
                listed.push_back(latch);
        }
        for (std::size_t i = 0; i < listed.size(); i++) {
            for (std::size_t j = i + 1; listed[i] && j < listed.size(); j++) {
                if (listed[j] && latch_equal(listed[i], listed[j])) {
                    marked.emplace_back(listed[j], listed[i]->latch_output);
                    listed[j] = nullptr;
                }
            }
        }
    }

    /* the marked latches go, their readers reading the kept latch */
    for (auto& [latch, kept] : marked) {
        repoint_fanouts(latch->latch_output, kept);
        delete_latch_with_ends(network, latch);
    }
    return marked.empty() ? 0 : 1;
}

} // namespace

int network_sweep_node(node_t* node) {
    /* an output skips a buffer in front of it; other drivers stay */
    if (node->type == NODE_PO) {
        node_t* driver = node->fanin[0];
        if (node_function(driver) != FUNC_BUF)
            return 0;
        node_patch_fanin(node, driver, driver->fanin[0]);
        return 1;
    }

    /* the first foldable fanin is collapsed in, then the scan starts again */
    int changed = 0;
    for (int i = 0; i < node->nin;) {
        node_t* fanin = node->fanin[i];
        if (is_foldable(fanin) && node_collapse(node, fanin)) {
            changed = 1;
            i = 0;
        } else {
            i++;
        }
    }
    return changed;
}

st_table_t* snetwork_tfi_po(network_t* network) {
    st_table_t* observable = st_init_table(st_ptrcmp, st_ptrhash);
    std::vector<node_t*> pending;
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* output = (node_t*)item->data;
        if (network_is_real_po(network, output))
            pending.push_back(output);
    }

    /* backwards through fanins, and through latches from output to input */
    while (!pending.empty()) {
        node_t* node = pending.back();
        pending.pop_back();
        if (st_insert(observable, (char*)node, nullptr))
            continue;
        for (int i = 0; i < node->nin; i++)
            pending.push_back(node->fanin[i]);
        if (node->type == NODE_PI) {
            latch_t* latch = latch_from_node(node);
            if (latch && latch->latch_output == node)
                pending.push_back(latch->latch_input);
        }
    }
    return observable;
}

int network_sweep_latch(latch_t* latch, st_table_t* observable) {
    node_t* input = latch->latch_input;
    node_t* output = latch->latch_output;
    node_t* driver = input->fanin[0];
    network_t* network = input->network;
    node_function_t function = node_function(driver);
    int value = latch->initial_value;

    /* a constant latch passes its constant on */
    if ((function == FUNC_ZERO && (value == 0 || value == 2)) ||
        (function == FUNC_ONE && (value == 1 || value == 2))) {
        repoint_fanouts(output, driver);
    } else {
        /* an observable latch stays; an unobservable one reads as 0 */
        char* record;
        if (st_lookup(observable, (char*)output, &record))
            return 0;
        node_t* zero = node_constant(0);
        network_add_node(network, zero);
        repoint_fanouts(output, zero);
    }
    delete_latch_with_ends(network, latch);
    return 1;
}

int network_sweep_util(network_t* network, int with_latches, int* latch_removed) {
    int changed = 0, removed = 0;

    /* fold passes, with latch sweeps after each when asked */
    for (int round_changed = 1; round_changed;) {
        round_changed = fold_pass(network);
        if (with_latches && sweep_latches(network)) {
            round_changed = 1;
            removed = 1;
        }
        changed |= round_changed;
    }
    if (network->dc_network)
        network_sweep(network->dc_network);

    /* equal latches merged */
    if (with_latches) {
        while (merge_equal_latches(network)) {
            changed = 1;
            removed = 1;
        }
    }

    /* what nobody reads goes */
    if (latch_removed)
        *latch_removed = removed;
    changed |= network_cleanup_util(network, with_latches, latch_removed);
    return changed;
}

int network_sweep(network_t* network) {
    int removed = 0;
    int changed = network_sweep_util(network, 1, &removed);
    /* the don't-care network no longer matches the latches */
    if (removed && network->dc_network) {
        network_free(network->dc_network);
        network->dc_network = nullptr;
    }
    return changed;
}

int network_csweep(network_t* network) {
    int changed = 0;
    while (fold_pass(network))
        changed = 1;
    if (network->dc_network)
        network_sweep(network->dc_network);
    changed |= network_cleanup_util(network, 0, nullptr);
    return changed;
}
