// Public interface of the factor package.
#pragma once

void init_factor();
void end_factor();
