// Test driver of the synthesis environment: starts it exactly as the
// converter does, runs every line of the script named by its argument through
// the interpreter on one current network (empty at the start), and exits with
// the status of the last line run. A line whose status is -1 or -2 (quit)
// ends the script. With -g the environment starts with the graphics line
// protocol on standard output, as the converter never does; the blocks that
// the start-up itself writes (version, search path, command list) are
// dropped, so that standard output holds only what the script's commands
// write. The driver adds the test commands that the program itself never
// offers (below).
//
//   quor_driver [-g] SCRIPT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "node/node.h"
#include "phase/phase.h"
#include "quor.h"
#include "sparse/sparse.h"

namespace {

// Runs the script's lines; the status of the last line run.
int run_script(FILE* script) {
    network_t* network = network_alloc();
    int status = 0;
    char* line = nullptr;
    size_t capacity = 0;
    for (ssize_t length; (length = getline(&line, &capacity, script)) != -1;) {
        if (length > 0 && line[length - 1] == '\n')
            line[length - 1] = '\0';
        status = com_execute(&network, line);
        if (status == -1 || status == -2)
            break;
    }
    free(line);
    network_free(network);
    return status;
}

// _phase_corrupt name: the next phase search starts with the recorded save
// of that node's row one too high, so that the consistency check fails.
int com_phase_corrupt(network_t**, int argc, char** argv) {
    if (argc != 2) {
        fprintf(quorerr, "usage: _phase_corrupt name\n");
        return 1;
    }
    phase_corrupt_next_save(argv[1]);
    return 0;
}

// The test-only commands, after the environment's own.
void add_test_commands() { com_add_command("_phase_corrupt", com_phase_corrupt, 0); }

// init_quor with the graphics protocol on, its start-up blocks sent nowhere.
void init_quor_with_graphics() {
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    int nowhere = open("/dev/null", O_WRONLY);
    if (saved < 0 || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) {
        perror("quor_driver");
        exit(2);
    }
    close(nowhere);
    init_quor(1);
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
}

} // namespace

int main(int argc, char** argv) {
    int graphics = argc == 3 && strcmp(argv[1], "-g") == 0;
    if (argc != 2 + graphics) {
        fprintf(stderr, "usage: quor_driver [-g] script\n");
        return 2;
    }
    const char* script_name = argv[1 + graphics];
    FILE* script = fopen(script_name, "r");
    if (!script) {
        perror(script_name);
        return 2;
    }

    /* the converter's start-up, with graphics only when asked */
    define_cube_size(64);
    if (graphics)
        init_quor_with_graphics();
    else
        init_quor(0);
    add_test_commands();

    int status = run_script(script);
    fclose(script);

    /* the converter's shut-down */
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return status & 255;
}
