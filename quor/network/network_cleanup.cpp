// Deleting what nobody reads: internal nodes without fanouts, round after
// round, and (for network_cleanup) latches whose outputs feed nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <queue>
#include <utility>
#include <vector>

#include "latch/latch.h"
#include "list/list_ahead.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "network/network_internal.h"

namespace {

// The node of that long name and type in a network, or null.
node_t* find_of_type(network_t* network, const char* name, node_type_t type) {
    node_t* node = network_find_node(network, name);
    return node && node->type == type ? node : nullptr;
}

// Deletes every internal node without fanouts, in node order; 1 when one went.
int delete_unused_nodes(network_t* network) {
    int changed = 0;
    lsGen_t* gen = lsStart(network->nodes);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        node_t* node = (node_t*)data;
        if (node->type == NODE_INTERNAL && lsLength(node->fanout) == 0) {
            network_delete_node_gen(network, gen);
            changed = 1;
        }
    }
    lsFinish(gen);
    return changed;
}

// An internal node that nothing reads.
bool is_unused(node_t* node) { return node->type == NODE_INTERNAL && lsLength(node->fanout) == 0; }

// The fanins of the node, each once.
void distinct_fanins(node_t* node, std::vector<node_t*>& fanins) {
    fanins.clear();
    for (int i = 0; i < node->nin; i++) {
        node_t* fanin = node->fanin[i];
        bool seen = false;
        for (node_t* other : fanins)
            seen = seen || other == fanin;
        if (!seen)
            fanins.push_back(fanin);
    }
}

// The first round of deleting unused nodes walks the whole list, and what
// deleting a node reads lies all about the memory: its names' bins and
// entries in both name tables, its cover, its block of side records and its
// delay record, its fanout items with their neighbours in the fanout lists
// and the lists' heads in its fanins. These are asked for a few nodes ahead,
// each step with what the step before brought: the node itself (both
// lines), then (for a node that nothing reads) its name strings, cover,
// side block and items, then the name bins, the delay record, the heads of
// the pool pages its blocks go back to, the items' neighbours and the
// fanins, then the name entries that the bins name. Only
// the node at hand goes while the walk goes on, so the nodes ahead stay. The
// steps are always inlined: the compiler takes a function that only asks
// for memory for one without effects and drops the calls.
constexpr int heads_ahead = 48, parts_ahead = 30, links_ahead = 16, entries_ahead = 6;

#define CLEANUP_STEP __attribute__((always_inline)) inline

// Step 0 asks for a name's home bin and the line after it (a search runs on
// past its home), step 1 for the entry of the name that the bins hold.
CLEANUP_STEP void prefetch_name_step(const st_table_t* table, const char* name, int step) {
    if (!name)
        return;
    if (table->hash != st_slothash) {
        st_prefetch(table, table->hash(name, table->num_bins), step);
        return;
    }
    std::uint32_t hash = st_slot_key_hash(name);
    st_slot_prefetch(table, hash, (int)(hash % (std::uint32_t)table->num_bins), step);
}

// The node's side records that its release reads: the don't-care and
// off-set covers and the delay record, in the side block when it has one.
CLEANUP_STEP void prefetch_side_block(const node_t* node) {
    if (node->slot_block && !node_side_is_delay(node))
        prefetch_bytes(&node->slot_block[NODE_D_SIDE], 3 * sizeof(void*));
}

CLEANUP_STEP void prefetch_for_delete(network_t* network, node_t* head, node_t* parts,
                                      node_t* links, node_t* entries) {
    if (head) {
        prefetch_node_head(head);
        prefetch_node_fanouts(head);
        prefetch_bytes(&head->fanin_fanout.block, sizeof(node_t) - offsetof(node_t, fanin_fanout));
    }
    if (parts && is_unused(parts)) {
        __builtin_prefetch(parts->name);
        __builtin_prefetch(parts->short_name);
        if (parts->F)
            __builtin_prefetch(parts->F);
        prefetch_side_block(parts);
        prefetch_fanin_items(parts);
        if (parts->fanin)
            prefetch_bytes(parts->fanin, parts->nin * sizeof(node_t*));
    }
    if (links && is_unused(links)) {
        prefetch_name_step(network->name_table, links->name, 0);
        prefetch_name_step(network->short_name_table, links->short_name, 0);
        if (const void* record = links->delay_slot.get()) {
            prefetch_span(record, 128);
            prefetch_pool_page_head(record);
        }
        prefetch_pool_page_head(links->F);
        prefetch_pool_page_head(links->fanin_fanout.block);
        if (!node_side_is_delay(links))
            prefetch_pool_page_head(links->slot_block);
        if (links->fanin_fanout.block) {
            for (int i = 0; i < links->nin; i++) {
                const lsHandle_t* item = &links->fanin_fanout.block[i].item;
                if (item->prev)
                    __builtin_prefetch(item->prev);
                if (item->next)
                    __builtin_prefetch(item->next);
                if (links->fanin[i])
                    prefetch_node_fanouts(links->fanin[i]);
            }
        }
    }
    if (entries && is_unused(entries)) {
        prefetch_name_step(network->name_table, entries->name, 1);
        prefetch_name_step(network->short_name_table, entries->short_name, 1);
    }
}

// Deletes unused internal nodes as delete_unused_nodes repeated until a
// round deletes nothing would, node for node in the same order, without
// walking the whole list again each round; 1 when one went. A node becomes
// unused only when its last reader goes: a round's walk deletes it in the
// same round when it lies after that reader in the list, else in the next.
// After the first round (a walk of the list), each round takes the nodes
// left unused in list order, which is the order of their ids when the ids
// grow along the list; otherwise the later rounds walk the list. The nodes
// a round starts with are known at once, so their parts are asked for
// ahead as the first round's are.
int delete_unused_nodes_until_clean(network_t* network) {
    int changed = 0;
    bool ids_grow = true;
    bool first = true;
    int last_id = 0;
    using entry_t = std::pair<int, node_t*>;
    std::vector<node_t*> fanins;

    /* the lists of the rounds have their room at once: a list outgrowing
       its room asks the allocator for a larger block, and a large request
       makes it merge every small block freed so far, which costs the more
       the more nodes went */
    std::size_t room = (std::size_t)lsLength(network->nodes) / 16 + 16;
    std::vector<entry_t> next_round, round, further_room;
    next_round.reserve(room);
    round.reserve(room);
    further_room.reserve(room);

    /* the first round */
    lsAhead_t<node_t> heads(network->nodes, heads_ahead), parts(network->nodes, parts_ahead),
        links(network->nodes, links_ahead), entries(network->nodes, entries_ahead);
    lsGen_t* gen = lsStart(network->nodes);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        prefetch_for_delete(network, heads.step(), parts.step(), links.step(), entries.step());
        node_t* node = (node_t*)data;
        ids_grow = ids_grow && (first || node->id > last_id);
        first = false;
        last_id = node->id;
        if (!is_unused(node))
            continue;
        distinct_fanins(node, fanins);
        int id = node->id;
        network_delete_node_gen(network, gen);
        changed = 1;
        for (node_t* fanin : fanins)
            if (fanin->id < id && is_unused(fanin))
                next_round.push_back({fanin->id, fanin});
    }
    lsFinish(gen);
    if (!changed)
        return 0;
    if (!ids_grow) {
        while (delete_unused_nodes(network))
            ;
        return 1;
    }

    /* the further rounds, each in list order: the nodes left unused for the
       round, sorted, merged with those its deletions leave unused further on */
    std::priority_queue<entry_t, std::vector<entry_t>, std::greater<entry_t>> further(
        std::greater<entry_t>(), std::move(further_room));
    auto ahead = [&](std::size_t k) { return k < round.size() ? round[k].second : nullptr; };
    while (!next_round.empty()) {
        round.swap(next_round);
        next_round.clear();
        std::sort(round.begin(), round.end());
        std::size_t taken = 0;
        while (taken < round.size() || !further.empty()) {
            node_t* node;
            if (further.empty() || (taken < round.size() && round[taken] < further.top())) {
                prefetch_for_delete(network, ahead(taken + heads_ahead), ahead(taken + parts_ahead),
                                    ahead(taken + links_ahead), ahead(taken + entries_ahead));
                node = round[taken++].second;
            } else {
                node = further.top().second;
                further.pop();
            }
            distinct_fanins(node, fanins);
            int id = node->id;
            network_delete_node(network, node);
            for (node_t* fanin : fanins) {
                if (!is_unused(fanin))
                    continue;
                if (fanin->id > id)
                    further.push({fanin->id, fanin});
                else
                    next_round.push_back({fanin->id, fanin});
            }
        }
    }
    return 1;
}

// The don't-care network forgets a latch about to go: the input standing for
// its output reads as constant 0, the output standing for its input goes.
void forget_latch_in_dc_network(network_t* dc, latch_t* latch) {
    node_t* input = find_of_type(dc, latch->latch_output->name, NODE_PI);
    if (input) {
        node_t* zero = node_constant(0);
        network_add_node(dc, zero);
        while (lsLength(input->fanout) > 0) {
            lsGeneric last;
            lsLastItem(input->fanout, &last, nullptr);
            node_patch_fanin(((fanout_t*)last)->fanout, input, zero);
        }
        network_delete_node(dc, input);
    }
    node_t* output = find_of_type(dc, latch->latch_input->name, NODE_PO);
    if (output)
        network_delete_node(dc, output);
}

// Deletes every latch whose output feeds nothing, with its two end nodes;
// 1 when one went.
int delete_unused_latches(network_t* network) {
    int changed = 0;
    lsGen_t* gen = lsStart(network->latch);
    lsGeneric data;
    while (lsNext(gen, &data, nullptr) == LS_OK) {
        latch_t* latch = (latch_t*)data;
        node_t* input = latch->latch_input;
        node_t* output = latch->latch_output;
        if (lsLength(output->fanout) > 0)
            continue;
        if (network->dc_network)
            forget_latch_in_dc_network(network->dc_network, latch);
        network_delete_latch_gen(network, gen);
        network_delete_node(network, input);
        network_delete_node(network, output);
        changed = 1;
    }
    lsFinish(gen);
    return changed;
}

// The don't-care network is swept once the network is clean.
void sweep_dc_network(network_t* network) {
    if (network->dc_network)
        network_sweep(network->dc_network);
}

} // namespace

int network_cleanup_util(network_t* network, int with_latches, int* latch_removed) {
    int changed = 0;
    for (int round_changed = 1; round_changed;) {
        /* unused internal nodes, then latches whose outputs feed nothing;
           without latches to delete in between, the rounds of unused nodes
           all at once, after which no node is left unused and no latch
           can have gone, so another round would find nothing */
        bool until_clean = !(with_latches && lsLength(network->latch) > 0);
        if (until_clean)
            round_changed = delete_unused_nodes_until_clean(network);
        else
            round_changed = delete_unused_nodes(network);
        if (with_latches && delete_unused_latches(network)) {
            round_changed = 1;
            if (latch_removed)
                *latch_removed = 1;
        }
        changed |= round_changed;
        if (until_clean)
            break;
    }
    sweep_dc_network(network);
    return changed;
}

int network_cleanup(network_t* network) {
    int removed = 0;
    int changed = network_cleanup_util(network, 1, &removed);
    /* the don't-care network no longer matches the latches */
    if (removed && network->dc_network) {
        network_free(network->dc_network);
        network->dc_network = nullptr;
    }
    return changed;
}

int network_ccleanup(network_t* network) { return network_cleanup_util(network, 0, nullptr); }
