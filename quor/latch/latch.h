// Public interface of the latch package.
#pragma once

void init_latch();
void end_latch();
