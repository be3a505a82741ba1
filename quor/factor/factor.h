// Public interface of the factor package.
#pragma once

void init_factor();
void end_factor();

struct node_t;

// Drops the node's cached factored form.
void factor_invalid(node_t* node);
