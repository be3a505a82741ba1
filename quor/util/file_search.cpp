// util_file_search and util_path_search: finding a file along a
// colon-separated directory list without opening it.
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "util/util.h"

namespace {

// Whether fopen(name, mode) would succeed on the existing file `name`, asked
// of the file system instead of opening it: the mode's first letter gives
// read ("r") or write ("w", "a") access, a "+" both. A name that does not
// exist never qualifies, so a write mode creates nothing; a directory
// qualifies for reading only, as with fopen.
bool accessible(const char* name, const char* mode) {
    int wanted;
    switch (mode[0]) {
    case 'r':
        wanted = R_OK;
        break;
    case 'w':
    case 'a':
        wanted = W_OK;
        break;
    default:
        return false;
    }
    if (strchr(mode, '+'))
        wanted = R_OK | W_OK;
    struct stat status;
    if (stat(name, &status) != 0)
        return false;
    if (S_ISDIR(status.st_mode) && (wanted & W_OK))
        return false;
    return access(name, wanted) == 0;
}

} // namespace

char* util_file_search(const char* file, const char* path, const char* mode) {
    if (!path || *path == '\0')
        path = ".";
    if (strcmp(mode, "x") == 0)
        mode = "r";

    /* each piece between colons is a directory; an empty piece is one too */
    char* directories = util_strsav(path);
    char* result = nullptr;
    char* directory = directories;
    while (!result) {
        char* colon = strchr(directory, ':');
        if (colon)
            *colon = '\0';

        char* joined =
            strcmp(directory, ".") == 0 ? util_strsav(file) : util_strcat3(directory, "/", file);
        char* candidate = util_tilde_expand(joined);
        FREE(joined);
        if (accessible(candidate, mode))
            result = candidate;
        else
            FREE(candidate);

        if (!colon)
            break;
        directory = colon + 1;
    }
    FREE(directories);
    return result;
}

char* util_path_search(const char* program) { return util_file_search(program, nullptr, "x"); }
