// Public interface of the delay package.
#pragma once

struct network_t;
struct delay_network_t;

void init_delay();
void end_delay();

// Releases a network's default delay record; gives `to` a copy of the
// record of `from`.
void delay_network_free(network_t* network);
void delay_network_dup(network_t* to, network_t* from);
