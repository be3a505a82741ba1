// Start-up and end of the extract package.
#include "extract/extract.h"

void init_extract() {}

void end_extract() {}
