// The options shared by the FPGA writers: the minimiser's debug mask and
// the name mode, which both writers leave as their options set them.
#include "espresso/espresso.h"
#include "io/io_internal.h"
#include "node/node.h"

void pld_reset_options() {
    debug = 0;
    name_mode = LONG_NAME_MODE;
}

int pld_take_option(int option) {
    switch (option) {
    case 'd':
        debug = 1;
        return 1;
    case 's':
        name_mode = SHORT_NAME_MODE;
        return 1;
    default:
        return 0;
    }
}
