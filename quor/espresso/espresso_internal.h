// Internals of the two-level minimiser shared between its files.
#pragma once

#include "espresso/espresso.h"

// Head of the list of released family records kept for reuse.
extern set_family_t *set_family_garbage;
