// Start-up and end of the phase package.
#include "phase/phase.h"

void init_phase() {}

void end_phase() {}
