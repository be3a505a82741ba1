// The file opener of every command that reads or writes files, with the
// search along "open_path", and the prompting line reader.
#include <cstdio>
#include <cstring>

#include "command/command.h"
#include "quor.h"
#include "util/util.h"

FILE* com_open_file(const char* name, const char* mode, char** path_out, int silent) {
    FILE* stream;
    char* path;

    if (strcmp(name, "-") == 0) {
        /* the standard streams */
        if (strcmp(mode, "w") == 0) {
            stream = stdout;
            path = util_strsav("stdout");
        } else {
            stream = stdin;
            path = util_strsav("stdin");
        }
    } else {
        /* files read with "r" are searched along open_path, then the library */
        path = nullptr;
        char* open_path = com_get_flag("open_path");
        if (strcmp(mode, "r") == 0 && open_path) {
            char* library = quor_library();
            char* search_path = util_strcat3(open_path, ":", library);
            path = util_file_search(name, search_path, "r");
            FREE(search_path);
            FREE(library);
        }
        if (!path)
            path = util_strsav(name);

        stream = fopen(path, mode);
        if (!stream && !silent)
            perror(path);
    }

    if (path_out)
        *path_out = path;
    else
        FREE(path);
    return stream;
}

char* fgets_filec(char* buf, int size, FILE* stream, const char* prompt) {
    if (prompt) {
        fputs(prompt, stdout);
        fflush(stdout);
    }
    return fgets(buf, size, stream);
}
