// util_getopt: the single-letter option parser of every command.
#include <cstdio>
#include <cstring>

#include "util/util.h"

int util_optind = 0;
char* util_optarg = nullptr;

namespace {

// Position just after the last option letter handled in the current word.
char* scan = nullptr;

} // namespace

void util_getopt_reset() {
    util_optarg = nullptr;
    scan = nullptr;
    util_optind = 0;
}

int util_getopt(int argc, char** argv, const char* options) {
    util_optarg = nullptr;

    /* move to the next word when the current one is used up */
    if (!scan || *scan == '\0') {
        if (util_optind == 0)
            util_optind = 1;
        if (util_optind >= argc)
            return -1;
        char* word = argv[util_optind];
        if (word[0] != '-' || word[1] == '\0')
            return -1;
        util_optind++;
        if (strcmp(word, "--") == 0)
            return -1;
        scan = word + 1;
    }

    /* the letter and its place in the option string */
    char letter = *scan++;
    const char* place = letter == ':' ? nullptr : strchr(options, letter);
    if (!place) {
        fprintf(stderr, "%s: unknown option %c\n", argv[0], letter);
        return '?';
    }
    if (place[1] != ':')
        return letter;

    /* its argument: the rest of the word, else the next word */
    if (*scan != '\0') {
        util_optarg = scan;
        scan = nullptr;
        return letter;
    }
    if (util_optind < argc) {
        util_optarg = argv[util_optind++];
        return letter;
    }
    fprintf(stderr, "%s: %c requires an argument\n", argv[0], letter);
    return '?';
}
