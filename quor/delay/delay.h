// Public interface of the delay package.
#pragma once

void init_delay();
void end_delay();
