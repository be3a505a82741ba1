// The marking text "{p1 <a+,b-> p2=2}": places by name or as the implied
// place between two transitions, each with one token or "=N" tokens.
#include <cctype>
#include <cstring>
#include <string>

#include "astg/astg_internal.h"

namespace {

// A token count "=N" (N at least 1) at the end of `text`: N, and the text
// before it through `base`; 0 when there is none.
int count_suffix(const std::string& text, std::string* base) {
    size_t equals = text.rfind('=');
    if (equals == std::string::npos || equals + 1 == text.size() || text.size() - equals > 10)
        return 0;
    for (size_t i = equals + 1; i < text.size(); i++)
        if (!isdigit((unsigned char)text[i]))
            return 0;
    int count = std::stoi(text.substr(equals + 1));
    if (count < 1)
        return 0;
    *base = text.substr(0, equals);
    return count;
}

// A place by name, "p=N" giving N tokens; null after the error.
astg_vertex_t* named_place(io_t* stream, astg_graph_t* graph, int* count) {
    *count = 1;
    astg_vertex_t* place = astg_find_place(graph, stream->token, 0);
    std::string base;
    if (!place && (*count = count_suffix(stream->token, &base)) > 0)
        place = astg_find_place(graph, base.c_str(), 0);
    if (!place)
        io_error(stream, "no place with this name");
    return place;
}

// The implied place of "<t,u>": not explicit, after t and before u (the
// last such in t's arc order); null after an error.
astg_vertex_t* place_between(io_t* stream, astg_graph_t* graph) {
    io_token(stream);
    astg_vertex_t* from = find_trans_by_name(stream, graph, 0);
    if (!from)
        return nullptr;
    if (io_token(stream) != ',') {
        io_error(stream, "expecting ',' here");
        return nullptr;
    }
    io_token(stream);
    astg_vertex_t* to = find_trans_by_name(stream, graph, 0);
    if (!to)
        return nullptr;
    if (io_token(stream) != '>') {
        io_error(stream, "expecting '>' here");
        return nullptr;
    }
    astg_vertex_t* found = nullptr;
    for (astg_edge_t* out = from->out_arcs; out; out = out->next_out) {
        astg_vertex_t* place = out->head;
        if (place->is_explicit)
            continue;
        for (astg_edge_t* next = place->out_arcs; next; next = next->next_out)
            if (next->head == to)
                found = place;
    }
    if (!found)
        io_error(stream, "couldn't find this edge");
    return found;
}

// An "=N" right after a pair: N, else 1.
int pair_count(io_t* stream) {
    int c = io_get(stream);
    if (c != '=') {
        if (c != -1)
            stream->pending = c;
        return 1;
    }
    io_token(stream);
    std::string base;
    int count = count_suffix(std::string("=") + stream->token, &base);
    if (count == 0)
        io_error(stream, "no place with this name");
    return count;
}

} // namespace

void astg_read_marking(io_t* stream, astg_graph_t* graph) {
    graph->has_marking = 1;
    if (io_token(stream) != '{')
        io_error(stream, "expecting '{' here");
    while (stream->error == 0) {
        int c = io_token(stream);
        if (c == '}')
            break;
        astg_vertex_t* place;
        int count;
        if (c == '<') {
            place = place_between(stream, graph);
            count = place ? pair_count(stream) : 0;
        } else {
            place = named_place(stream, graph, &count);
        }
        if (place && count > 0)
            place->tokens = count;
    }
    graph->change_count++;
}
