// The library modules of SLIF files: a completed `.library` model becomes a
// gate of the current gate library, through a gate text in a temporary file
// that the library loader appends.
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "delay/delay.h"
#include "io/io_internal.h"
#include "map/map.h"
#include "network/network.h"
#include "util/util.h"

namespace {

const char* phase_word(double phase) {
    if (phase == DELAY_PHASE_VALUE_INVERTING)
        return "INV";
    if (phase == DELAY_PHASE_VALUE_NONINVERTING)
        return "NONINV";
    return "UNKNOWN";
}

// The module as one gate of the gate-library text: name, area, the
// output's function, and a PIN line per input (its delay settings when its
// load was given, else the defaults).
void write_gate_text(FILE* file, network_t* network) {
    fprintf(file, "GATE\t\"%s\"\t%g\t", network_name(network),
            network->area_given ? network->area : 1.0);
    write_sop(file, node_get_fanin(network_get_po(network, 0), 0), 0, 1);
    for (lsHandle_t* item = network->pi->first; item; item = item->next) {
        node_t* input = (node_t*)item->data;
        fprintf(file, "PIN\t%s ", input->name);
        double load = delay_get_parameter(input, DELAY_INPUT_LOAD);
        if (load != DELAY_NOT_SET)
            fprintf(file, "%s %g %g %g %g %g %g\n",
                    phase_word(delay_get_parameter(input, DELAY_PHASE)), load,
                    delay_get_parameter(input, DELAY_MAX_INPUT_LOAD),
                    delay_get_parameter(input, DELAY_BLOCK_RISE),
                    delay_get_parameter(input, DELAY_DRIVE_RISE),
                    delay_get_parameter(input, DELAY_BLOCK_FALL),
                    delay_get_parameter(input, DELAY_DRIVE_FALL));
        else
            fprintf(file, "INV 1 999 1 .2 1 .2\n");
    }
}

// Writes the gate text into a new file of its own and appends it to the
// library; the file is removed on every path.
int append_gate(network_t* network) {
    char* path = util_tempnam(nullptr, "slif");
    /* only the file made for us: no creation here */
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    FILE* file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (!file) {
        if (fd >= 0) {
            close(fd);
            unlink(path);
        }
        FREE(path);
        read_error("error opening temporary file");
        return 0;
    }
    write_gate_text(file, network);
    int written = fclose(file) == 0;
    int appended = written && lib_append_library_file(path);
    unlink(path);
    FREE(path);
    if (!written)
        read_error("error opening temporary file");
    return appended;
}

} // namespace

int slif_add_to_library(network_t* network) {
    network_collapse(network);
    std::string saved_name = read_filename ? read_filename : "";
    int had_name = read_filename != nullptr;
    int saved_line = read_lineno;
    int status = append_gate(network);
    read_register_filename(had_name ? saved_name.c_str() : nullptr);
    read_lineno = saved_line;
    return status;
}
