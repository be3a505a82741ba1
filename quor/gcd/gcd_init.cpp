// Start-up and end of the gcd package.
#include "gcd/gcd_internal.h"

void init_gcd() { gcd_register_commands(); }

void end_gcd() {}
