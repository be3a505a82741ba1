// util_shell_quote: a file name made safe to place in a shell command line.
#include <cstring>
#include <string>

#include "util/util.h"

namespace {

// Characters the shell reads literally anywhere in a word.
bool is_plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           (c != '\0' && strchr("@%+=:,./_-", c) != nullptr);
}

} // namespace

char* util_shell_quote(const char* name) {
    bool plain = *name != '\0';
    for (const char* c = name; *c && plain; c++)
        plain = is_plain(*c);
    if (plain)
        return util_strsav(name);

    /* single quotes keep everything literal; a quote itself is closed,
       escaped and reopened */
    std::string quoted = "'";
    for (const char* c = name; *c; c++) {
        if (*c == '\'')
            quoted += "'\\''";
        else
            quoted += *c;
    }
    quoted += "'";
    return util_strsav(quoted.c_str());
}
