// Public interface of the extract package.
#pragma once

void init_extract();
void end_extract();
