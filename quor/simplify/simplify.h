// Public interface of the simplify package.
#pragma once

void init_simplify();
void end_simplify();
