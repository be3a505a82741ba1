// Names made acceptable to the FPGA vendor tools: a prefix and a fixed
// replacement of the characters those tools read as syntax.
#include <cstring>
#include <string>

#include "util/util.h"

namespace {

// The result of the last util_map_pathname call; it grows with the name.
std::string& mapped_name() {
    static std::string buffer;
    return buffer;
}

} // namespace

char* util_strchch(char* s, char from, char to) {
    for (char* p = s; *p; p++)
        if (*p == from)
            *p = to;
    return s;
}

char* util_map_pathname(const char* name) {
    /* the prefix: "e_" in place of a leading "*", else "z_" */
    std::string& result = mapped_name();
    result = name[0] == '*' ? "e_" : "z_";
    result += name[0] == '*' ? name + 1 : name;

    /* the characters the tools read as syntax */
    char* text = result.data();
    static const char replaced[][2] = {{'[', '_'}, {']', '_'}, {'{', '_'}, {'}', '_'}, {'\\', '_'},
                                       {'<', 'b'}, {'>', 'b'}, {'/', 'o'}, {'*', 'e'}, {'$', 'S'}};
    for (const auto& pair : replaced)
        util_strchch(text, pair[0], pair[1]);
    return text;
}
