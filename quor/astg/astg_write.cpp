// The .g writer: declarations, one line per place and per transition
// (compact mode leaves out implied places between two transitions), the
// marking and the end.
#include <cstdio>
#include <string>

#include "astg/astg_internal.h"

namespace {

// "%f" without trailing zeros and then without a trailing point.
std::string number_text(float value) {
    // FLT_MAX has 39 digits before the point, so with a sign, the point, six decimals and the
    // final null the text needs at most 48 characters.
    char text[64];
    snprintf(text, sizeof text, "%f", value);
    std::string number = text;
    // The zeros go before the point, and the point ends the loop: 2.500000 becomes 2.5, while
    // 10.000000 becomes "10." and then 10, keeping the zero that belongs to the integer part.
    while (!number.empty() && number.back() == '0')
        number.pop_back();
    if (!number.empty() && number.back() == '.')
        number.pop_back();
    return number;
}

void write_position(astg_vertex_t* vertex, FILE* file) {
    // A vertex at exactly (0,0) gets no position text, so the output does not tell it from a
    // vertex that was never placed.
    if (vertex->x != 0 || vertex->y != 0)
        fprintf(file, " (%s,%s)", number_text(vertex->x).c_str(), number_text(vertex->y).c_str());
}

void write_signals(astg_graph_t* graph, const char* keyword, int type, bool always, FILE* file) {
    bool any = false;
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        any = any || s->type == type;
    // With `always` set, the keyword is written even when no signal has the type, which gives a
    // bare ".inputs" or ".outputs" line.
    if (!any && !always)
        return;
    fputs(keyword, file);
    for (astg_signal_t* s = graph->first_signal; s; s = s->next)
        if (s->type == type)
            fprintf(file, " %s", s->name);
    fputs("\n", file);
}

// A place left out of the compact text.
bool left_out(astg_vertex_t* place, int compact) { return compact && astg_boring_place(place); }

void write_place(astg_vertex_t* place, FILE* file) {
    fputs(astg_v_name(place), file);
    write_position(place, file);
    for (astg_edge_t* out = place->out_arcs; out; out = out->next_out) {
        fprintf(file, " %s", astg_trans_name(out->head));
        if (out->guard_text)
            fprintf(file, " ?%s", out->guard_text);
    }
    fputs("\n", file);
}

void write_trans(astg_vertex_t* trans, int compact, FILE* file) {
    fputs(astg_trans_name(trans), file);
    if (trans->delay != 0)
        fprintf(file, " %s", number_text(trans->delay).c_str());
    write_position(trans, file);
    for (astg_edge_t* out = trans->out_arcs; out; out = out->next_out) {
        astg_vertex_t* place = out->head;
        // An implied place is replaced by the transition behind its first output arc, so
        // astg_boring_place may accept only places that have such an arc. The arc t -> p -> u is
        // then written as "t u".
        fprintf(file, " %s",
                left_out(place, compact) ? astg_trans_name(place->out_arcs->head)
                                         : astg_v_name(place));
    }
    fputs("\n", file);
}

// The marking text, places by display name (compact) or own name (full).
void write_marking(astg_graph_t* graph, int compact, FILE* file) {
    // The separator also records whether a place was written: if it is still "{" after the loop,
    // nothing was marked and "{ }" is printed. One token on p1 and two on p2 give "{p1 p2=2}".
    const char* separator = "{";
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next) {
        if (v->kind != ASTG_PLACE || v->tokens == 0)
            continue;
        fprintf(file, "%s%s", separator, compact ? astg_place_name(v) : astg_v_name(v));
        if (v->tokens > 1)
            fprintf(file, "=%d", v->tokens);
        separator = " ";
    }
    fputs(*separator == '{' ? "{ }\n" : "}\n", file);
}

} // namespace

void astg_write_marking(astg_graph_t* graph, FILE* file) {
    if (graph->has_marking)
        write_marking(graph, 1, file);
}

void astg_write(astg_graph_t* graph, int compact, FILE* file) {
    /* header and declarations */
    fprintf(file, ".model %s\n", graph->name);
    for (lsHandle_t* item = graph->comments->first; item; item = item->next)
        fprintf(file, ".note%s\n", (char*)item->data);
    write_signals(graph, ".inputs", ASTG_INPUT_SIG, true, file);
    write_signals(graph, ".outputs", ASTG_OUTPUT_SIG, true, file);
    write_signals(graph, ".internal", ASTG_INTERNAL_SIG, false, file);
    write_signals(graph, ".dummy", ASTG_DUMMY_SIG, false, file);

    /* the places, then the transitions */
    fputs(".graph\n", file);
    // Place lines carry the arcs out of places and transition lines the arcs into them, so
    // together they give the whole net. Both passes use left_out with the same `compact`, so a
    // place without a line of its own is not named in a transition line either.
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_PLACE && !left_out(v, compact))
            write_place(v, file);
    for (astg_vertex_t* v = graph->first_vertex; v; v = v->next)
        if (v->kind == ASTG_TRANS)
            write_trans(v, compact, file);

    if (graph->has_marking) {
        fputs(".marking ", file);
        write_marking(graph, compact, file);
    }
    fputs(".end\n", file);
}
