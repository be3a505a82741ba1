// Set families and their recycling list.
#include "espresso/espresso.h"

void sf_cleanup() {}
