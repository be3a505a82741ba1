// The workloads of the network benchmark beside copying and the orders;
// each runs its measurements in child processes and prints its figures.
#pragma once

#include <vector>

// network_sweep of generated networks of the given sizes, with buffer and
// inverter chains among the random nodes; false when a child failed.
bool run_sweep_workload(const std::vector<int>& sizes);

// network_collapse of ripple-carry adders and comparators of 4 to 12 bits;
// false when a child failed.
bool run_collapse_workload();
