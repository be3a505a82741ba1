// Public interface of the resub package.
#pragma once

void init_resub();
void end_resub();
