// Start-up and end of the maxflow package.
#include "maxflow/maxflow.h"

void init_maxflow() {}

void end_maxflow() {}
