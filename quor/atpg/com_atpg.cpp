// The atpg command: stuck-at test generation for the current network with
// the SAT-based generator, the test-pattern file and the results block.
#include "atpg/atpg_internal.h"
#include "decomp/decomp.h"
#include "quor.h"
#include "util/util.h"

namespace {

void print_usage() {
    fputs("usage: atpg [-dfFhnrRptvy] [file]\n", quorout);
    fputs("-d\tdepth of RTG sequences (default is STG depth)\n", quorout);
    fputs("-f\tno fault simulation\n", quorout);
    fputs("-F\tno reverse fault simulation\n", quorout);
    fputs("-h\tuse fast SAT; no non-local implications\n", quorout);
    fputs("-n\tnumber of sequences to fault simulate at one time\n", quorout);
    fputs("\t(default is system word length; n must be less than this length)\n", quorout);
    fputs("-r\tno RTG\n", quorout);
    fputs("-R\tno random propagation\n", quorout);
    fputs("-p\tno product machines, i.e. no fault-free propagation or \n\tgood/faulty PMT\n",
          quorout);
    fputs("-t\tperform tech decomp of network\n", quorout);
    fputs("-v\tverbosity\n", quorout);
    fputs("-y\tlength of random prop sequences (default is 20)\n", quorout);
    fputs("file\toutput file for test patterns\n", quorout);
}

// The records of one run, released together on every way out.
struct atpg_run_t {
    atpg_info_t* info = nullptr;
    atpg_sim_sat_info_t* sim = nullptr;
    atpg_sim_sat_info_t* exdc = nullptr;
    int verbosity = 0;

    bool verbose() const { return verbosity > 0; }
    bool timed_out() const { return info->atpg_opt->timeout > 0 && util_time_limit_expired(); }

    void release() {
        if (exdc)
            atpg_release_sim(exdc);
        if (sim)
            atpg_release_sim(sim);
        if (info->tested_faults)
            lsDestroy(info->tested_faults, (lsFreeFn)free_fault);
        if (info->faults)
            lsDestroy(info->faults, (lsFreeFn)free_fault);
        atpg_free_info(info);
        sm_cleanup();
        fast_avl_cleanup();
    }

    // The end of a run whose time ran out: everything released, the
    // pattern file left as opened, the message; status 1.
    int time_out() {
        int seconds = info->atpg_opt->timeout;
        atpg_free_tests(info);
        atpg_close_pattern_file(info->atpg_opt);
        release();
        util_time_limit_stop();
        fprintf(quorout, "timeout occurred after %d seconds\n", seconds);
        return 1;
    }
};

// The set-up of the network's records, and of its don't-care network's
// when it has a usable one.
void set_up_records(atpg_run_t& run, network_t* network) {
    atpg_info_t* info = run.info;
    run.sim = atpg_sim_sat_info_init(network, info);
    atpg_gen_faults(info);
    atpg_sim_setup(run.sim);
    atpg_comb_sim_setup(run.sim);
    atpg_sat_init(run.sim);
    network_t* dc = network_dc_network(network);
    if (!info->seq && dc && atpg_exdc_prepare(dc, info)) {
        run.exdc = atpg_sim_sat_info_init(dc, info);
        atpg_sim_setup(run.exdc);
        atpg_comb_sim_setup(run.exdc);
        atpg_exdc_sim_link(run.exdc, run.sim);
        atpg_sat_init(run.exdc);
    }
}

// Fault simulation of the tests waiting in the word vectors.
void simulate_pending(atpg_run_t& run, int& pending) {
    int start = util_cpu_time();
    fault_simulate(run.info, run.sim, run.exdc, pending);
    reset_word_vectors(run.sim);
    run.info->time_info->fault_sim_time += util_cpu_time() - start;
    pending = 0;
}

// The generator on every fault of the list; false on a time-out. The
// first two tests are fault-simulated at once, later ones in groups of
// n_sim_sequences; tests still pending at the end are not simulated.
bool main_loop(atpg_run_t& run, int& count) {
    atpg_info_t* info = run.info;
    atpg_options_t* opt = info->atpg_opt;
    int pending = 0, found = 0;
    fault_t* fault;
    while (lsDelBegin(info->faults, (lsGeneric*)&fault) == LS_OK) {
        if (run.timed_out()) {
            lsNewBegin(info->faults, (lsGeneric)fault, nullptr);
            return false;
        }
        if (run.verbose())
            atpg_print_fault(quorout, fault);
        sequence_t* test = generate_test(fault, info, run.sim, nullptr, run.exdc, pending);
        switch (fault->status) {
        case FAULT_REDUNDANT:
            if (run.verbose())
                fprintf(quorout, "Redundant\n");
            lsNewEnd(info->redundant_faults, (lsGeneric)fault, nullptr);
            if (opt->reverse_fault_sim)
                st_insert(info->redund_table,
                          (char*)new_fault_pattern(fault->node, fault->fanin, fault->value),
                          nullptr);
            break;
        case FAULT_ABORTED:
            if (run.verbose())
                fprintf(quorout, "Aborted by SAT\n");
            lsNewEnd(info->untested_faults, (lsGeneric)fault, nullptr);
            break;
        case FAULT_UNTESTED:
            if (run.verbose())
                fprintf(quorout, "Untested\n");
            lsNewEnd(info->untested_faults, (lsGeneric)fault, nullptr);
            break;
        case FAULT_TESTED:
            count++;
            found++;
            if (run.verbose())
                fprintf(quorout, "Tested\n");
            if (opt->fault_sim)
                run.sim->pending_tests[pending++] = test;
            lsNewEnd(info->tested_faults, (lsGeneric)fault, nullptr);
            test->used = 1;
            test->index = count;
            fault->sequence = test;
            atpg_tests_add(info, test);
            if (opt->fault_sim && (pending == opt->n_sim_sequences || found <= 2))
                simulate_pending(run, pending);
            break;
        default:
            fail("atpg/com_atpg.c", 248, "bad fault->status returned by generate_test");
        }
        if (run.verbose())
            fprintf(quorout, "%d faults remaining\n",
                    lsLength(info->faults) + lsLength(info->untested_faults));
    }
    return true;
}

} // namespace

void atpg_release_sim(atpg_sim_sat_info_t* sim) {
    atpg_sim_unsetup(sim);
    atpg_comb_sim_unsetup(sim);
    atpg_sim_free(sim);
    atpg_sat_free(sim);
    FREE(sim);
}

int com_atpg(network_t** network_ptr, int argc, char** argv) {
    network_t* network = *network_ptr;
    if (!network || network_num_internal(network) == 0)
        return 0;

    /* the run record and its options */
    int start = util_cpu_time();
    atpg_run_t run;
    run.info = atpg_info_init(network);
    atpg_info_t* info = run.info;
    info->seq = lsLength(network->latch) > 0 ? 1 : 0;
    if (!set_atpg_options(info, argc, argv)) {
        print_usage();
        atpg_close_pattern_file(info->atpg_opt);
        atpg_free_info(info);
        return 1;
    }
    atpg_options_t* opt = info->atpg_opt;
    run.verbosity = opt->verbosity;
    if (info->seq) {
        fprintf(quorout, "atpg: sequential networks are not supported yet\n");
        atpg_close_pattern_file(opt);
        atpg_free_info(info);
        return 1;
    }
    /* random test generation, fault simulation and reverse fault
       simulation come later */
    opt->rtg = 0;
    opt->fault_sim = 0;
    opt->reverse_fault_sim = 0;
    if (opt->timeout > 0)
        util_time_limit_start((unsigned)opt->timeout);
    if (opt->tech_decomp)
        decomp_tech_network(network, 1073741824, 1073741824);

    /* the records and the fault list */
    set_up_records(run, network);
    atpg_stats_t* stats = info->statistics;
    atpg_time_info_t* times = info->time_info;
    stats->n_faults = lsLength(info->faults);
    if (run.verbose())
        fprintf(quorout, "%d total faults\n", stats->n_faults);
    int t = util_cpu_time();
    times->setup_time = t - start;
    times->traversal_time = 0;
    stats->stg_depth = 0;

    /* random test generation */
    int count = 0;
    if (opt->rtg) {
        opt->rtg_depth = 1;
        info->tested_faults = atpg_random_cover(info, run.sim, run.exdc, 1, &count);
        stats->n_rtg_tested = lsLength(info->tested_faults);
    } else {
        info->tested_faults = lsCreate();
    }
    if (run.verbose())
        fprintf(quorout, "%d faults covered by RTG\n", lsLength(info->tested_faults));
    times->rtg_time = util_cpu_time() - t;

    /* the generator on every fault left */
    if (run.timed_out() || !main_loop(run, count))
        return run.time_out();
    stats->n_untested_main = lsLength(info->untested_faults);

    /* the test set shortened */
    if (opt->reverse_fault_sim)
        reverse_fault_simulate(info, run.sim);
    if (run.timed_out())
        return run.time_out();

    /* the pattern file and the results */
    print_and_destroy_sequences(info);
    times->total_time = util_cpu_time() - start;
    atpg_print_results(info, nullptr);
    run.release();
    util_time_limit_stop();
    return 0;
}
