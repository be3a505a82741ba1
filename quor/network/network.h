// Public interface of the network package.
#pragma once

void init_network();
void end_network();
