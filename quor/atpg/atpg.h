// Public interface of the atpg package.
#pragma once

void init_atpg();
void end_atpg();
