// Public interface of the io package.
#pragma once

void init_io();
void end_io();
