// Name indexes of a graph: places by name, transitions by signal, type and
// copy number, signals by name, so that finding does not walk the lists.
// Keys point into the names the records own; a record leaves its index
// before its name is released.
#include <string_view>
#include <unordered_map>

#include "astg/astg_internal.h"

namespace {

struct trans_key {
    astg_signal_t* signal;
    int type;
    int copy;
    bool operator==(const trans_key& other) const {
        return signal == other.signal && type == other.type && copy == other.copy;
    }
};

struct trans_key_hash {
    size_t operator()(const trans_key& key) const {
        size_t h = std::hash<const void*>()(key.signal);
        h = h * 31 + std::hash<int>()(key.type);
        return h * 31 + std::hash<int>()(key.copy);
    }
};

} // namespace

// Places of one name form a chain in creation order through
// `next_same_name`, headed by the index entry; transitions of one key too.
struct astg_name_index_t {
    std::unordered_map<std::string_view, astg_vertex_t*> places;
    std::unordered_map<trans_key, astg_vertex_t*, trans_key_hash> transitions;
    std::unordered_map<std::string_view, astg_signal_t*> signals;
};

namespace {

// Appends a vertex to the chain of its key (creation order).
template <typename Map, typename Key> void chain_add(Map& map, const Key& key, astg_vertex_t* v) {
    v->next_same_name = nullptr;
    auto [found, added] = map.emplace(key, v);
    if (added)
        return;
    astg_vertex_t* last = found->second;
    while (last->next_same_name)
        last = last->next_same_name;
    last->next_same_name = v;
}

// Takes a vertex out of its chain; a new head is entered under the key
// `key_of` gives for it (a place's key must point into its own name).
template <typename Map, typename Key, typename KeyOf>
void chain_remove(Map& map, const Key& key, astg_vertex_t* v, KeyOf key_of) {
    auto found = map.find(key);
    if (found == map.end())
        return;
    if (found->second == v) {
        astg_vertex_t* next = v->next_same_name;
        map.erase(found);
        if (next)
            map.emplace(key_of(next), next);
        return;
    }
    for (astg_vertex_t* p = found->second; p->next_same_name; p = p->next_same_name)
        if (p->next_same_name == v) {
            p->next_same_name = v->next_same_name;
            return;
        }
}

} // namespace

astg_name_index_t* astg_index_new() { return new astg_name_index_t; }

void astg_index_free(astg_name_index_t* index) { delete index; }

void astg_index_reserve(astg_graph_t* graph, int places, int transitions) {
    graph->names->places.reserve(graph->names->places.size() + places);
    graph->names->transitions.reserve(graph->names->transitions.size() + transitions);
}

void astg_index_add_place(astg_graph_t* graph, astg_vertex_t* place) {
    if (place->name)
        chain_add(graph->names->places, std::string_view(place->name), place);
}

void astg_index_remove_place(astg_graph_t* graph, astg_vertex_t* place) {
    if (place->name)
        chain_remove(graph->names->places, std::string_view(place->name), place,
                     [](astg_vertex_t* next) { return std::string_view(next->name); });
}

astg_vertex_t* astg_index_first_place(astg_graph_t* graph, const char* name) {
    auto found = graph->names->places.find(name);
    return found == graph->names->places.end() ? nullptr : found->second;
}

void astg_index_add_trans(astg_graph_t* graph, astg_vertex_t* trans) {
    chain_add(graph->names->transitions, trans_key{trans->signal, trans->trans_type, trans->copy},
              trans);
}

void astg_index_remove_trans(astg_graph_t* graph, astg_vertex_t* trans) {
    trans_key key{trans->signal, trans->trans_type, trans->copy};
    chain_remove(graph->names->transitions, key, trans, [&](astg_vertex_t*) { return key; });
}

astg_vertex_t* astg_index_first_trans(astg_graph_t* graph, astg_signal_t* signal, int type,
                                      int copy) {
    auto found = graph->names->transitions.find({signal, type, copy});
    return found == graph->names->transitions.end() ? nullptr : found->second;
}

void astg_index_add_signal(astg_graph_t* graph, astg_signal_t* signal) {
    graph->names->signals.emplace(signal->name, signal);
}

void astg_index_remove_signal(astg_graph_t* graph, astg_signal_t* signal) {
    auto found = graph->names->signals.find(signal->name);
    if (found != graph->names->signals.end() && found->second == signal)
        graph->names->signals.erase(found);
}

astg_signal_t* astg_index_signal(astg_graph_t* graph, const char* name) {
    auto found = graph->names->signals.find(name);
    return found == graph->names->signals.end() ? nullptr : found->second;
}
