// Public interface of the astg package.
#pragma once

void init_astg();
void end_astg();
