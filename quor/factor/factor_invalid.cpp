// Dropping a node's cached factored form. No node holds a factored form
// yet, so there is nothing to drop.
#include "factor/factor.h"

void factor_invalid(node_t* node) {}
