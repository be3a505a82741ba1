// Public interface of the stg package.
#pragma once

void init_stg();
void end_stg();
