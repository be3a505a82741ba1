// The pure-SAT mode of the benchmark: every fault of the target list gets a
// problem and a solve, without simulation. Circuits of at most 16 inputs
// have every verdict checked by exhaustive simulation: the test vector of a
// detected fault detects it, and no vector detects a redundant fault.
#include "sat_per_fault.h"

#include <cstdio>
#include <string>
#include <vector>

#include "bench_runs.h"
#include "fault_check.h"
#include "util/util.h"

namespace {

// The input words of a solution: free inputs 1, inputs outside the problem 0.
std::vector<fault_check::word_t> solution_words(atpg_sim_sat_info_t* sim, int n_vars) {
    // The result has one word per primary input, in the order of foreach_primary_input. Every bit
    // of a word is the same, so each bit position of the words carries the same test vector.
    std::vector<fault_check::word_t> words;
    network_t* network = sim->network;
    lsGen_t* gen;
    node_t* pi;
    foreach_primary_input(network, gen, pi) {
        fault_check::word_t w = 0;
        // n_vars must be the count that atpg_network_fault_clauses returned for the fault just
        // solved; only that many entries of sat_vars are read. An input found in none of them
        // keeps the 0 set above.
        for (int i = 0; i < n_vars; i++) {
            atpg_sat_var_t var = array_item(atpg_sat_var_t, sim->sat_vars, i);
            if (var.node == pi)
                w = sat_get_value(sim->sat, var.literal) == 0 ? 0 : ~(fault_check::word_t)0;
        }
        words.push_back(w);
    }
    return words;
}

// Solves the faults one after another on a single solver. total_time spans setup, verdict checks
// and cleanup as well, so it is more than clause_time and solve_time together.
sat_counts_t run_one(network_t* network, int fast) {
    sat_counts_t counts;
    double start = bench_runs::cpu_seconds();
    atpg_info_t* info = atpg_info_init(network);
    char* argv[] = {(char*)"atpg"};
    set_atpg_options(info, 1, argv);
    atpg_sim_sat_info_t* sim = atpg_sim_sat_info_init(network, info);
    atpg_gen_faults(info);
    atpg_sim_setup(sim);
    atpg_comb_sim_setup(sim);
    atpg_sat_init(sim);
    // Proving a fault redundant means trying every vector, at most 2^16 = 65536 of them at this
    // limit.
    bool check = network_num_pi(network) <= 16;
    fault_check::simulator_t simulator(network);

    for (lsHandle_t* item = info->faults->first; item; item = item->next) {
        fault_t* fault = (fault_t*)item->data;
        counts.faults++;
        double t = bench_runs::cpu_seconds();
        // The solver is reused, so the previous fault's problem has to go before new clauses come
        // in. The clock is already running, which puts the reset into clause_time.
        sat_reset(sim->sat);
        int n_vars = atpg_network_fault_clauses(sim, nullptr, nullptr, fault);
        double u = bench_runs::cpu_seconds();
        int result = sat_solve(sim->sat, fast, 0);
        double v = bench_runs::cpu_seconds();
        counts.clause_time += u - t;
        counts.solve_time += v - u;
        if (result == SAT_SATISFIABLE)
            counts.detected++;
        else if (result == SAT_UNSATISFIABLE)
            counts.redundant++;
        else
            counts.aborted++;
        // An aborted solve gives no verdict. Without this test the conditional below would treat
        // it as a redundant one.
        if (!check || result == SAT_ABORTED)
            continue;
        // The solution is read here, before the next round resets the solver. Bit 0 is enough for
        // a detected fault because all bit positions hold the same vector.
        bool ok = result == SAT_SATISFIABLE
                      ? (simulator.detecting(solution_words(sim, n_vars), fault->node,
                                             fault->fanin, fault->value) &
                         1) != 0
                      : !simulator.detectable(fault->node, fault->fanin, fault->value);
        if (!ok) {
            counts.failed_checks++;
            printf("CHECK FAILED: %s fault on %s%s%s stuck at %d\n",
                   result == SAT_SATISFIABLE ? "detected" : "redundant", fault->node->name,
                   fault->fanin ? " input " : "", fault->fanin ? fault->fanin->name : "",
                   fault->value);
        }
    }

    // The contents of sim are released before the structure itself, and the fault list before the
    // info that leads to it.
    atpg_sim_unsetup(sim);
    atpg_comb_sim_unsetup(sim);
    atpg_sim_free(sim);
    atpg_sat_free(sim);
    FREE(sim);
    lsDestroy(info->faults, (lsFreeFn)free_fault);
    atpg_free_info(info);
    sm_cleanup();
    fast_avl_cleanup();
    counts.total_time = bench_runs::cpu_seconds() - start;
    return counts;
}

} // namespace

sat_counts_t sat_per_fault_counts(network_t* network, int fast) { return run_one(network, fast); }

// Also returns 1 when a circuit cannot be read; the remaining circuits still run. Options other
// than "-h" are ignored here.
int run_sat_per_fault(int argc, char** argv) {
    std::vector<std::string> options;
    std::vector<bench_runs::job_t> jobs = bench_runs::jobs_of(argc, argv, options);
    int fast = 0;
    for (const std::string& option : options)
        fast = fast || option == "-h";
    printf("%-14s %6s %6s %7s %7s %8s %9s %7s %8s %9s %9s %9s\n", "circuit", "in", "out",
           "nodes", "faults", "detected", "redundant", "aborted", "patterns", "clauses s",
           "solve s", "total s");
    int failed = 0;
    for (const bench_runs::job_t& job : jobs) {
        network_t* network = job.network();
        if (!network) {
            printf("%s: cannot be read\n", job.file.c_str());
            failed = 1;
            continue;
        }
        sat_counts_t c = run_one(network, fast);
        // The patterns column repeats c.detected: without simulation no vector is credited with
        // further faults, so each detected fault counts as one pattern.
        printf("%-14s %6d %6d %7d %7d %8d %9d %7d %8d %9.3f %9.3f %9.3f%s\n",
               network_name(network), network_num_pi(network), network_num_po(network),
               network_num_internal(network), c.faults, c.detected, c.redundant, c.aborted,
               c.detected, c.clause_time, c.solve_time, c.total_time,
               network_num_pi(network) <= 16 ? "  (verdicts checked)" : "");
        failed = failed || c.failed_checks > 0;
        network_free(network);
    }
    return failed;
}
