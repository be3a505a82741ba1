// The pin records of the tdc delay model and its parameters. The model's
// parameters and its grouping of inputs by arrival are not available yet:
// setting the parameters does nothing, and asking for the model's records
// is a delay error.
#include "delay/delay_internal.h"

void delay_set_tdc_params(const char* file) {}

void compute_tdc_params(node_t* node, int mode) {
    delay_error("tdc delay model is not available yet\n");
}
