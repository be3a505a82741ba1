// Public interface of the genlib package.
#pragma once

void init_genlib();
void end_genlib();
