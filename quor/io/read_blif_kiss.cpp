// The state-table lines of a BLIF model: the KISS2 table between
// `.start_kiss` and `.end_kiss`, which becomes the model's state transition
// graph, and the `.code` lines that encode its states.
#include <cstdio>

#include "io/io_internal.h"
#include "network/network.h"
#include "stg/stg.h"
#include "util/util.h"

int read_blif_start_kiss(FILE* file, network_t* network) {
    stg_t* stg;
    if (!read_kiss(file, &stg))
        return 0;

    /* a later table replaces an earlier one */
    stg_free(network_stg(network));
    network_set_stg(network, stg);
    return 1;
}

int read_blif_code(network_t* network) {
    char** words;
    int count = read_wordlist(&words);
    int result = 0;
    if (count != 2) {
        read_error(".code should have exactly 2 arguments");
    } else if (!network_stg(network)) {
        read_error("stg not present, cannot set code");
    } else {
        vertex_t* state = stg_get_state_by_name(network_stg(network), words[0]);
        if (!state) {
            read_error("state %s not present, code cannot be set", words[0]);
        } else {
            stg_set_state_encoding(state, words[1]);
            result = 1;
        }
    }
    FREE(words);
    return result;
}
