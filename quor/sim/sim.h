// Public interface of the sim package.
#pragma once

void init_sim();
void end_sim();
