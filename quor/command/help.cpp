// `help`: the list of commands, or the help text of one command through the
// pager, or a help block for the graphics front end.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

int help_usage() {
    fprintf(quorerr, "usage: help [-a] [command]\n");
    return 1;
}

// The command a topic stands for: the first stored word of an alias of that
// name, else the topic itself.
const char* help_topic(const char* word) {
    char* value;
    if (avl_lookup(alias_table, word, &value))
        return ((alias_descr_t*)value)->argv[0];
    return word;
}

bool is_bds_name(const char* name) { return strncmp(name, "bds_", 4) == 0; }

// The command names of one section (with or without leading "_"), `per_line`
// to a line in fields of `width` characters.
void list_section(bool internal, bool bds, const char* format, int per_line) {
    int shown = 0;
    avl_generator_t* gen = avl_init_gen(command_table, AVL_FORWARD);
    char *name, *value;
    while (avl_gen(gen, &name, &value)) {
        if ((name[0] == '_') != internal || is_bds_name(name) != bds)
            continue;
        fprintf(quorout, format, name);
        if (++shown % per_line == 0)
            fprintf(quorout, "\n");
    }
    avl_free_gen(gen);
    if (shown % per_line != 0)
        fprintf(quorout, "\n");
}

} // namespace

int com_help(network_t** network, int argc, char** argv) {
    bool internal = false;
    const char* geometry = nullptr;
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "ag:")) != -1;) {
        if (option == 'a')
            internal = true;
        else if (option == 'g')
            geometry = util_optarg;
        else
            return help_usage();
    }
    int words = argc - util_optind;

    /* the graphics front end shows the text itself */
    if (!internal && com_graphics_enabled()) {
        FILE* stream = com_graphics_open("help", "help", "new");
        if (geometry)
            fprintf(stream, ".geometry\t%s\n", geometry);
        fprintf(stream, ".topic\t%s\n", words == 1 ? help_topic(argv[util_optind]) : "help");
        com_graphics_close(stream);
        return 0;
    }

    /* the list of commands */
    if (words == 0) {
        list_section(internal, false, "%-15s", 5);
        fprintf(quorout, "\nBDS-2 Commands:\n\n");
        list_section(internal, true, "%-25s", 3);
        fprintf(quorout, "\n");
        return 0;
    }
    if (words > 1)
        return help_usage();

    /* one command's text through the pager; the file name reaches the shell
       as one quoted word */
    char* library = quor_library();
    char* file = util_strcat4(library, "/help/", help_topic(argv[util_optind]), ".fmt");
    char* quoted = util_shell_quote(file);
    char* pager_line = util_strcat3("more", " ", quoted);
    fflush(quorout);
    if (system(pager_line) == -1) {
        /* the pager's failure is not reported */
    }
    FREE(pager_line);
    FREE(quoted);
    FREE(file);
    FREE(library);
    return 0;
}
