// The atpg command: stuck-at test generation for the current network with
// the SAT-based generator, the test-pattern file and the results block.
#include "atpg/atpg_internal.h"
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

// Fault simulation of the tests waiting in the word vectors.
void simulate_pending(atpg_run_t& run, int& pending) {
    int start = util_cpu_time();
    fault_simulate(run.info, run.sim, run.exdc, pending);
    reset_word_vectors(run.sim);
    run.info->time_info->fault_sim_time += util_cpu_time() - start;
    pending = 0;
}

// A new test recorded, marked used and waiting for fault simulation.
void record_tested(atpg_run_t& run, fault_t* fault, sequence_t* test, int& pending) {
    atpg_run_record_tested(run, fault, test);
    if (run.info->atpg_opt->fault_sim)
        run.sim->pending_tests[pending++] = test;
    test->used = 1;
}

// The generator on every fault of the list; false on a time-out. The
// first two tests are fault-simulated at once, later ones in groups of
// n_sim_sequences; tests still pending at the end are not simulated.
bool main_loop(atpg_run_t& run) {
    atpg_info_t* info = run.info;
    atpg_options_t* opt = info->atpg_opt;
    int pending = 0, found = 0;
    fault_t* fault;
    while (lsDelBegin(info->faults, (lsGeneric*)&fault) == LS_OK) {
        if (run.put_back_if_timed_out(info->faults, fault))
            return false;
        if (run.verbose())
            atpg_print_fault(quorout, fault);
        sequence_t* test = generate_test(fault, info, run.sim, run.seq, run.exdc, pending);
        if (run.put_back_if_timed_out(info->faults, fault, test))
            return false;
        switch (fault->status) {
        case FAULT_REDUNDANT:
            atpg_run_record_redundant(run, fault);
            break;
        case FAULT_ABORTED:
        case FAULT_UNTESTED:
            atpg_run_record_untested(run, fault, info->untested_faults);
            break;
        case FAULT_TESTED:
            found++;
            record_tested(run, fault, test, pending);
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

// Product-machine traversal of the faults the main loop left untested;
// false on a time-out.
bool pmt_loop(atpg_run_t& run) {
    atpg_info_t* info = run.info;
    atpg_options_t* opt = info->atpg_opt;
    int pending = 0;
    fault_t* fault;
    while (lsDelBegin(info->untested_faults, (lsGeneric*)&fault) == LS_OK) {
        if (run.put_back_if_timed_out(info->untested_faults, fault))
            return false;
        if (run.verbose())
            atpg_print_fault(quorout, fault);
        int t = util_cpu_time();
        sequence_t* test = generate_test_using_verification(fault, info, run.sim, run.seq, pending);
        info->time_info->pmt_time += util_cpu_time() - t;
        if (run.put_back_if_timed_out(info->untested_faults, fault, test))
            return false;
        switch (fault->status) {
        case FAULT_REDUNDANT:
            atpg_run_record_redundant(run, fault);
            break;
        case FAULT_TESTED:
            record_tested(run, fault, test, pending);
            if (opt->fault_sim && pending == opt->n_sim_sequences)
                simulate_pending(run, pending);
            break;
        default:
            fail("atpg/com_atpg.c", 317, "bad fault->status returned by PMT");
        }
        if (run.verbose())
            fprintf(quorout, "%d faults remaining\n", lsLength(info->untested_faults));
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

    /* the run record, its options and records, the reachable states and
       the random tests */
    atpg_run_t run;
    if (!run.begin(network, set_atpg_options, print_usage, argc, argv))
        return 1;
    atpg_info_t* info = run.info;
    atpg_options_t* opt = info->atpg_opt;

    /* the generator on every fault left */
    if (!main_loop(run))
        return run.time_out();
    info->statistics->n_untested_main = lsLength(info->untested_faults);

    /* the faults left, by traversal of the good against the faulty machine */
    if (info->seq && opt->use_product_machines && info->statistics->n_untested_main > 0 &&
        !pmt_loop(run))
        return run.time_out();

    return run.finish();
}
