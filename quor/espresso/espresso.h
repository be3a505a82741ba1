// Public interface of the two-level minimiser.
#pragma once

// Frees the set-family records kept on the recycling list.
void sf_cleanup();
