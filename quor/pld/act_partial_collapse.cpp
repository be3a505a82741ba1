// The greedy partial collapse of act_map: the node of the best score is
// collapsed into all its fanouts while that lowers the block count.
#include <cstdio>
#include <vector>

#include "pld/act_internal.h"
#include "util/util.h"

namespace {

// Goes by function, so constant nodes pass as well as ordinary logic.
bool is_internal(node_t* node) {
    node_function_t function = node_function(node);
    return function != FUNC_PI && function != FUNC_PO;
}

} // namespace

// The score itself is stored in the table's pointer-sized value, not an address. A node without an
// entry reads as 0, the same as one not worth collapsing.
int act_score_of(node_t* node, st_table_t* score_table) {
    char* score = nullptr;
    return st_lookup(score_table, node_long_name(node), &score) ? (int)(intptr_t)score : 0;
}

void act_set_score(node_t* node, int score, st_table_t* score_table) {
    char** slot = nullptr;
    // An existing entry is overwritten in place and keeps its key; only a new entry needs its own
    // copy of the name.
    if (st_find(score_table, node_long_name(node), &slot))
        *slot = (char*)(intptr_t)score;
    else
        st_insert(score_table, util_strsav(node_long_name(node)), (char*)(intptr_t)score);
}

void act_remove_score(node_t* node, st_table_t* score_table) {
    char* key = node_long_name(node);
    char* record = nullptr;
    // st_delete replaces key with the table's own copy, so this frees that copy and not the node's
    // name. The value is a plain number and needs no release.
    if (st_delete(score_table, &key, &record))
        FREE(key);
}

void act_free_score_table(st_table_t* score_table) {
    st_foreach(
        score_table,
        [](char* key, char*, char*) {
            FREE(key);
            return 0;
        },
        nullptr);
    st_free_table(score_table);
}

// Returns null when the best score is 0, which is what ends the collapse loop. On a tie the first
// node in network order is kept.
node_t* act_best_scored_node(network_t* network, st_table_t* score_table) {
    node_t* best = nullptr;
    int best_score = 0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node_type(node) != NODE_INTERNAL)
            continue;
        int score = act_score_of(node, score_table);
        if (!best || score > best_score) {
            best = node;
            best_score = score;
        }
    }
    return best_score == 0 ? nullptr : best;
}

// Takes over record and releases the old one with its ACT and key. A null record just removes the
// entry. The key comes from the node's name, so the node must still exist.
void act_replace_cost_record(st_table_t* cost_table, node_t* node, act_cost_t* record) {
    char* key = node_long_name(node);
    char* old = nullptr;
    if (st_delete(cost_table, &key, &old)) {
        free_cost_struct((act_cost_t*)old);
        FREE(key);
    }
    if (record)
        st_insert(cost_table, util_strsav(node_long_name(node)), (char*)record);
}

// The score is the summed cost of the fanouts divided by the node's own cost, favouring cheap
// nodes that feed expensive ones. Cost 2 with fanouts costing 3 and 4 gives 7 / 2 = 3. The node
// and its fanouts need cost records.
int act_partial_collapse_assign_score_node(node_t* node, st_table_t* score_table,
                                           st_table_t* cost_table, act_map_options_t* options) {
    if (node_type(node) != NODE_INTERNAL)
        return -1;
    int cost = cost_of_node(node, cost_table);
    int score = 0;
    // A node failing any of these tests keeps score 0 and is never picked.
    if (node_num_fanin(node) <= options->collapse_fanin && !is_anyfo_PO(node) && cost <= 3) {
        for (node_t* fanout : node_fanouts(node))
            score += cost_of_node(fanout, cost_table);
        // A node of cost 0 divides by 1, so its score is the plain sum.
        score /= cost ? cost : 1;
    }
    act_set_score(node, score, score_table);
    return score;
}

void act_partial_collapse_assign_score_network(network_t* network, st_table_t* score_table,
                                               st_table_t* cost_table,
                                               act_map_options_t* options) {
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (!is_internal(node))
            continue;
        int score = act_partial_collapse_assign_score_node(node, score_table, cost_table, options);
        if (ACT_DEBUG)
            printf("---assigned score of %d to node %s\n", score, node_long_name(node));
    }
    array_free(order);
}

// Tries the collapse on copies and commits only on a positive gain. Returns 1 and sets *gain when
// the node is gone; otherwise returns 0, leaving *gain untouched.
int act_partial_collapse_node(network_t* network, node_t* node, st_table_t* cost_table,
                              act_map_options_t* options, int* gain, st_table_t* score_table) {
    /* every fanout costed again with the node collapsed into a copy of it */
    int total = cost_of_node(node, cost_table);
    std::vector<node_t*> fanouts = node_fanouts(node);
    std::vector<node_t*> copies;
    std::vector<act_cost_t*> records;
    for (node_t* fanout : fanouts) {
        node_t* copy = node_dup(fanout);
        node_collapse(copy, node);
        node_t* simple = node_simplify(copy, nullptr, 2);
        node_replace(copy, simple);
        // The copy is not a member of the network; it borrows the pointer only while being costed.
        copy->network = network;
        act_cost_t* record = act_evaluate_map_cost(copy, options, nullptr, nullptr, nullptr);
        copy->network = nullptr;
        act_partial_collapse_update_act_fields(network, copy, record);
        if (ACT_DEBUG)
            printf("new cost of fanout node %s = %d\n", node_long_name(fanout), record->cost);
        // The total starts at the node's own cost, which a collapse saves, and adds each fanout's
        // change. With node cost 2 and fanouts going 3 to 4 and 4 to 4, it is 2 - 1 + 0 = 1, so
        // the collapse is accepted.
        total += cost_of_node(fanout, cost_table) - record->cost;
        copies.push_back(copy);
        records.push_back(record);
    }

    /* no gain: the node is not tried again */
    if (total <= 0) {
        // Without this reset the same node would be chosen again forever. Its score is computed
        // afresh if one of its fanins is collapsed later.
        act_set_score(node, 0, score_table);
        for (std::size_t k = records.size(); k-- > 0;) {
            free_cost_struct(records[k]);
            node_free(copies[k]);
        }
        return 0;
    }

    /* the fanouts take the collapsed functions; the node goes */
    for (std::size_t k = 0; k < fanouts.size(); k++) {
        act_replace_cost_record(cost_table, fanouts[k], records[k]);
        node_replace(fanouts[k], copies[k]);
        // Rescoring follows the record swap because it reads the new cost from the table.
        act_partial_collapse_assign_score_node(fanouts[k], score_table, cost_table, options);
    }
    // Both table entries are looked up by the node's name, so they go before the node is deleted.
    act_remove_score(node, score_table);
    act_replace_cost_record(cost_table, node, nullptr);
    network_delete_node(network, node);
    *gain = total;
    return 1;
}

// Repeats until no score is left above 0 and returns the blocks saved. It ends because a success
// deletes a node, a failure zeroes a score, and scores are reassigned only after a success.
int act_partial_collapse_without_lindo(network_t* network, st_table_t* cost_table,
                                       act_map_options_t* options) {
    st_table_t* score_table = st_init_table(strcmp, st_strhash);
    act_partial_collapse_assign_score_network(network, score_table, cost_table, options);
    int total = 0;
    for (;;) {
        /* the first internal node of the best score */
        node_t* best = act_best_scored_node(network, score_table);
        if (!best)
            break;
        if (ACT_DEBUG)
            printf("node from score_table = %s\n", node_long_name(best));
        // The name is copied because a successful collapse deletes the node before the message is
        // printed.
        char* name = util_strsav(node_long_name(best));
        int gain = 0;
        if (act_partial_collapse_node(network, best, cost_table, options, &gain, score_table)) {
            total += gain;
            if (ACT_DEBUG)
                printf("collapsed node %s\n", name);
        }
        FREE(name);
    }
    if (ACT_DEBUG)
        printf("****gain in partial collapse without lindo is %d\n", total);
    act_free_score_table(score_table);
    return total;
}
