// Public interface of the decomp package.
#pragma once

void init_decomp();
void end_decomp();
