// Test stand-in of the remote shell: drops the machine's name and runs the
// rest of its words here.
#include <unistd.h>

#include "standin_common.h"

int main(int argc, char** argv) {
    standin::log_arguments(argc, argv);
    if (argc < 3)
        return 1;
    execvp(argv[2], argv + 2);
    return 127;
}
