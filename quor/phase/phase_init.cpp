// Start-up and end of the phase package.
#include "phase/phase_internal.h"

void init_phase() {
    /* phase assignment, with its flags cleared */
    phase_trace = 0;
    phase_check = 0;
    phase_register_phase();

    /* add_inverter */
    phase_register_add_inverter();
}

void end_phase() {}
