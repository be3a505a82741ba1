// Aliases: `alias` and `unalias`, and the release of an alias record.
#include <cstdio>

#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

void print_alias(const alias_descr_t* alias) {
    fprintf(quorout, "%s\t", alias->name);
    for (int i = 0; i < alias->argc; ++i)
        fprintf(quorout, " %s", alias->argv[i]);
    fprintf(quorout, "\n");
}

void remove_alias(const char* name) {
    char* key = (char*)name;
    char* value;
    // The table hands back the stored record, which is then freed; an unknown name is passed over
    // silently.
    if (avl_delete(alias_table, &key, &value))
        com_alias_free((alias_descr_t*)value);
}

} // namespace

void com_alias_free(alias_descr_t* alias) {
    com_free_argv(alias->argc, alias->argv);
    // The name also serves as the table's key, so the entry must leave the table before the record
    // is freed.
    FREE(alias->name);
    FREE(alias);
}

int com_alias(network_t** network, int argc, char** argv) {
    /* every alias, in name order */
    if (argc == 1) {
        avl_generator_t* gen = avl_init_gen(alias_table, AVL_FORWARD);
        char *name, *value;
        while (avl_gen(gen, &name, &value))
            print_alias((alias_descr_t*)value);
        avl_free_gen(gen);
        return 0;
    }

    /* one alias, when there is one */
    if (argc == 2) {
        char* value;
        // An unknown name prints nothing and is no error.
        if (avl_lookup(alias_table, argv[1], &value))
            print_alias((alias_descr_t*)value);
        return 0;
    }

    /* a new alias replaces an old one of the same name */
    remove_alias(argv[1]);
    alias_descr_t* alias = ALLOC(alias_descr_t, 1);
    alias->name = util_strsav(argv[1]);
    // The command word and the alias name are left out: "alias ps print_stats -f" has argc 4 and
    // stores 2 words.
    alias->argc = argc - 2;
    alias->argv = ALLOC(char*, alias->argc);
    // The words are copied because com_execute frees its argv after the command. They stay
    // unexpanded here; apply_alias splits them again at each use.
    for (int i = 0; i < alias->argc; ++i)
        alias->argv[i] = util_strsav(argv[i + 2]);
    avl_insert(alias_table, alias->name, (char*)alias);
    return 0;
}

int com_unalias(network_t** network, int argc, char** argv) {
    if (argc < 2) {
        fprintf(quorerr, "usage: unalias name1 name2 ...\n");
        return 1;
    }
    // Names without an alias do not stop the loop or change the status.
    for (int i = 1; i < argc; ++i)
        remove_alias(argv[i]);
    return 0;
}
