// Public interface of the retime package.
#pragma once

void init_retime();
void end_retime();
