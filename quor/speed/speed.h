// Public interface of the speed package.
#pragma once

void init_speed();
void end_speed();
