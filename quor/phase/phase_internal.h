// Helpers shared inside the phase package.
#pragma once

#include "phase/phase.h"

// Registers add_inverter.
void phase_register_add_inverter();
