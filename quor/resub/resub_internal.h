// Helpers shared inside the resub package.
#pragma once

#include "resub/resub.h"

// Registers resub.
void resub_register_command();
