// The command-line interpreter: a line is split into commands at ";" outside
// quotes, "#" starts a comment, a leading shell character hands the rest of
// the line to the shell, and every command has its aliases expanded before it
// runs.
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "command/command_internal.h"
#include "quor.h"
#include "util/util.h"

char quor_shell_char = '!';

namespace {

// The most expansions of one typed command; the next one is a loop.
constexpr int alias_limit = 19;

// Reports an alias loop; the command is abandoned.
int alias_loop() {
    fprintf(quorerr, "error -- alias loop\n");
    return 1;
}

bool is_blank(char c) { return isspace((unsigned char)c) != 0; }

// A new copy of the word text [start, end) without its quote characters and
// with every white-space character turned into a blank.
char* copy_word(const char* start, const char* end) {
    char* word = ALLOC(char, end - start + 1);
    char* out = word;
    for (const char* p = start; p < end; ++p) {
        if (*p == '"' || *p == '\'')
            continue;
        *out++ = is_blank(*p) ? ' ' : *p;
    }
    *out = '\0';
    return word;
}

// Appends `count` words to a vector of argc words (the vector grows).
void append_words(int* argc, char*** argv, int count, char** words) {
    *argv = REALLOC(char*, *argv, *argc + count);
    for (int i = 0; i < count; ++i)
        (*argv)[(*argc)++] = words[i];
}

} // namespace

const char* split_line(const char* command, int* argc_p, char*** argv_p) {
    int argc = 0;
    char** argv = ALLOC(char*, 0);
    const char* p = command;

    for (;;) {
        /* a command ends at the line end, at ";" and at "#" */
        while (is_blank(*p))
            ++p;
        if (*p == '\0' || *p == ';' || *p == '#')
            break;

        /* a word ends at white space, ";" or "#" outside quotes */
        const char* start = p;
        bool single_quoted = false, double_quoted = false;
        for (; *p != '\0'; ++p) {
            if (*p == '"')
                double_quoted = !double_quoted;
            else if (*p == '\'')
                single_quoted = !single_quoted;
            else if (!single_quoted && !double_quoted && (is_blank(*p) || *p == ';' || *p == '#'))
                break;
        }
        if (single_quoted || double_quoted)
            fprintf(quorerr, "ignoring unbalanced quote ...\n");

        char* word = copy_word(start, p);
        append_words(&argc, &argv, 1, &word);
    }

    *argc_p = argc;
    *argv_p = argv;
    /* after a ";" the next command follows; after "#" the line is a comment */
    if (*p == ';')
        return p + 1;
    if (*p == '#')
        return p + strlen(p);
    return p;
}

int apply_alias(network_t** network, int* argc_p, char*** argv_p, int* loop_p) {
    if (*loop_p > alias_limit)
        return alias_loop();

    for (;;) {
        char* value;
        if (*argc_p == 0 || !avl_lookup(alias_table, (*argv_p)[0], &value))
            return 0;
        alias_descr_t* alias = (alias_descr_t*)value;
        bool names_itself = strcmp(alias->argv[0], (*argv_p)[0]) == 0;

        /* an expansion counts before its command parts run, so that an alias
           that reaches itself through them meets the limit too */
        if (++*loop_p > alias_limit)
            return alias_loop();

        /* the stored words, copied: a command run below may replace the alias */
        int stored_argc = alias->argc;
        char** stored_argv = ALLOC(char*, stored_argc);
        for (int i = 0; i < stored_argc; ++i)
            stored_argv[i] = util_strsav(alias->argv[i]);

        /* every stored word is split again; command parts before its last
           one run at once, the last part's words take its place */
        int new_argc = 0;
        char** new_argv = ALLOC(char*, 0);
        int status = 0;
        for (int i = 0; i < stored_argc && status == 0; ++i) {
            const char* rest = stored_argv[i];
            while (status == 0) {
                int part_argc;
                char** part_argv;
                rest = split_line(rest, &part_argc, &part_argv);
                if (*rest == '\0') {
                    append_words(&new_argc, &new_argv, part_argc, part_argv);
                    FREE(part_argv);
                    break;
                }
                if (apply_alias(network, &part_argc, &part_argv, loop_p) != 0 ||
                    com_dispatch(network, part_argc, part_argv) != 0)
                    status = 1;
                com_free_argv(part_argc, part_argv);
            }
        }
        com_free_argv(stored_argc, stored_argv);
        if (status != 0) {
            com_free_argv(new_argc, new_argv);
            return 1;
        }

        /* the typed words after the alias name follow */
        append_words(&new_argc, &new_argv, *argc_p - 1, *argv_p + 1);
        FREE((*argv_p)[0]);
        FREE(*argv_p);
        *argc_p = new_argc;
        *argv_p = new_argv;

        if (new_argc == 0 || names_itself)
            return 0;
    }
}

int com_execute(network_t** network, const char* line) {
    /* outside command functions the interrupt signal is ignored */
    signal(SIGINT, SIG_IGN);

    const char* p = line;
    while (*p != '\0') {
        while (is_blank(*p))
            ++p;

        /* the variable sets the escape character; its value stays after unset */
        if (char* shell_char = com_get_flag("shell_char"))
            quor_shell_char = shell_char[0];
        if (quor_shell_char != '\0' && *p == quor_shell_char)
            return system(p + 1);

        int argc;
        char** argv;
        p = split_line(p, &argc, &argv);
        int loop = 0;
        if (apply_alias(network, &argc, &argv, &loop) != 0) {
            com_free_argv(argc, argv);
            return 1;
        }
        int status = com_dispatch(network, argc, argv);
        com_free_argv(argc, argv);
        if (status != 0)
            return status;
    }
    return 0;
}

void com_free_argv(int argc, char** argv) {
    for (int i = 0; i < argc; ++i)
        FREE(argv[i]);
    FREE(argv);
}
