// Public interface of the pld package.
#pragma once

void init_pld();
void end_pld();
