// The pin records of the tdc delay model. The model's parameters and its
// grouping of inputs by arrival are not available yet: asking for its
// records is a delay error.
#include "delay/delay_internal.h"

void compute_tdc_params(node_t* node, int mode) {
    delay_error("tdc delay model is not available yet\n");
}
