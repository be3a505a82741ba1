// Running one command: lookup in the command table, the saved copy for undo,
// the interrupt handler around the command, its processor time and the
// "autoexec" line after it.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

#include <utility>

#include "command/command_internal.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "util/util.h"

int autoexec = 0;
int g_TimeLast = 0;
int g_TimeTotal = 0;
volatile sig_atomic_t com_interrupted = 0;
volatile sig_atomic_t com_interrupt_fd = 1;

namespace {

// The state transition graph left out of the copy saved for undo while a
// command of COM_REPLACES_STG runs, or null.
stg_t* stg_left_out = nullptr;

const char interrupt_warning[] = "** command warning : data may be corrupted due to CTRL-c.\n"
                                 "            It may cause abnormal termination.\n";

} // namespace

// Runs in signal context: only async-signal-safe calls. The first SIGINT of a
// command leaves the rest ignored, notes the interrupt and warns on quorout's
// descriptor; the command goes on.
void sigterm(int signal_number) {
    int saved_errno = errno;
    signal(SIGINT, SIG_IGN);
    com_interrupted = 1;
    const char* text = interrupt_warning;
    std::size_t left = sizeof interrupt_warning - 1;
    while (left > 0) {
        ssize_t written = write(com_interrupt_fd, text, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        text += written;
        left -= (std::size_t)written;
    }
    errno = saved_errno;
}

int com_dispatch(network_t** network, int argc, char** argv) {
    if (argc == 0)
        return 0;

    char* value;
    if (!avl_lookup(command_table, argv[0], &value)) {
        fprintf(quorerr, "unknown command '%s'\n", argv[0]);
        return 1;
    }
    command_descr_t* command = (command_descr_t*)value;

    /* the copy that undo brings back, without the state transition graph
       for a command that replaces the graph as a whole */
    stg_t* left_out = nullptr;
    stg_t* outer_left_out = stg_left_out; // of a command running this one
    if (command->changes_network) {
        /* a copy waiting for a graph goes, and with it the wait */
        outer_left_out = nullptr;
        if (backup_network)
            network_free(backup_network);
        backup_network = nullptr;
        if (network && *network) {
            if (command->changes_network == COM_REPLACES_STG)
                std::swap(left_out, (*network)->stg);
            backup_network = network_dup(*network);
            if (left_out)
                (*network)->stg = left_out;
        }
    }
    stg_left_out = left_out;

    /* the handler writes past quorout's buffer: empty it first */
    fflush(quorout);
    com_interrupt_fd = fileno(quorout);
    com_interrupted = 0;
    signal(SIGINT, sigterm);

    int started = util_cpu_time();
    int status = command->command_fp(network, argc, argv);
    g_TimeLast += util_cpu_time() - started;

    /* a graph left out that the command kept: the copy gets a copy of it */
    if (stg_left_out && backup_network) {
        backup_network->stg = stg_dup(stg_left_out);
        stg_left_out = nullptr;
    }
    stg_left_out = outer_left_out;

    /* the "autoexec" line after every successful command but its own ones;
       it runs from a copy, since it may set or unset the variable itself */
    char* autoexec_line = com_get_flag("autoexec");
    if (status == 0 && !autoexec && autoexec_line) {
        char* line = util_strsav(autoexec_line);
        autoexec = 1;
        status = com_execute(network, line);
        autoexec = 0;
        FREE(line);
    }

    signal(SIGINT, SIG_IGN);
    return status;
}

void com_undo_copy_takes_stg(stg_t* stg) {
    if (stg && stg == stg_left_out && backup_network) {
        backup_network->stg = stg;
        stg_left_out = nullptr;
        return;
    }
    stg_free(stg);
}
