// Interpreter variables: `set` and `unset`, their lookup by name, and the
// variables whose setting reopens quorout, quorerr and the history file.
#include <cstdio>
#include <cstring>

#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The stream for a redirection value: "" and "-" give the standard stream;
// a file that cannot be created leaves the standard stream in use.
FILE* reopen_stream(FILE* current, FILE* standard, const char* value) {
    if (current != standard)
        fclose(current);
    if (value[0] == '\0' || strcmp(value, "-") == 0)
        return standard;
    FILE* opened = com_open_file(value, "w", nullptr, 0);
    return opened ? opened : standard;
}

// The history file for a value: none for "", else the file opened for writing.
FILE* reopen_history(FILE* current, const char* value) {
    /* a history sent to standard output leaves it open */
    if (current && current != stdout && current != stderr)
        fclose(current);
    if (value[0] == '\0')
        return nullptr;
    return com_open_file(value, "w", nullptr, 0);
}

void remove_variable(const char* name) {
    char* key = (char*)name;
    char* value;
    if (avl_delete(flag_table, &key, &value)) {
        FREE(key);
        FREE(value);
    }
}

void list_variables() {
    avl_generator_t* gen = avl_init_gen(flag_table, AVL_FORWARD);
    char *name, *value;
    while (avl_gen(gen, &name, &value))
        fprintf(quorout, "%s\t%s\n", name, value);
    avl_free_gen(gen);
}

} // namespace

char* com_get_flag(const char* name) {
    char* value;
    return avl_lookup(flag_table, name, &value) ? value : nullptr;
}

int com_set_variable(network_t** network, int argc, char** argv) {
    if (argc == 1) {
        list_variables();
        return 0;
    }
    if (argc > 3) {
        fprintf(quorerr, "usage: set [name] [value]\n");
        return 1;
    }

    const char* name = argv[1];
    const char* value = argc == 3 ? argv[2] : "";
    remove_variable(name);
    avl_insert(flag_table, util_strsav(name), util_strsav(value));

    if (com_graphics_enabled()) {
        char* text = util_strcat3(name, "\t", value);
        com_graphics_exec("quor", "quor", "set", text);
        FREE(text);
    }

    /* the stream variables take effect at once */
    if (strcmp(name, "quorout") == 0 || strcmp(name, "zemout") == 0) {
        quorout = reopen_stream(quorout, stdout, value);
        com_interrupt_fd = fileno(quorout);
    } else if (strcmp(name, "quorerr") == 0 || strcmp(name, "zemerr") == 0) {
        quorerr = reopen_stream(quorerr, stderr, value);
    } else if (strcmp(name, "history") == 0) {
        quorhist = reopen_history(quorhist, value);
    }
    return 0;
}

int com_unset_variable(network_t** network, int argc, char** argv) {
    if (argc == 1) {
        fprintf(quorerr, "usage: unset val1 val2 ...\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i)
        remove_variable(argv[i]);
    return 0;
}
