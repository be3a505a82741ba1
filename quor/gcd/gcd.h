// Public interface of the gcd package.
#pragma once

void init_gcd();
void end_gcd();
