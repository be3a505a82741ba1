// The encoded network of a state transition graph: the encoded state table
// written as a PLA, minimised by the outside program espresso, read back,
// and closed by one latch per code bit.
#include <cstring>
#include <string>

#include "error/error.h"
#include "io/io.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "stg/stg.h"
#include "stg/stg_internal.h"
#include "util/util.h"

using namespace stg_internal;

namespace {

/* step 4: the encoded state table as a PLA of type fr */
void write_encoded_table(FILE* file, stg_t* stg, int width) {
    fprintf(file, ".type fr\n");
    fprintf(file, ".i %d\n", get_int(stg, STG_NUM_INPUTS) + width);
    fprintf(file, ".o %d\n", get_int(stg, STG_NUM_OUTPUTS) + width);
    for (lsHandle_t* item = g_get_edges(stg)->first; item; item = item->next) {
        edge_t* transition = (edge_t*)item->data;
        fprintf(file, "%s %s %s %s\n", cube_of(transition), encoding_of(g_e_source(transition)),
                encoding_of(g_e_dest(transition)), outputs_of(transition));
    }
    fprintf(file, ".e\n");
}

/* steps 6 to 8: the minimised PLA as a network; null after a message */
network_t* read_minimised(const char* out_name, int mode, int width) {
    read_register_filename(out_name);
    FILE* file = fopen(out_name, "r");
    if (!file) {
        fprintf(quorerr, "error: can not open output file - %s\n", out_name);
        read_register_filename(nullptr);
        return nullptr;
    }
    error_init();
    network_t* network = quor_read_pla(file, mode != 0);
    read_register_filename(nullptr);
    fclose(file);

    /* an answer too narrow for the code cannot carry the latches */
    if (network && (network_num_pi(network) < width || network_num_po(network) < width)) {
        network_free(network);
        network = nullptr;
    }
    if (!network) {
        fprintf(quorerr, "read_blif: error reading PLA\n");
        return nullptr;
    }
    if (*error_string())
        fprintf(quorerr, "%s", error_string());
    if (!network_check(network)) {
        fprintf(quorerr, "%s\n", error_string());
        network_free(network);
        return nullptr;
    }
    return network;
}

/* step 9: a latch per code bit, from the next-state output to the
   present-state input, started from the start state's code; 0 for a code
   character other than 0 and 1 */
int close_latches(network_t* network, const char* start_code, int width) {
    const int skipped = network_num_pi(network) - width;
    for (int i = 0; i < width; i++) {
        if (start_code[i] != '0' && start_code[i] != '1') {
            fprintf(quorerr, "An encoding bit for the start state has an invalid value\n");
            return 0;
        }
    }
    for (int i = 0; i < width; i++) {
        latch_t* latch;
        network_create_latch(network, &latch, network_get_po(network, i),
                             network_get_pi(network, skipped + i));
        latch->initial_value = latch->current_value = start_code[i] - '0';
    }
    return 1;
}

} // namespace

network_t* stg_to_network(stg_t* stg, int mode) {
    /* step 1: an encoded graph */
    if (!stg) {
        fprintf(quorerr, "stg_to_network: no stg specified\n");
        return nullptr;
    }
    vertex_t* start = get_state(stg, STG_START_STATE);
    const char* start_code = start ? encoding_of(start) : nullptr;
    if (!start_code) {
        fprintf(quorerr, "error: FSM has no encoding\n");
        return nullptr;
    }
    const int width = (int)strlen(start_code);

    /* step 2: the files and the program's words */
    if (mode < 0 || mode > 2)
        return nullptr;
    outside_files_t files;
    char* words[] = {(char*)"espresso", (char*)"-o", (char*)"fd", (char*)"-Dso"};
    const int count = mode == 2 ? 4 : 3;
    std::string command = mode == 2 ? "espresso -o fd -Dso" : "espresso -o fd";

    /* steps 3 to 5: the table written, the program run */
    FILE* file = fopen(files.in_name, "w");
    if (!file) {
        fprintf(quorerr, "error: can not open temporary file - %s\n", files.in_name);
        return nullptr;
    }
    write_encoded_table(file, stg, width);
    fclose(file);
    if (run_outside_program(words, count, files.in_name, files.out_name) != 0) {
        fprintf(quorerr, "stg to network program returned non-zero exit status\n%s < %s > %s\n",
                command.c_str(), files.in_name, files.out_name);
        return nullptr;
    }

    /* steps 6 to 9: the answer, closed by the latches */
    network_t* network = read_minimised(files.out_name, mode, width);
    if (!network)
        return nullptr;
    if (!close_latches(network, start_code, width)) {
        network_free(network);
        return nullptr;
    }

    /* step 10 */
    network_set_stg(network, stg);
    return network;
}
