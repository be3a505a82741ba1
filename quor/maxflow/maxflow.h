// Public interface of the maxflow package.
#pragma once

void init_maxflow();
void end_maxflow();
