// The _bdd_verify command: two BLIF files compared with BDDs.
#include <cstdio>

#include "command/command.h"
#include "error/error.h"
#include "io/io.h"
#include "ntbdd/ntbdd_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The network of an opened BLIF file, or NULL (with what was read freed).
network_t* read_network(FILE* file, const char* path) {
    // The reader's file name and line number are globals, so they are set before each read; the
    // name is cleared again once read_blif returns.
    error_init();
    read_register_filename(path);
    read_lineno = 0;
    network_t* network = nullptr;
    int status = read_blif(file, &network);
    read_register_filename(nullptr);
    // A network left behind by a failed read is freed here, so the caller can take NULL as the one
    // sign of failure.
    if (status != 1 && network) {
        network_free(network);
        network = nullptr;
    }
    return network;
}

void close_file(FILE* file) {
    // stdin belongs to the whole process and stays open for later readers.
    if (file && file != stdin)
        fclose(file);
}

} // namespace

int com_bdd_verify(network_t**, int argc, char** argv) {
    /* both files opened */
    char* paths[2] = {nullptr, nullptr};
    FILE* files[2] = {nullptr, nullptr};
    if (argc == 3) {
        files[0] = com_open_file(argv[1], "r", &paths[0], 0);
        if (files[0])
            files[1] = com_open_file(argv[2], "r", &paths[1], 0);
    }
    // A wrong argument count ends here too, since both files are then still NULL.
    if (!files[0] || !files[1]) {
        close_file(files[0]);
        FREE(paths[0]);
        FREE(paths[1]);
        fprintf(quorerr, "usage: %s blif_file1 blif_file2\n", argv[0]);
        return 1;
    }

    /* both read */
    network_t* networks[2] = {nullptr, nullptr};
    int status = 0;
    // A failed first file sets status, which ends the loop before the second is read.
    for (int i = 0; i < 2 && status == 0; i++) {
        networks[i] = read_network(files[i], paths[i]);
        if (!networks[i]) {
            fprintf(quorerr, "%s: error reading network\n", argv[0]);
            const char* errors = error_string();
            if (errors && *errors)
                fputs(errors, quorerr);
            status = 1;
        }
    }

    /* compared */
    if (status == 0) {
        error_init();
        // Order method 0 is order_dfs and verify method 1 compares all outputs in one manager.
        // Differing networks still give status 0: the verdict is only printed.
        int equal = ntbdd_verify_network(networks[0], networks[1], 0, 1);
        fprintf(quorout, "verification %s\n", equal ? "succeeds" : "fails");
    }
    for (int i = 0; i < 2; i++) {
        network_free(networks[i]);
        close_file(files[i]);
        FREE(paths[i]);
    }
    return status;
}
