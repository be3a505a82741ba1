// Public interface of the graph package.
#pragma once

void init_graph();
void end_graph();
