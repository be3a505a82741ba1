// The search files of a read: another file, found along the open path, read
// with the same parser into the same model table, once per read.
#include <cstdio>

#include "command/command.h"
#include "io/io_internal.h"
#include "util/util.h"

int read_search_file(const char* name, st_table_t* models, st_table_t* search_files,
                     read_parser_t parser, int first_line) {
    /* the file, found along the open path */
    if (!name) {
        read_error("missing file name for search");
        return 0;
    }
    char* path = nullptr;
    FILE* file = com_open_file(name, "r", &path, 1);
    if (!file) {
        FREE(path);
        read_error("search file %s not found", name);
        return 0;
    }

    /* a file already read in this read is skipped */
    int result = 1;
    if (st_lookup(search_files, path, nullptr)) {
        FREE(path);
    } else {
        st_insert(search_files, path, nullptr);

        /* read with its own name and line numbers; its models are never the
           top model */
        char* saved_name = read_filename ? util_strsav(read_filename) : nullptr;
        int saved_lineno = read_lineno;
        read_register_filename(path);
        read_lineno = first_line;
        network_t* not_top = nullptr;
        result = parser(file, models, search_files, &not_top);
        read_register_filename(saved_name);
        read_lineno = saved_lineno;
        FREE(saved_name);
    }
    if (file != stdin)
        fclose(file);
    return result;
}
