// Test driver of the synthesis environment: starts it exactly as the
// converter does, runs every line of the script named by its argument through
// the interpreter on one current network (empty at the start), and exits with
// the status of the last line run. A line whose status is -1 or -2 (quit)
// ends the script.
//
//   quor_driver SCRIPT
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/command.h"
#include "espresso/espresso.h"
#include "network/network.h"
#include "node/node.h"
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: quor_driver script\n");
        return 2;
    }
    FILE* script = fopen(argv[1], "r");
    if (!script) {
        perror(argv[1]);
        return 2;
    }

    /* the converter's start-up */
    define_cube_size(64);
    init_quor(0);

    int status = run_script(script);
    fclose(script);

    /* the converter's shut-down */
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return status & 255;
}
