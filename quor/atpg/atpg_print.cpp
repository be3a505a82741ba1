// Printing of the test-generation commands: fault lines, vectors, the
// results block, and the test-pattern file written (and the test set
// released) at the end of a run.
#include "atpg/atpg_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// Seconds and share of the total of one phase.
void print_time(const char* title, int milliseconds, int total) {
    // A run too short to measure has a total of 0, which would otherwise divide by zero. For 250
    // ms out of 1000 ms the line shows 0.25 and 25.00%.
    double share = total == 0 ? 0.0 : 100.0 * milliseconds / total;
    fprintf(quorout, "%s%.2f\t%.2f%%\n", title, milliseconds * 0.001, share);
}

} // namespace

// A null fanin means the fault sits on the node's output; otherwise it sits on the input fed by
// that fanin. The value picks stuck-at-1 or stuck-at-0.
void atpg_print_fault(FILE* fp, fault_t* fault) {
    fprintf(fp, fault->value ? "S_A_1: NODE: %s " : "S_A_0: NODE: %s ", node_name(fault->node));
    if (fault->fanin)
        fprintf(fp, "\tINPUT: %s\n", node_name(fault->fanin));
    else
        fprintf(fp, "\tOUTPUT\n");
}

// Prints the first count vectors, one per line, and ends them with a blank line that separates one
// test from the next. The count is not checked here against the array, so it must not exceed its
// length. Any nonzero word prints as 1: width 3 with words 1, 0, 4 gives "1 0 1".
void atpg_print_some_vectors(FILE* fp, array_t* vectors, int width, int count) {
    for (int f = 0; f < count; f++) {
        unsigned* vector = array_item(unsigned*, vectors, f);
        for (int w = 0; w < width; w++)
            fprintf(fp, "%c ", vector[w] ? '1' : '0');
        fprintf(fp, "\n");
    }
    fprintf(fp, "\n");
}

void atpg_print_vectors(FILE* fp, array_t* vectors, int width) {
    atpg_print_some_vectors(fp, vectors, width, array_length(vectors));
}

// Must run after print_and_destroy_sequences, which counts n_tests and n_vectors, and before
// release, which frees the fault lists whose lengths are printed here.
void atpg_print_results(atpg_info_t* info, seq_info_t* seq_info) {
    const atpg_stats_t* s = info->statistics;
    const atpg_time_info_t* t = info->time_info;
    // Untested faults are kept in two lists, so their lengths are added: 3 in one and 2 in the
    // other print as 5.
    fprintf(quorout, "faults: %d\ttested: %d\tredundant: %d\tuntested: %d\n", s->n_faults,
            lsLength(info->tested_faults), lsLength(info->redundant_faults),
            lsLength(info->untested_faults) + lsLength(info->final_untested));
    // Below verbosity 2 only the line of totals appears; the breakdown, the times and the size of
    // the test set are left out.
    if (info->atpg_opt->verbosity < 2)
        return;

    /* how the faults were decided */
    fprintf(quorout, "tested by RTG: %d\n", s->n_rtg_tested);
    fprintf(quorout, "comb. red. or all excite states unreachable: %d\tverified red.: %d\n",
            s->n_sat_redundant, s->n_verified_redundant);
    fprintf(quorout, "reused justification sequences: %d\n", s->n_reused_just);
    fprintf(quorout, "random propagations: %d\tsuccessful: %d\n", s->n_random_prop_runs,
            s->n_random_prop_ok);
    fprintf(quorout, "deterministic propagations: %d\n", s->n_deterministic_prop);
    fprintf(quorout, "reused propagation sequences: %d\n", s->n_reused_prop);
    fprintf(quorout, "ff prop. sequence was test in faulty machine: %d\twasn't test: %d\n",
            s->n_ff_prop_test, s->n_ff_prop_not_test);
    fprintf(quorout, "untested by main loop: %d\tverifications performed: %d\n",
            s->n_untested_main, s->n_verifications);

    /* the time of each phase */
    int total = t->total_time;
    // Each share is taken against total_time, which finish stores just before the results are
    // printed. The times are in milliseconds.
    print_time("setup time:\t\t\t", t->setup_time, total);
    print_time("STG traversal time:\t\t", t->traversal_time, total);
    print_time("RTG time:\t\t\t", t->rtg_time, total);
    print_time("SAT clause setup time:\t\t", t->clause_time, total);
    print_time("SAT solve time:\t\t\t", t->sat_time, total);
    print_time("justification time:\t\t", t->just_time, total);
    print_time("random propagation time:\t", t->random_prop_time, total);
    print_time("fault-free propagation time:\t", t->ff_prop_time, total);
    print_time("fault simulation time:\t\t", t->fault_sim_time, total);
    print_time("product machine verification:\t", t->pmt_time, total);
    print_time("reverse fault simulation:\t", t->reverse_sim_time, total);
    fprintf(quorout, "total time:\t\t\t%.2f\n", total * 0.001);

    fprintf(quorout, "number of tests in test set: %d\n", s->n_tests);
    if (info->seq)
        fprintf(quorout, "number of vectors in test set: %d\n", s->n_vectors);
}

// The shared output streams are left open, since the rest of the program still writes to them.
// Clearing fp keeps a second call from closing the same file twice.
void atpg_close_pattern_file(atpg_options_t* opt) {
    if (opt->fp && opt->fp != quorout && opt->fp != stdout)
        fclose(opt->fp);
    opt->fp = nullptr;
    FREE(opt->real_filename);
}

// Used when a run is given up: the tests are dropped without being printed or counted. Walking a
// separate array from atpg_tests_in_order means that removing tests from the run's records does
// not disturb the loop.
void atpg_free_tests(atpg_info_t* info) {
    array_t* tests = atpg_tests_in_order(info);
    for (int i = 0; i < array_length(tests); i++) {
        sequence_t* test = array_item(sequence_t*, tests, i);
        // The test leaves the records before it is freed, so they never hold a pointer to released
        // memory.
        atpg_tests_remove(info, test);
        atpg_free_sequence(test);
    }
    array_free(tests);
}

// Empties the test set whether or not a pattern file was asked for, and adds each test to the
// statistics on the way. Since fp is null without a file, every write has to stay behind
// print_sequences.
void print_and_destroy_sequences(atpg_info_t* info) {
    atpg_options_t* opt = info->atpg_opt;
    FILE* fp = opt->fp;

    /* the header: network and inputs */
    if (opt->print_sequences) {
        fprintf(fp, "atpg test sequences for %s\n", network_name(info->network));
        if (info->control_node_table->num_entries > 0)
            fprintf(fp, "\nNOTE: Ignore setting of clock and other latch control inputs.\n\n");
        fprintf(fp, "inputs:\n");
        lsGen_t* gen;
        node_t* node;
        foreach_primary_input(info->network, gen, node) {
            // The vectors below are printed n_real_pi wide, so inputs that are not real primary
            // inputs must be left out of the heading.
            if (network_is_real_pi(info->network, node))
                fprintf(fp, "%s ", node_name(node));
        }
        fprintf(fp, "\n\n");
    }

    /* every test, then its release */
    array_t* tests = atpg_tests_in_order(info);
    for (int i = 0; i < array_length(tests); i++) {
        sequence_t* test = array_item(sequence_t*, tests, i);
        if (opt->print_sequences)
            atpg_print_vectors(fp, test->vectors, info->n_real_pi);
        // Counting happens here, so tests dropped earlier, for instance by shortening the set, are
        // not included. A test of 4 vectors adds 1 to n_tests and 4 to n_vectors.
        info->statistics->n_tests++;
        info->statistics->n_vectors += array_length(test->vectors);
        // The vectors are printed and measured first, because the test is gone after these two
        // calls.
        atpg_tests_remove(info, test);
        atpg_free_sequence(test);
    }
    array_free(tests);

    if (opt->print_sequences)
        atpg_close_pattern_file(opt);
}
