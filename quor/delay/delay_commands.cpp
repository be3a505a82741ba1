// The commands of the delay package: print_delay, set_delay and
// constraints. They are not available yet; registering them is a step of
// the package's start-up that registers nothing so far.
#include "delay/delay_internal.h"

void delay_register_commands() {}
