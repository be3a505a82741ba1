// Start-up and end of the gcd package.
#include "gcd/gcd.h"

void init_gcd() {}

void end_gcd() {}
