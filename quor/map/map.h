// Public interface of the map package.
#pragma once

void init_map();
void end_map();
