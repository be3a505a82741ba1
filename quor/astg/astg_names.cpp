// Names of vertices and arcs: transition names and their alpha forms, the
// display names of places, arc names and guard names.
#include <cctype>
#include <string>

#include "astg/astg_internal.h"
#include "util/util.h"

namespace {

// Builds names either as std::string values the caller owns or as char pointers into storage kept
// here. Place and arc names each have their own static holder, so one of each can appear in a
// single printf, but two place names cannot. A vertex without a name yields this shared constant,
// which callers must not write to.
const char unnamed[] = "*unnamed*";

// The text returned by the display-name functions, kept until their next call.
char* held_text(std::string& holder, std::string text) {
    holder = std::move(text);
    return &holder[0];
}

} // namespace

std::string astg_make_trans_name(const char* sig_name, int type, int copy) {
    static const char* const suffix[] = {"", "+", "-", "~", "*", ""};
    // The type indexes the suffix table, so anything outside its range has to be stopped before
    // the lookup.
    if (type < ASTG_POS_X || type > ASTG_DUMMY_X)
        fail(astg_core_unit, __LINE__, "bad trans type");
    std::string name = std::string(sig_name) + suffix[type];
    // Copy 0 gets no number: signal a with suffix + gives "a+", and copy 2 gives "a+/2".
    if (copy > 0)
        name += "/" + std::to_string(copy);
    return name;
}

// "a+/2" becomes "a_plusx2". Different names can share a form, as "a_b" and "axb" do.
std::string astg_make_alpha_name(const char* name) {
    std::string alpha;
    for (const char* c = name; *c; c++) {
        if (isalnum((unsigned char)*c))
            alpha += *c;
        else if (*c == '+')
            alpha += "_plus";
        else if (*c == '-')
            alpha += "_minus";
        else if (*c == '~')
            alpha += "_toggle";
        else
            alpha += 'x';
    }
    return alpha;
}

char* astg_v_name(astg_vertex_t* vertex) {
    return vertex->name ? vertex->name : const_cast<char*>(unnamed);
}

char* astg_trans_name(astg_vertex_t* trans) { return astg_v_name(trans); }

char* astg_place_name(astg_vertex_t* place) {
    static std::string display;
    // Such a place is shown by its neighbours, so it must have an incoming and an outgoing arc.
    if (astg_boring_place(place))
        return held_text(display, std::string("<") + astg_v_name(place->in_arcs->tail) + "," +
                                      astg_v_name(place->out_arcs->head) + ">");
    return held_text(display, astg_v_name(place));
}

char* astg_edge_name(astg_edge_t* edge) {
    static std::string text;
    return held_text(text, std::string("(") + astg_v_name(edge->tail) + "," +
                               astg_v_name(edge->head) + ")");
}

std::string astg_guard_name(astg_edge_t* edge) {
    std::string place = astg_place_name(edge->tail);
    return "guard_" + place + "_" + astg_trans_alpha_name(edge->head);
}
