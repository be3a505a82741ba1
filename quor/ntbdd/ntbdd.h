// Public interface of the ntbdd package.
#pragma once

void init_ntbdd();
void end_ntbdd();
