// The consistency check of a whole network: every node passes the node
// check, belongs to the network with its fanins and fanouts, sits on the
// lists its type asks for, is recorded once in each fanin's fanout list and
// is entered under its names in both name tables.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "error/error.h"
#include "list/list_ahead.h"
#include "network/network.h"
#include "network/network_ahead.h"
#include "network/network_internal.h"
#include "util/util.h"

namespace {

// Appends the message, at a node when one is given; the check's result 0.
int inconsistent(node_t* node, const char* message) {
    std::string text = "network_check: inconsistency detected";
    if (node)
        text = text + " at " + node_name(node);
    text = text + " -- " + message + "\n";
    error_append(text.c_str());
    return 0;
}

node_t* node_of(lsHandle_t* item) { return (node_t*)item->data; }

fanout_t* record_of(lsHandle_t* item) { return (fanout_t*)item->data; }

// The nodes that belong to the network and are listed under their own
// handles, as one bit for each place a node can start at between the
// lowest and the highest of them: every listed node starts a whole number of
// 2^shift bytes after the lowest, 2^shift being the largest power of two
// (up to 4096) that allows it, so that telling whether an address is such a
// node reads one bit, and neither the node nor anything near it. It is
// built from the nodes' extent, gathered in one pass over the list, and
// then their places, in a second; when the bits would take more room than
// about a word per node, it is not built and holds nothing.
class listed_nodes_t {
  public:
    // In the first pass: one listed node.
    void note(const node_t* node) {
        std::uintptr_t address = (std::uintptr_t)node;
        if (count++ == 0)
            first = lowest = highest = address;
        lowest = std::min(lowest, address);
        highest = std::max(highest, address);
        offsets |= address - first;
    }

    // The second pass: the bits of the noted nodes, which are those the
    // test `is_listed_node` passes; false when they are not built.
    template <class Test> bool build(network_t* network, Test is_listed_node) {
        if (count == 0)
            return true;
        shift = 0;
        while (shift < 12 && !((offsets >> shift) & 1))
            shift++;
        std::uintptr_t places = ((highest - lowest) >> shift) + 1;
        if (places / 64 > (std::uintptr_t)count + 1024)
            return false;
        bits.assign(places / 64 + 1, 0);
        for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
            node_t* node = node_of(item);
            if (is_listed_node(item, node)) {
                std::uintptr_t place = ((std::uintptr_t)node - lowest) >> shift;
                bits[place / 64] |= std::uint64_t(1) << (place % 64);
            }
        }
        return true;
    }

    // Whether the address is one of the nodes, once built.
    bool holds(const void* record) const {
        std::uintptr_t address = (std::uintptr_t)record;
        if (count == 0 || address < lowest || address > highest)
            return false;
        std::uintptr_t offset = address - lowest;
        if (offset & ((std::uintptr_t(1) << shift) - 1))
            return false;
        std::uintptr_t place = offset >> shift;
        return (bits[place / 64] >> (place % 64)) & 1;
    }

  private:
    long count = 0;
    std::uintptr_t first = 0, lowest = 0, highest = 0, offsets = 0;
    int shift = 0;
    std::vector<std::uint64_t> bits;
};

// Whether the node of the network list's item belongs to the network and is
// listed under its own handle.
bool is_listed_under_own_handle(network_t* network, lsHandle_t* item, node_t* node) {
    return node->net_handle == item && item->list == network->nodes && node->network == network;
}

std::vector<node_t*> sorted_nodes(lsList_t* list);
bool is_among(const std::vector<node_t*>& nodes, node_t* node);

// The output and input lists, sorted, and whether every node seen has a
// type its list agrees with (an output on the output list, an input on the
// input list, or internal): then the types' part of the check below finds
// nothing.
struct node_types_t {
    std::vector<node_t*> outputs, inputs;
    bool agree = true;

    explicit node_types_t(network_t* network)
        : outputs(sorted_nodes(network->po)), inputs(sorted_nodes(network->pi)) {}
    void see(node_t* node) {
        switch (node->type) {
        case NODE_PO:
            agree = agree && is_among(outputs, node);
            break;
        case NODE_PI:
            agree = agree && is_among(inputs, node);
            break;
        case NODE_INTERNAL:
            break;
        default:
            agree = false;
        }
    }
};

/* every node passes the node check. In the same pass *listed_once becomes
   1 when every node on the network list is the node its own list handle
   holds, so that no node is listed twice (the quick checks below need it),
   and each node that belongs to the network and is listed under its own
   handle gets `stamp` in its spare field (when stamp is not 0) and is noted
   in `listed`; every node's type is seen by `types` */
int nodes_pass_node_check(network_t* network, int stamp, bool* listed_once, listed_nodes_t& listed,
                          node_types_t& types) {
    bool once = true;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = node_of(item);
        if (!node_check(node))
            return 0;
        types.see(node);
        once = once && node->net_handle == item;
        if (is_listed_under_own_handle(network, item, node)) {
            if (stamp)
                node->spare = stamp;
            listed.note(node);
        }
    }
    *listed_once = once;
    return 1;
}

/* nodes, their fanins and their fanouts belong to the network */
int nodes_belong(network_t* network) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = node_of(item);
        if (node->network != network)
            return inconsistent(node, "node on network list not in network");
        if (!node->net_handle || node->net_handle->data != (lsGeneric)node)
            return inconsistent(node, "net handle messed up");
        for (int i = 0; i < node->nin; i++)
            if (node->fanin[i]->network != network)
                return inconsistent(node, "a fanin of a node is not in network");
        for (lsHandle_t* use = node->fanout->first; use; use = use->next)
            if (record_of(use)->fanout->network != network)
                return inconsistent(node, "a fanout of a node is not in network");
    }
    return 1;
}

/* the output and input lists hold nodes of their type and shape */
int io_lists_hold_their_types(network_t* network) {
    for (lsHandle_t* item = network->po->first; item; item = item->next) {
        node_t* node = node_of(item);
        if (node->type != NODE_PO)
            return inconsistent(node, "node on PO list is not type PO");
        if (node->nin != 1)
            return inconsistent(node, "node on PO list has fanin not 1");
        if (lsLength(node->fanout) != 0)
            return inconsistent(node, "node on PO list has fanout not 0");
    }
    for (lsHandle_t* item = network->pi->first; item; item = item->next) {
        node_t* node = node_of(item);
        if (node->type != NODE_PI)
            return inconsistent(node, "node on PI list is not type PI");
        if (node->nin != 0)
            return inconsistent(node, "node on PI list has fanin not 0");
    }
    return 1;
}

// The nodes of a list, sorted, for membership tests by binary search.
std::vector<node_t*> sorted_nodes(lsList_t* list) {
    std::vector<node_t*> nodes;
    nodes.reserve(list->length > 0 ? list->length : 0);
    for (lsHandle_t* item = list->first; item; item = item->next)
        nodes.push_back(node_of(item));
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

bool is_among(const std::vector<node_t*>& nodes, node_t* node) {
    return std::binary_search(nodes.begin(), nodes.end(), node);
}

// 1 when the node is on the network list, for networks whose nodes are
// listed once.
int is_listed(network_t* network, node_t* node) {
    lsHandle_t* handle = node->net_handle;
    return handle && handle->list == network->nodes && handle->data == (lsGeneric)node;
}

// The fanins of the nodes a little ahead of the one being checked are asked
// for early, each step with what the step before brought: the fanin arrays
// and record handles, then the lines of the fanin nodes, then their list
// handles; so the random reads of many fanins wait for memory together.
constexpr int fanins_arrays = 24, fanins_far = 16, fanins_near = 8;

void prefetch_fanin_arrays(const node_t* node) {
    __builtin_prefetch(node->fanin);
    prefetch_fanin_items(node);
}

void prefetch_fanin_nodes(const node_t* node) {
    for (int i = 0; i < node->nin; i++)
        prefetch_node_head(node->fanin[i]);
}

void prefetch_fanin_handles(const node_t* node) {
    for (int i = 0; i < node->nin; i++)
        prefetch_node_item(node->fanin[i]);
}

// 1 when the fanin belongs to the network and is on its list under its own
// handle: with a stamp, the node check's pass marked exactly such nodes.
// With the set of listed nodes, the fanin is not read at all.
bool fanin_is_listed(network_t* network, node_t* fanin, int stamp, const listed_nodes_t* listed) {
    if (listed)
        return listed->holds(fanin);
    if (stamp)
        return fanin->spare == stamp;
    return fanin->network == network && is_listed(network, fanin);
}

// For networks whose nodes are listed once: 1 when the fanin and fanout
// structure surely passes every check of its own (nodes, fanins and fanouts
// in the network, each fanin listing its record exactly once, each record
// read back by its fanout); 0 when that is not certain and the checks must
// search. Every fanin position i of a listed node n keeps the handle of its
// record {n, i}; when each such handle holds its record and lies in the
// fanout list of the fanin, a listed node, and the fanout lists of the listed
// nodes hold no more records than there are positions, these handles are all
// the records there are. The set of listed nodes, when there is one, tells
// that the fanins are listed without reading them; else with a stamp, the
// fanins' marks from the node check's pass tell it, and their list items
// are not read.
int fanin_records_surely_sound(network_t* network, int stamp, const listed_nodes_t* listed) {
    long positions = 0, records = 0;
    lsAhead_t<node_t> arrays(network->nodes, fanins_arrays), fanins(network->nodes, fanins_far),
        handles(network->nodes, fanins_near);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        if (node_t* ahead = arrays.step())
            prefetch_fanin_arrays(ahead);
        if (node_t* ahead = fanins.step(); ahead && !listed)
            prefetch_fanin_nodes(ahead);
        node_t* near = handles.step();
        if (!listed && !stamp && near && near->network == network)
            prefetch_fanin_handles(near);
        node_t* node = node_of(item);
        if (node->network != network)
            return 0;
        positions += node->nin;
        records += lsLength(node->fanout);
        for (int i = 0; i < node->nin; i++) {
            node_t* fanin = node->fanin[i];
            if (!fanin_is_listed(network, fanin, stamp, listed))
                return 0;
            lsHandle_t* handle = node->fanin_fanout ? node->fanin_fanout[i] : nullptr;
            if (!handle || handle->list != fanin->fanout)
                return 0;
            fanout_t* record = record_of(handle);
            if (record->fanout != node || record->pin != i)
                return 0;
        }
    }
    return records == positions;
}

// Each fanin of an internal node lists the record {node, i} exactly once.
int fanins_record_node(node_t* node) {
    for (int i = 0; i < node->nin; i++) {
        int records = 0;
        for (lsHandle_t* use = node->fanin[i]->fanout->first; use; use = use->next) {
            fanout_t* record = record_of(use);
            if (record->fanout == node && record->pin == i && ++records > 1)
                return inconsistent(node, "fanout duplicated for some node");
        }
        if (records == 0)
            return inconsistent(node, "fanout list of some fanin is corrupted");
    }
    return 1;
}

// Each fanout record {f, i} of an internal node has the node at f's fanin i.
int fanouts_read_node(node_t* node) {
    for (lsHandle_t* use = node->fanout->first; use; use = use->next) {
        fanout_t* record = record_of(use);
        node_t* fanout = record->fanout;
        if (record->pin < 0 || record->pin >= fanout->nin || fanout->fanin[record->pin] != node)
            return inconsistent(node, "fanin list of some fanout is corrupted");
    }
    return 1;
}

/* each node's type, its list and, for internal nodes, the fanout records */
int types_and_fanouts_agree(network_t* network, const node_types_t& types, bool records_sound) {
    const std::vector<node_t*>& outputs = types.outputs;
    const std::vector<node_t*>& inputs = types.inputs;
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = node_of(item);
        switch (node->type) {
        case NODE_PO:
            if (!is_among(outputs, node))
                return inconsistent(node, "node has type PO, but is not on PO list");
            break;
        case NODE_PI:
            if (!is_among(inputs, node))
                return inconsistent(node, "node has type PI, but is not on PI list");
            break;
        case NODE_INTERNAL:
            if (!records_sound && (!fanins_record_node(node) || !fanouts_read_node(node)))
                return 0;
            break;
        default:
            return inconsistent(node, "node type is not PI, PO, or INTERNAL");
        }
    }
    return 1;
}

// The messages of one name table.
struct table_messages_t {
    const char* missing;
    const char* mismatch;
    const char* superfluous;
};

// 1 when the table surely holds exactly the nodes under their names, for
// networks whose nodes are listed once: each node is found under its name,
// and the table has no other entry. Then taking the entries out of a copy
// one by one would find each node's own entry. What the lookups read is
// asked for ahead of them, each step with what the step before brought: the
// name strings, then the bins, then the head entries of their chains.
int table_surely_holds_the_nodes(network_t* network, st_table_t* table, bool long_names) {
    constexpr int names_ahead = 32, bins_ahead = 16, heads_ahead = 8, ring = 32;
    static_assert(bins_ahead < ring, "the ring holds the bins from their hash to their use");
    auto key_of = [long_names](const node_t* node) {
        return long_names ? node->name : node->short_name;
    };
    lsAhead_t<node_t> names(network->nodes, names_ahead), placed(network->nodes, 0),
        heads(network->nodes, heads_ahead);
    int bins[ring];
    long hashed = 0, nodes = 0;
    auto place_next = [&]() {
        if (node_t* node = placed.step()) {
            const char* key = key_of(node);
            int bin = key ? table->hash(key, table->num_bins) : 0;
            bins[hashed++ % ring] = bin;
            st_prefetch(table, bin, 0);
        }
    };
    for (int k = 0; k < bins_ahead; k++) {
        if (node_t* ahead = names.step())
            __builtin_prefetch(key_of(ahead));
        place_next();
    }
    for (lsHandle_t* item = network->nodes->first; item; item = item->next, nodes++) {
        if (node_t* ahead = names.step())
            __builtin_prefetch(key_of(ahead));
        place_next();
        if (heads.step())
            st_prefetch(table, bins[(nodes + heads_ahead) % ring], 1);
        node_t* node = node_of(item);
        char* key = key_of(node);
        char* record;
        if (!key || !st_lookup(table, key, &record) || (node_t*)record != node)
            return 0;
    }
    return table->num_entries == nodes;
}

// 1 when the table surely holds exactly the nodes under their names (for
// networks whose nodes are listed once), read from a slot table's own block
// of entries in its order: every entry's record is a listed node, its key
// is that node's own name string, the lookup of that key finds the entry
// itself, and there are as many entries as nodes. Two entries of one node
// would hold one key, and the lookup of that key finds only one of them; so
// each node has exactly one entry, under its name, which the lookup of its
// name finds: the lookups of the quick test above would all find their
// nodes. 0 when that is not certain. A record is read only once it is known
// to be a listed node. The entries come in the order of their records'
// memory more often than not, so that reading them in turn reads the nodes
// in turn too. What the lookups read is asked for ahead of them: the nodes
// and the keys, then the bins (the home bin's line and the next, which the
// search often reaches).
int entries_name_the_nodes(network_t* network, const st_table_t* table, bool long_names,
                           const listed_nodes_t& listed) {
    if (table->hash != st_slothash)
        return 0;
    constexpr int nodes_ahead = 32, bins_ahead = 16, ring = 32;
    static_assert(bins_ahead < ring, "the ring holds the hashes from their placing to their use");
    const st_slot_t* entries = table->entries;
    int made = table->num_made, bins = table->num_bins;
    struct place_t {
        std::uint32_t hash;
        int home;
    } places[ring]; // of the entries from their placing to their lookup

    /* the entry's record and key; its hash and home, and its bins asked for */
    auto place = [&](long e) {
        const st_slot_t& entry = entries[e];
        if (!entry.key)
            return true;
        if (!listed.holds(entry.record))
            return false;
        const node_t* node = (const node_t*)entry.record;
        if ((long_names ? node->name : node->short_name) != entry.key)
            return false;
        std::uint32_t hash = st_slot_key_hash(entry.key);
        int home = (int)(hash % (std::uint32_t)bins);
        places[e % ring] = {hash, home};
        st_prefetch(table, home, 0);
        st_prefetch(table, home + 15 < bins ? home + 15 : bins - 1, 0);
        return true;
    };

    long live = 0;
    for (long e = 0; e < (long)made + bins_ahead; e++) {
        if (e + nodes_ahead < made) {
            __builtin_prefetch(entries[e + nodes_ahead].record);
            __builtin_prefetch(entries[e + nodes_ahead].key);
        }
        if (e < made && !place(e))
            return 0;
        long looked_up = e - bins_ahead;
        if (looked_up < 0 || !entries[looked_up].key)
            continue;
        live++;
        const st_slot_t* entry = &entries[looked_up];
        const place_t& at = places[looked_up % ring];
        if (st_slot_find(table, entry->key, at.hash, at.home) != entry)
            return 0;
    }
    long nodes = network->nodes->length;
    return live == nodes && table->num_entries == nodes;
}

/* a copy of a name table loses every node's entry and is then empty */
int table_holds_the_nodes(network_t* network, st_table_t* table, bool long_names, bool listed_once,
                          const table_messages_t& messages) {
    if (listed_once && table_surely_holds_the_nodes(network, table, long_names))
        return 1;
    st_table_t* copy = st_copy(table);
    int consistent = 1;
    for (lsHandle_t* item = network->nodes->first; consistent && item; item = item->next) {
        node_t* node = node_of(item);
        char* key = long_names ? node->name : node->short_name;
        char* record;
        if (!key || !st_delete(copy, &key, &record))
            consistent = inconsistent(node, messages.missing);
        else if ((node_t*)record != node)
            consistent = inconsistent(node, messages.mismatch);
    }
    if (consistent && copy->num_entries != 0)
        consistent = inconsistent(nullptr, messages.superfluous);
    st_free_table(copy);
    return consistent;
}

} // namespace

int network_check(network_t* network) {
    const table_messages_t long_messages = {"node name is not in name_table",
                                            "node doesn't match in name_table",
                                            "name_table contains superfluous entries"};
    const table_messages_t short_messages = {"node short_name is not in short_name_table",
                                             "node doesn't match in short_name_table",
                                             "short_name_table contains superfluous entries"};
    /* the listed nodes are marked with a fresh stamp of the depth-first
       searches while there are stamps */
    int stamp = 0;
    if (dfs_next_stamp >= 2 && dfs_next_stamp <= INT_MAX - 2) {
        stamp = dfs_next_stamp;
        dfs_next_stamp += 2;
    }
    bool listed_once = false;
    listed_nodes_t listed;
    node_types_t types(network);
    if (!nodes_pass_node_check(network, stamp, &listed_once, listed, types))
        return 0;
    bool listed_built =
        listed_once && listed.build(network, [network](lsHandle_t* item, node_t* node) {
            return is_listed_under_own_handle(network, item, node);
        });

    /* the fanin and fanout structure, searched only when it is not surely
       sound; the quick forms need every node listed once */
    bool records_sound =
        listed_once && fanin_records_surely_sound(network, stamp, listed_built ? &listed : nullptr);
    if (!records_sound && !nodes_belong(network))
        return 0;

    /* the lists by type; the types and fanouts searched only when not
       surely sound */
    if (!io_lists_hold_their_types(network) ||
        (!(records_sound && types.agree) && !types_and_fanouts_agree(network, types, records_sound)))
        return 0;

    /* each name table, read from its entries where that tells for sure,
       searched by the nodes' names where it does not */
    auto read_for_sure = [&](st_table_t* table, bool long_names) {
        return listed_built && entries_name_the_nodes(network, table, long_names, listed);
    };
    return (read_for_sure(network->name_table, true) ||
            table_holds_the_nodes(network, network->name_table, true, listed_once,
                                  long_messages)) &&
           (read_for_sure(network->short_name_table, false) ||
            table_holds_the_nodes(network, network->short_name_table, false, listed_once,
                                  short_messages));
}
