// Names of a signal's present-state input ("x_") and next-state output
// ("x_next"), and the way back to the signal's own name.
#include <cstring>
#include <string>

#include "astg/astg_internal.h"

namespace {

std::string base_name(const char* name) {
    size_t length = strlen(name);
    if (length > 0 && name[length - 1] == '_')
        return std::string(name, length - 1);
    if (length > 5 && strcmp(name + length - 5, "_next") == 0)
        return std::string(name, length - 5);
    return name;
}

} // namespace

char* bwd_po_name(const char* name) {
    static std::string result;
    result = base_name(name);
    return &result[0];
}

char* bwd_fake_pi_name(const char* name) {
    static std::string result;
    result = base_name(name) + "_";
    return &result[0];
}

char* bwd_fake_po_name(const char* name) {
    static std::string result;
    result = base_name(name) + "_next";
    return &result[0];
}
