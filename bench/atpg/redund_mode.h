// The benchmark's red_removal mode.
#pragma once

// red_removal in full and quick mode (with the options given) on copies of
// a function with a redundant consensus term, ripple adders and array
// multipliers: passes, removed nodes, literals, setups, median time of
// three runs; 1 when a result differs from its original.
int run_redund_mode(int argc, char** argv);
