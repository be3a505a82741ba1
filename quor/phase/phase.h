// Public interface of the phase package.
#pragma once

void init_phase();
void end_phase();
