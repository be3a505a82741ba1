// Start-up and end of the phase package.
#include "phase/phase_internal.h"

void init_phase() {
    /* phase, the phase assignment, comes first */

    /* add_inverter */
    phase_register_add_inverter();
}

void end_phase() {}
