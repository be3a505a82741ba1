// Generated problems of the test-generation SAT solver, timed one by one.
#pragma once

// Implication chains, chained rows, pigeonholes and random three-literal
// rows; one line per problem (or per group of random instances).
void run_sat_workloads();
