// The records of one run of a test-generation command on a network: their
// set-up in the commands' order (records, machines, reachable states) and
// their release on every way out, the time-out included.
#include "atpg/atpg_internal.h"
#include "decomp/decomp.h"
#include "quor.h"
#include "util/util.h"

// Without a limit the timer is not consulted at all, so a run with timeout 0 cannot time out.
bool atpg_run_t::timed_out() const {
    return info->atpg_opt->timeout > 0 && util_time_limit_expired();
}

// The null checks let this serve a run stopped partway, such as one that timed out before
// tested_faults was created. The info record goes after the simulation and sequential records,
// because its options decide whether the product machine part is freed and seq_info_free still
// takes it.
void atpg_run_t::release() {
    if (exdc)
        atpg_release_sim(exdc);
    if (sim)
        atpg_release_sim(sim);
    if (seq) {
        if (info->atpg_opt->use_product_machines)
            seq_info_product_free(seq);
        seq_info_free(info, seq);
    }
    // The list owns its faults, so destroying it frees them too; a fault must therefore not sit in
    // both this list and info->faults.
    if (info->tested_faults)
        lsDestroy(info->tested_faults, (lsFreeFn)free_fault);
    if (info->faults)
        lsDestroy(info->faults, (lsFreeFn)free_fault);
    atpg_free_info(info);
    sm_cleanup();
    fast_avl_cleanup();
}

// The seconds are copied first because release frees the options they come from. The tests and the
// pattern file are also reached through info, so they are dealt with before it goes. The result 1
// is passed on by finish, whose normal result is 0.
int atpg_run_t::time_out() {
    int seconds = info->atpg_opt->timeout;
    atpg_free_tests(info);
    atpg_close_pattern_file(info->atpg_opt);
    release();
    util_time_limit_stop();
    fprintf(quorout, "timeout occurred after %d seconds\n", seconds);
    return 1;
}

void atpg_run_set_up_records(atpg_run_t& run, network_t* network) {
    atpg_info_t* info = run.info;
    run.sim = atpg_sim_sat_info_init(network, info);
    // Only a network with latches gets a sequential record; for others run.seq is left alone and
    // release skips it.
    if (info->seq)
        run.seq = atpg_seq_info_init(info);
    atpg_gen_faults(info);
    atpg_sim_setup(run.sim);
    atpg_comb_sim_setup(run.sim);
    atpg_sat_init(run.sim);
    network_t* dc = network_dc_network(network);
    // External don't-cares are used only for networks without latches. The test of dc comes before
    // atpg_exdc_prepare so that the call never sees a null network.
    if (!info->seq && dc && atpg_exdc_prepare(dc, info)) {
        run.exdc = atpg_sim_sat_info_init(dc, info);
        atpg_sim_setup(run.exdc);
        atpg_comb_sim_setup(run.exdc);
        atpg_exdc_sim_link(run.exdc, run.sim);
        atpg_sat_init(run.exdc);
    }
}

// A false result makes set_up_run fail, and begin then ends the run through time_out. The product
// machine steps build on seq_setup and are skipped under -p or -q, while the reset state is
// recorded in both cases.
bool atpg_run_set_up_machines(atpg_run_t& run, network_t* network) {
    atpg_info_t* info = run.info;
    seq_info_t* seq = run.seq;
    if (!seq_setup(seq, info))
        return false;
    if (info->atpg_opt->use_product_machines) {
        if (!seq_product_setup(info, seq, network))
            return false;
        copy_orig_bdds(seq);
        atpg_product_setup_seq_info(seq);
    }
    record_reset_state(seq, info);
    return true;
}

// Returns the number of rings found by the traversal, or -1 if it did not complete. The traversal
// must come first: the reachable network is built from its reached set and the depth from its
// rings. With 4 rings the result is 4, which random_tests may take as its depth.
int atpg_run_traverse_states(atpg_run_t& run) {
    seq_info_t* seq = run.seq;
    if (calculate_reachable_states(seq) < 0)
        return -1;
    seq->reachable_network = convert_bdd_to_network(seq, seq->good_range->reached);
    int depth = array_length(seq->good_rings);
    atpg_sat_node_info_setup(seq->reachable_network);
    atpg_setup_seq_info(run.info, seq, depth);
    return depth;
}

// Needs info->tested_faults, which random_tests creates. The counter rises before it is used, so
// if random tests left it at 7, this test gets index 8. The fault now belongs to the tested list
// and the test to the run's test set, which frees it when printed or dropped.
void atpg_run_record_tested(atpg_run_t& run, fault_t* fault, sequence_t* test) {
    atpg_info_t* info = run.info;
    run.count++;
    if (run.verbose())
        fprintf(quorout, "Tested\n");
    lsNewEnd(info->tested_faults, (lsGeneric)fault, nullptr);
    test->index = run.count;
    fault->sequence = test;
    atpg_tests_add(info, test);
}

// The caller picks the list the fault joins; the status changes only the message.
void atpg_run_record_untested(atpg_run_t& run, fault_t* fault, lsList_t* faults) {
    if (run.verbose())
        fprintf(quorout, fault->status == FAULT_ABORTED ? "Aborted by SAT\n" : "Untested\n");
    lsNewEnd(faults, (lsGeneric)fault, nullptr);
}

void atpg_run_record_redundant(atpg_run_t& run, fault_t* fault) {
    atpg_info_t* info = run.info;
    if (run.verbose())
        fprintf(quorout, "Redundant\n");
    lsNewEnd(info->redundant_faults, (lsGeneric)fault, nullptr);
    // The table gets its own pattern of node, fanin and value, and only when reverse fault
    // simulation is on.
    if (info->atpg_opt->reverse_fault_sim)
        st_insert(info->redund_table,
                  (char*)new_fault_pattern(fault->node, fault->fanin, fault->value), nullptr);
}

namespace {

// The run record with the options read by `parse`; false after a usage
// error (usage printed, record released). Then the time limit starts and
// the network is decomposed when asked.
bool start_run(atpg_run_t& run, network_t* network, int (*parse)(atpg_info_t*, int, char**),
               void (*usage)(), int argc, char** argv) {
    // The record must exist before parsing, since the parser writes its options into it.
    atpg_info_t* info = atpg_info_init(network);
    run.info = info;
    info->seq = lsLength(network->latch) > 0 ? 1 : 0;
    if (!parse(info, argc, argv)) {
        usage();
        // Only the info record and perhaps an open pattern file exist at this point, so they are
        // released directly, without the full release or a time-out message.
        atpg_close_pattern_file(info->atpg_opt);
        atpg_free_info(info);
        return false;
    }
    atpg_options_t* opt = info->atpg_opt;
    run.verbosity = opt->verbosity;
    if (opt->timeout > 0)
        util_time_limit_start((unsigned)opt->timeout);
    // Changes the caller's network itself, and must do so before set_up_run builds the simulation
    // records and faults from its nodes.
    if (opt->tech_decomp)
        decomp_tech_network(network, 1073741824, 1073741824);
    return true;
}

// The records, the fault list, the machines and the reachable states,
// with their times; false when the time ran out.
bool set_up_run(atpg_run_t& run, network_t* network) {
    /* the records and the fault list */
    atpg_info_t* info = run.info;
    atpg_run_set_up_records(run, network);
    atpg_stats_t* stats = info->statistics;
    atpg_time_info_t* times = info->time_info;
    stats->n_faults = lsLength(info->faults);
    if (run.verbose())
        fprintf(quorout, "%d total faults\n", stats->n_faults);
    if (info->seq && !atpg_run_set_up_machines(run, network))
        return false;
    int t = util_cpu_time();
    // Counted from the start of begin, so option parsing and decomposition are part of the setup
    // time.
    times->setup_time = t - run.start_time;

    /* the reachable states */
    run.depth = 0;
    if (info->seq) {
        run.depth = atpg_run_traverse_states(run);
        // The limit is checked again even after a complete traversal, because the time may have
        // run out in the steps after it.
        if (run.depth < 0 || run.timed_out())
            return false;
    }
    times->traversal_time = util_cpu_time() - t;
    stats->stg_depth = run.depth;
    return true;
}

// Random tests when asked for, else an empty list of tested faults.
void random_tests(atpg_run_t& run) {
    atpg_info_t* info = run.info;
    atpg_options_t* opt = info->atpg_opt;
    int t = util_cpu_time();
    if (opt->rtg) {
        // A network without latches uses depth 1 even if -d gave another value. With latches, -d 5
        // stays 5, and a missing -d with a traversal depth of 4 becomes 4.
        if (!info->seq)
            opt->rtg_depth = 1;
        else if (opt->rtg_depth == -1)
            opt->rtg_depth = run.depth;
        // The counter is passed by address so that tests found later continue the numbering of the
        // random ones.
        info->tested_faults = atpg_random_cover(info, run.sim, run.exdc, 1, &run.count);
        info->statistics->n_rtg_tested = lsLength(info->tested_faults);
    } else {
        // The list must exist even when empty, because later steps append to it and read its
        // length.
        info->tested_faults = lsCreate();
    }
    if (run.verbose())
        fprintf(quorout, "%d faults covered by RTG\n", lsLength(info->tested_faults));
    info->time_info->rtg_time += util_cpu_time() - t;
}

} // namespace

// On false the run has already been released, after a usage error or a time-out, so the caller
// must neither use it nor call finish. On true the caller must end it with finish or time_out.
bool atpg_run_t::begin(network_t* network, int (*parse)(atpg_info_t*, int, char**),
                       void (*usage)(), int argc, char** argv) {
    start_time = util_cpu_time();
    if (!start_run(*this, network, parse, usage, argc, argv))
        return false;
    if (!set_up_run(*this, network)) {
        time_out();
        return false;
    }
    random_tests(*this);
    if (timed_out()) {
        time_out();
        return false;
    }
    return true;
}

// For a fault the caller has taken off its list when the limit strikes. It goes back to the front
// so that the list still holds it at release, and the test, not yet in the test set, is freed
// here. True does not end the run; the caller still has to.
bool atpg_run_t::put_back_if_timed_out(lsList_t* faults, fault_t* fault, sequence_t* test) {
    if (!timed_out())
        return false;
    if (test)
        atpg_free_sequence(test);
    lsNewBegin(faults, (lsGeneric)fault, nullptr);
    return true;
}

// The limit is checked after the reverse simulation, which may itself use up the time; in that
// case no tests are printed. The total time includes writing the pattern file, and the results are
// printed before release frees what they read.
int atpg_run_t::finish() {
    /* the test set shortened */
    if (info->atpg_opt->reverse_fault_sim)
        reverse_fault_simulate(info, sim);
    if (timed_out())
        return time_out();

    /* the pattern file and the results */
    print_and_destroy_sequences(info);
    info->time_info->total_time = util_cpu_time() - start_time;
    atpg_print_results(info, seq);
    release();
    util_time_limit_stop();
    return 0;
}
