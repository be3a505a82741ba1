// Appending the gates of a gate-library file to the current library, for
// readers that bring gates of their own (SLIF library modules).
#include <cstdio>

#include "error/error.h"
#include "genlib/genlib.h"
#include "map/map_internal.h"
#include "util/util.h"

int lib_append_library_file(const char* path) {
    FILE* file = fopen(path, "r");
    if (!file) {
        error_append("error opening temporary file\n");
        return 0;
    }

    /* the library text as BLIF models in a scratch stream */
    FILE* scratch = util_tmpfile();
    if (!scratch) {
        fclose(file);
        error_append("error opening temporary file\n");
        return 0;
    }
    int converted = genlib_parse_library(file, path, scratch, 1);
    fclose(file);

    /* the models into the current library, or a new one made current */
    int loaded = 0;
    if (converted) {
        rewind(scratch);
        loaded = lib_read_blif(scratch, path, 1, 0, &lib_current_library);
    }
    fclose(scratch);
    return loaded;
}
