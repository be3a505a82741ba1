// The .g reader: keyword lines, signal declarations, the graph section with
// its place and transition lines (guards, delays, positions, point lists),
// and the completion of the graph when the section ends.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "astg/astg_internal.h"
#include "io/io.h"
#include "util/util.h"

namespace {

bool token_is(io_t* stream, const char* text) { return strcmp(stream->token, text) == 0; }

// The end of a line (or of the input) must follow.
void expect_end_of_line(io_t* stream) {
    int c = io_token(stream);
    if (c != '\n' && c != -1)
        io_error(stream, "expecting 'end of line' here");
}

// A whole token read as a number.
bool read_number(const char* text, float* value) {
    char* end;
    double number = strtod(text, &end);
    if (end == text || *end != '\0')
        return false;
    *value = (float)number;
    return true;
}

// The next non-blank character when it is `wanted` (consumed), else given
// back; false then.
bool next_is(io_t* stream, int wanted) {
    int c = io_getc(stream);
    if (c == wanted)
        return true;
    if (c != -1)
        stream->pending = c;
    return false;
}

// The number at `*at` in a bracketed token, blanks skipped around it.
bool number_at(const char** at, float* value) {
    char* end;
    double number = strtod(*at, &end);
    if (end == *at)
        return false;
    *value = (float)number;
    *at = end;
    while (isspace((unsigned char)**at))
        (*at)++;
    return true;
}

// An optional position "(x,y)" of a vertex.
void read_position(io_t* stream, astg_vertex_t* vertex) {
    if (!next_is(stream, '('))
        return;
    stream->pending = '(';
    io_token(stream);
    const char* at = stream->token + 1;
    float x, y;
    if (!number_at(&at, &x)) {
        io_error(stream, "bad x coordinate");
        return;
    }
    if (*at++ != ',') {
        io_error(stream, "expecting ',' here");
        return;
    }
    if (!number_at(&at, &y)) {
        io_error(stream, "bad y coordinate");
        return;
    }
    if (*at != ')') {
        io_error(stream, "expecting ')' here");
        return;
    }
    astg_set_v_locn(vertex, x, y);
}

// An optional point list "(x1,y1,...)" of an arc.
void read_points(io_t* stream, astg_edge_t* edge) {
    if (!next_is(stream, '('))
        return;
    stream->pending = '(';
    io_token(stream);
    if (!edge->spline)
        edge->spline = array_make(float, 0);
    const char* at = stream->token + 1;
    while (true) {
        float value;
        if (!number_at(&at, &value)) {
            io_error(stream, "bad coordinate");
            return;
        }
        array_store_last(float, edge->spline, value);
        if (*at == ',')
            at++;
        else if (*at == ')')
            return;
        else {
            io_error(stream, "expecting ')' here");
            return;
        }
    }
}

// A token of the graph section names a place unless it has a "/", names a
// signal or ends in a sign.
bool names_place(astg_graph_t* graph, const char* token) {
    size_t length = strlen(token);
    return !strchr(token, '/') && !astg_find_named_signal(graph, token) && length > 0 &&
           !strchr("+-*~", token[length - 1]);
}

// The next token of a graph line; the end of input is an error there.
int line_token(io_t* stream) {
    int c = io_token(stream);
    if (c == -1)
        io_error(stream, "unexpected end-of-file");
    return c;
}

// A place line: the transitions it enables, each with a guard and points.
void read_place_line(io_t* stream, astg_graph_t* graph, astg_vertex_t* place) {
    place->is_explicit = 1;
    read_position(stream, place);
    while (stream->error == 0) {
        int c = line_token(stream);
        if (c == '\n' || c == -1)
            return;
        if (astg_debug_flag > 1)
            printf("read place fanout\n");
        astg_vertex_t* trans = find_trans_by_name(stream, graph, 1);
        if (!trans)
            return;
        if (astg_find_edge(place, trans, 0)) {
            io_warn(stream, "Repeated edge to this transition is ignored.");
            continue;
        }
        astg_edge_t* edge = astg_new_edge(place, trans);
        if (next_is(stream, '?')) {
            io_token(stream);
            if (!astg_set_guard(edge, stream->token, stream) && stream->error == 0)
                io_error(stream, "unrecognizable guard");
        }
        if (stream->error == 0)
            read_points(stream, edge);
    }
}

// A transition line: its delay, position and successors.
void read_trans_line(io_t* stream, astg_graph_t* graph, astg_vertex_t* trans) {
    int c = io_getc(stream);
    if (c != -1)
        stream->pending = c;
    if (isdigit(c)) {
        io_token(stream);
        if (!read_number(stream->token, &trans->delay)) {
            io_error(stream, "invalid transition delay value");
            return;
        }
    }
    read_position(stream, trans);
    while (stream->error == 0) {
        c = line_token(stream);
        if (c == '\n' || c == -1)
            return;
        if (!isalpha(c)) {
            io_error(stream, "bad fanout place");
            return;
        }
        if (astg_debug_flag > 1)
            printf("read trans fanout\n");
        if (names_place(graph, stream->token)) {
            astg_vertex_t* place = astg_find_place(graph, stream->token, 1);
            if (astg_find_edge(trans, place, 0)) {
                io_warn(stream, "Repeated edge to this place is ignored.");
                continue;
            }
            read_points(stream, astg_new_edge(trans, place));
        } else {
            astg_vertex_t* next = find_trans_by_name(stream, graph, 1);
            if (!next)
                return;
            astg_vertex_t* place = astg_new_place(graph, nullptr, 0);
            astg_new_edge(trans, place);
            astg_new_edge(place, next);
        }
    }
}

// One line of the graph section starting with a letter.
void read_vertex_line(io_t* stream, astg_graph_t* graph) {
    if (astg_debug_flag > 1)
        printf("enter read_vertex\n");
    io_token(stream);
    if (names_place(graph, stream->token)) {
        read_place_line(stream, graph, astg_find_place(graph, stream->token, 1));
    } else {
        astg_vertex_t* trans = find_trans_by_name(stream, graph, 1);
        if (trans)
            read_trans_line(stream, graph, trans);
    }
    if (astg_debug_flag > 1)
        printf("end read_vertex\n");
}

// A don't-care transition X becomes a dummy D1 into a new place P, on which
// X's signal may toggle any number of times, and a dummy D2 out of P.
void replace_dont_care(astg_graph_t* graph, astg_vertex_t* x) {
    astg_signal_t* dummy = astg_new_sig(graph, ASTG_DUMMY_SIG);
    astg_vertex_t* place = astg_new_place(graph, nullptr, 0);
    astg_vertex_t* d1 = astg_find_trans(graph, dummy->name, ASTG_DUMMY_X, 1, 1);
    astg_new_edge(d1, place);
    for (astg_edge_t* in = x->in_arcs; in; in = in->next_in)
        astg_new_edge(in->tail, d1);
    astg_vertex_t* d2 = astg_find_trans(graph, dummy->name, ASTG_DUMMY_X, 2, 1);
    astg_new_edge(place, d2);
    for (astg_edge_t* out = x->out_arcs; out; out = out->next_out)
        astg_new_edge(d2, out->head);
    astg_vertex_t* toggle = astg_find_trans(graph, x->signal->name, ASTG_TOGGLE_X, x->copy, 1);
    astg_new_edge(place, toggle);
    astg_new_edge(toggle, place);
    astg_delete_trans(x);
}

void warn_unconnected(astg_vertex_t* vertex, const char* name) {
    if (!vertex->in_arcs)
        printf("warning: '%s' has no in edges\n", name);
    if (!vertex->out_arcs)
        printf("warning: '%s' has no out edges\n", name);
}

// The end of the graph section: don't cares replaced, unconnected
// transitions reported, unnamed places named.
void finish_graph(astg_graph_t* graph) {
    std::vector<astg_vertex_t*> dont_cares;
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS && v->trans_type == ASTG_ALL_X)
            dont_cares.push_back(v);
    for (astg_vertex_t* x : dont_cares)
        replace_dont_care(graph, x);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS)
            warn_unconnected(v, astg_trans_name(v));
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE && !v->name) {
            astg_make_place_name(graph, v);
            warn_unconnected(v, astg_place_name(v));
        }
}

// The graph section, up to a line beginning with ".".
void read_graph(io_t* stream, astg_graph_t* graph) {
    while (stream->error == 0) {
        int c = io_getc(stream);
        if (c == '\n')
            continue;
        if (c == '.') {
            stream->pending = c;
            finish_graph(graph);
            return;
        }
        if (c == -1)
            return;
        if (!isalpha(c)) {
            io_error(stream, "bad vertex description");
            return;
        }
        stream->pending = c;
        read_vertex_line(stream, graph);
    }
}

// Signal names of a declaration line, each of the given type.
void read_signals(io_t* stream, astg_graph_t* graph, int type) {
    for (int c; (c = io_token(stream)) != '\n' && c != -1;) {
        if (!isalpha(c) || strpbrk(stream->token, "/-+")) {
            io_error(stream, "invalid signal name");
            return;
        }
        astg_find_signal(graph, stream->token, type, 1);
    }
}

void read_model_name(io_t* stream, astg_graph_t* graph) {
    int c = io_token(stream);
    if (c == '\n' || c == -1) {
        io_error(stream, "no model name specified");
        return;
    }
    FREE(graph->name);
    graph->name = util_strsav(stream->token);
    expect_end_of_line(stream);
}

// One keyword line; false at ".end" or the end of input.
bool read_keyword_line(io_t* stream, astg_graph_t* graph) {
    static const struct {
        const char* keyword;
        int type;
    } declarations[] = {{".inputs", ASTG_INPUT_SIG},
                        {".outputs", ASTG_OUTPUT_SIG},
                        {".internal", ASTG_INTERNAL_SIG},
                        {".dummy", ASTG_DUMMY_SIG}};
    int c = io_token(stream);
    if (c == -1 || token_is(stream, ".end"))
        return false;
    if (c == '\n')
        return true;
    if (token_is(stream, ".model") || token_is(stream, ".name")) {
        read_model_name(stream, graph);
        return true;
    }
    if (token_is(stream, ".note")) {
        io_line_text(stream);
        lsNewEnd(graph->comments, util_strsav(stream->token), nullptr);
        return true;
    }
    for (const auto& declaration : declarations)
        if (token_is(stream, declaration.keyword)) {
            read_signals(stream, graph, declaration.type);
            return true;
        }
    if (token_is(stream, ".graph")) {
        expect_end_of_line(stream);
        if (stream->error == 0)
            read_graph(stream, graph);
        return true;
    }
    if (token_is(stream, ".marking")) {
        astg_read_marking(stream, graph);
        return true;
    }
    io_error(stream, c == '.' ? "unrecognized keyword" : "what is this supposed to be?");
    return false;
}

} // namespace

astg_graph_t* astg_read(FILE* file, const char* name) {
    io_t stream;
    io_open(&stream, file, nullptr);
    astg_graph_t* graph = astg_new(name);
    graph->file_name = util_strsav(name);

    while (stream.error == 0 && read_keyword_line(&stream, graph))
        ;

    if (io_close(&stream) != 0) {
        astg_delete(graph);
        return nullptr;
    }
    graph->saved_change_count = graph->change_count;
    if (astg_debug_flag > 1)
        write_blif(stdout, graph->guards, 0, 0);
    return graph;
}
