// Structural matching of a pattern graph at a subject node: every way of
// binding the pattern's nodes to subject nodes along the pattern's walk, so
// that fanin counts (and, by mode, fanout counts) agree; each complete match
// is handed to a callback.
#include "map/map.h"
#include "quor.h"

namespace {

/* the enumeration in progress */
prim_t* g_prim = nullptr;
match_callback_t g_func = nullptr;
int g_debug = 0;
int g_allow_internal_fanout = 0;
int g_fanout_limit = 0;

// A rejected candidate: the enumeration goes on.
constexpr int REJECTED = 1;

// 1 when the subject node's fanouts suit the internal pattern node bound at
// `step` under the mode bits.
bool fanout_allowed(prim_edge_t* step, node_t* subject) {
    int fanouts = node_num_fanout(subject);
    int pattern_fanouts = (int)step->this_node->nfanout;
    if (g_allow_internal_fanout & MATCH_FANOUT_NEXT_INT) {
        bool next_internal = step->next && step->next->this_node->type == PRIM_INTERNAL;
        return !next_internal || fanouts == pattern_fanouts;
    }
    if (g_allow_internal_fanout & MATCH_FANOUT_LIMIT)
        return fanouts <= g_fanout_limit;
    return fanouts == pattern_fanouts;
}

// 1 when the subject node may be bound to the step's pattern node.
bool candidate_fits(prim_edge_t* step, node_t* subject) {
    prim_node_t* pattern = step->this_node;
    if (pattern->type == PRIM_PI)
        return true;
    if (node_num_fanin(subject) != (int)pattern->nfanin)
        return false;
    return pattern->type != PRIM_INTERNAL || fanout_allowed(step, subject);
}

int match(prim_edge_t* step, node_t* subject);

// The steps after `step`: the callback once every step is bound, else the
// next step tried with the candidates around the subject node its
// connected node is bound to.
int match_next(prim_edge_t* step) {
    prim_edge_t* next = step->next;
    if (!next)
        return g_func(g_prim);

    node_t* connected = next->connected->binding;
    int result = REJECTED;
    if (next->dir == PRIM_OUT) {
        /* every fanout */
        for (lsHandle_t* item = connected->fanout->first; item; item = item->next) {
            result = match(next, ((fanout_t*)item->data)->fanout);
            if (result == 0)
                break;
        }
    } else if (!next->connected->isomorphic) {
        /* every fanin */
        for (int i = 0; i < connected->nin; i++) {
            result = match(next, connected->fanin[i]);
            if (result == 0)
                break;
        }
    } else {
        /* the first unbound fanin only: its mirror image is the same match */
        for (int i = 0; i < connected->nin; i++) {
            if (!map_record_of(connected->fanin[i])->prim_node) {
                result = match(next, connected->fanin[i]);
                break;
            }
        }
    }
    return result;
}

// Tries one step with one subject node; 0 when the enumeration is to stop.
int match(prim_edge_t* step, node_t* subject) {
    prim_node_t* pattern = step->this_node;
    map_t* record = map_record_of(subject);

    /* a subject node already bound: consistent only with this pattern node */
    if (record->prim_node)
        return record->prim_node == pattern ? match_next(step) : REJECTED;
    if (pattern->binding || !candidate_fits(step, subject))
        return REJECTED;

    /* bind, go on, unbind */
    pattern->binding = subject;
    record->prim_node = pattern;
    if (g_debug)
        fprintf(quorout, "binding %s to %s\n", node_name(subject), pattern->name);
    int result = match_next(step);
    pattern->binding = nullptr;
    record->prim_node = nullptr;
    if (g_debug)
        fprintf(quorout, "unbinding %s from %s\n", node_name(subject), pattern->name);
    return result;
}

} // namespace

int gen_all_matches(node_t* root, prim_t* prim, match_callback_t callback, int debug, int mode,
                    int fanout_limit) {
    g_prim = prim;
    g_func = callback;
    g_debug = debug;
    g_allow_internal_fanout = mode;
    g_fanout_limit = fanout_limit;
    if (debug)
        fprintf(quorout, "entering gen_all_matches() ...\n");
    return match(prim->edges, root);
}
