// Transition references of the .g text ("a+", "b-/2", "c~", "d*", dummy
// "t/1"), resolved against a graph.
#include <cctype>
#include <cstring>
#include <string>

#include "astg/astg_internal.h"

astg_vertex_t* find_trans_by_name(io_t* stream, astg_graph_t* graph, int create) {
    std::string token = stream->token;

    /* the signal name and the type, by the last sign in the token */
    static const char signs[] = "+-~*";
    std::string signal;
    int type = ASTG_DUMMY_X;
    for (int i = 0; signs[i]; i++) {
        size_t at = token.rfind(signs[i]);
        if (at != std::string::npos) {
            signal = token.substr(0, at);
            type = i + 1;
            break;
        }
    }
    if (type == ASTG_DUMMY_X)
        signal = token.substr(0, token.find('/'));

    /* the copy number after the last "/" */
    int copy = 0;
    size_t slash = token.rfind('/');
    if (slash != std::string::npos) {
        std::string digits = token.substr(slash + 1);
        bool decimal = !digits.empty() && digits.size() < 10;
        for (char c : digits)
            decimal = decimal && isdigit((unsigned char)c);
        if (!decimal) {
            io_error(stream, "unrecognizable copy number");
            return nullptr;
        }
        copy = std::stoi(digits);
    }

    astg_vertex_t* trans = astg_find_trans(graph, signal.c_str(), type, copy, create);
    if (!trans)
        io_error(stream, create ? "no such signal" : "no such transition");
    return trans;
}
