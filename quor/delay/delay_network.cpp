// The default delay record of a network. No delay record exists yet, so no
// network holds one: there is nothing to release or copy.
#include "delay/delay.h"

void delay_network_free(network_t* network) {}

void delay_network_dup(network_t* to, network_t* from) {}
