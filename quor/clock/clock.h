// Public interface of the clock package.
#pragma once

void init_clock();
void end_clock();
