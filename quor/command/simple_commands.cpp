// The small built-in commands: echo, quit, time, usage, _which and _iloop.
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "command/command_internal.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

// Each word is followed by a space, the last one too; without arguments only the line end is
// written.
int com_echo(network_t** network, int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        fprintf(quorout, "%s ", argv[i]);
    fprintf(quorout, "\n");
    return 0;
}

// Only the first two characters of a lone argument are compared, so "-sx" also gives -2; any other
// argument list gives -1.
int com_quit(network_t** network, int argc, char** argv) {
    /* -2 leaves without saving */
    if (argc == 2 && strncmp(argv[1], "-s", 2) == 0)
        return -2;
    return -1;
}

int com_time(network_t** network, int argc, char** argv) {
    if (argc != 1) {
        fprintf(quorerr, "usage: time\n");
        return 1;
    }
    // With 1500 ms since the last call and 2000 ms summed before, this prints 1.5 and 3.5 seconds.
    g_TimeTotal += g_TimeLast;
    fprintf(quorout, "elapse: %2.1f seconds, total: %2.1f seconds\n", g_TimeLast * 0.001,
            g_TimeTotal * 0.001);
    // Cleared so that the next call does not add the same interval again.
    g_TimeLast = 0;
    return 0;
}

int com_usage(network_t** network, int argc, char** argv) {
    if (argc != 1) {
        fprintf(quorerr, "usage: usage -- give CPU usage statistics\n");
        return 1;
    }
    util_print_cpu_stats(quorout);
    return 0;
}

int com_which(network_t** network, int argc, char** argv) {
    if (argc != 2)
        return 1;
    char* path;
    // The file is opened only to learn the path that the open_path search settles on.
    FILE* stream = com_open_file(argv[1], "r", &path, 0);
    if (stream) {
        fprintf(quorout, "%s\n", path);
        if (stream != stdin)
            fclose(stream);
    }
    // com_open_file hands out a path even when the open fails, so it is released either way.
    FREE(path);
    return 0;
}

int com_infinite_loop(network_t** network, int argc, char** argv) {
    /* the interpreter saved the network before this command */
    if (network) {
        if (*network)
            network_free(*network);
        *network = nullptr;
    }
    /* only a signal that ends the process stops it */
    for (;;)
        pause();
}
