// The red_removal command: redundant stuck-at faults replaced by their
// constants one at a time, with a new pass of test generation after each
// removal; tests and aborted faults remembered across passes.
#include <vector>

#include "atpg/atpg_internal.h"
#include "decomp/decomp.h"
#include "quor.h"
#include "util/util.h"

namespace {
// Removes redundant stuck-at faults by repeated passes over the fault list. Each pass generates
// the faults anew, holds back those tested or aborted earlier, and tries the rest with the
// generator, or with the SAT solver alone in quick mode. The first removal that changes the
// network ends the pass with PASS_RESTART, and the run finishes when a pass reaches its end
// without one. All state sits in one redund_run_t: fault lists last for one pass, while the
// pattern tables outlive them by keying on node, fanin and value instead of fault pointers.
int expire_pass = -1;
} // namespace

// The pass number counts from 0, so the initial -1 matches no pass. The command then sets
// util_time_limit_flag at the top of the chosen pass, but redund_run_t::timed_out also requires a
// positive timeout option before it reports expiry.
void atpg_expire_at_pass(int pass) { expire_pass = pass; }

namespace {

void print_usage() {
    fputs("usage: red_removal [-dhnqrRptvy]\n", quorout);
    fputs("-d\tdepth of RTG sequences (default is STG depth)\n", quorout);
    fputs("-h\tuse fast SAT; no non-local implications\n", quorout);
    fputs("-n\tnumber of sequences to fault simulate at one time\n", quorout);
    fputs("\t(default is system word length; n must be less than this length)\n", quorout);
    fputs("-r\tno RTG\n", quorout);
    fputs("-R\tno random propagation\n", quorout);
    fputs("-q\tquick redundancy removal--remove only SNE redundancies\n", quorout);
    fputs("-p\tno product machines, i.e. no fault-free propagation or \n\tgood/faulty PMT\n",
          quorout);
    fputs("-t\tperform tech decomp of network\n", quorout);
    fputs("-v\tverbosity\n", quorout);
    fputs("-y\tlength of random prop sequences (default is 20)\n", quorout);
}

fault_pattern_t pattern_of(fault_t* fault) {
    return fault_pattern_of(fault->node, fault->fanin, fault->value);
}

// The key lives on the stack, which is enough for a lookup because the tables are created with
// st_fpcmp and st_fphash and so match patterns by content, not by address.
bool has_pattern(st_table_t* table, fault_t* fault) {
    fault_pattern_t key = pattern_of(fault);
    return st_lookup(table, (char*)&key, nullptr);
}

// The table keeps the key pointer, so it needs a heap copy that outlives the fault. That copy
// belongs to the table and is released through free_key.
void insert_copy(st_table_t* table, fault_t* fault, char* value) {
    st_insert(table, (char*)new_fault_pattern(fault->node, fault->fanin, fault->value), value);
}

// Callback for st_foreach; returning 0 lets the walk go on. The table holds dangling keys
// afterwards, so it must be freed straight away without another lookup.
int free_key(char* key, char*, char*) {
    FREE(key);
    return 0;
}

// Frees the keys and the table but not the values, which are marks or sequences owned by the test
// set of the run.
void free_pattern_table(st_table_t* table) {
    st_foreach(table, free_key, nullptr);
    st_free_table(table);
}

// PASS_RESTART means the network was changed, so the faults still listed are stale and the next
// pass generates new ones. PASS_DONE ends the run, and PASS_TIMED_OUT abandons it.
enum pass_end_t { PASS_DONE, PASS_RESTART, PASS_TIMED_OUT };

// The records of one run and the state kept across its passes.
struct redund_run_t {
    network_t* network = nullptr;
    atpg_info_t* info = nullptr;
    atpg_sim_sat_info_t* sim = nullptr;
    atpg_sim_sat_info_t* exdc = nullptr;
    seq_info_t* seq = nullptr;
    // Maps a fault pattern to the sequence that tests it, so later passes can simulate known tests
    // before generating new ones.
    st_table_t* old_tests = nullptr;
    // Used as a set: a pattern found here, tested or aborted in the first loop of an earlier pass,
    // keeps its fault out of the next first loop.
    st_table_t* retry_last = nullptr;
    // Maps a pattern to a mark: 0 means it may still be deferred in this pass, 1 means it has had
    // its turn at the end of the list.
    st_table_t* aborted = nullptr;
    lsList_t* held_back = nullptr;
    // Faults the loops gave up on. Later tests are still simulated against them, and the
    // product-machine loop takes what is left.
    lsList_t* hard = nullptr;
    int setups = 0;
    // Starts at 1 so that the first pass builds its records. Later it is 1 only after a removal
    // found by product machine or a change in the number of latches.
    int rebuild = 1;
    // Number of tests waiting in the word vectors, which is also the slot the next generated test
    // goes into.
    int pending = 0;
    bool product_built = false;

    atpg_options_t* opt() const { return info->atpg_opt; }
    bool verbose() const { return opt()->verbosity > 0; }
    // A timeout option of 0 means no limit, whatever the timer says.
    bool timed_out() const { return opt()->timeout > 0 && util_time_limit_expired(); }

    void drop_product() {
        if (product_built)
            seq_info_product_free(seq);
        product_built = false;
    }
    // Clears both pointers after destroying the lists, because the command calls this after each
    // pass and release calls it again.
    void drop_lists() {
        if (held_back)
            lsDestroy(held_back, (lsFreeFn)free_fault);
        if (hard)
            lsDestroy(hard, (lsFreeFn)free_fault);
        held_back = hard = nullptr;
    }
};

// The aborted marks back to 0.
void reset_marks(st_table_t* aborted) {
    st_generator_t* gen = st_init_gen(aborted);
    char* key;
    std::vector<char*> keys;
    while (st_gen(gen, &key, nullptr))
        keys.push_back(key);
    st_free_gen(gen);
    for (char* k : keys)
        st_insert(aborted, k, (char*)0);
}

} // namespace

// Records the fault's current sequence, replacing any older one. st_delete hands back the table's
// own heap key through stored, and that key is inserted again, so a repeated pattern neither leaks
// nor duplicates a key. The fault's sequence must be set before the call.
void save_fault_pattern(st_table_t* old_tests, st_table_t* retry_last, fault_t* fault) {
    fault_pattern_t key = pattern_of(fault);
    char* stored = (char*)&key;
    if (st_delete(old_tests, &stored, nullptr))
        st_insert(old_tests, stored, (char*)fault->sequence);
    else
        insert_copy(old_tests, fault, (char*)fault->sequence);
    if (!st_lookup(retry_last, (char*)&key, nullptr))
        insert_copy(retry_last, fault, nullptr);
}

// Replaces the faulty line by its stuck value: a fault with value 1 becomes a constant 1 node.
// Returns 0 when the network was changed, and 1 for a primary input without fanout, where there is
// nothing to replace; in that case the SAT records and rebuild are left untouched and the caller's
// loop can go on.
int remove_redundancy(network_t* network, atpg_sim_sat_info_t* sim, fault_t* fault, int* rebuild) {
    node_t* node = fault->node;
    if (node_num_fanout(node) == 0 && node->type == NODE_PI)
        return 1;
    atpg_sat_free(sim);
    node_t* constant = node_constant(fault->value ? 1 : 0);
    network_add_node(network, constant);
    // With a fanin set, the fault sits on that one connection, so other users of the fanin keep
    // the real signal. Without one, it is on the node's output and every fanout must see the
    // constant.
    if (fault->fanin) {
        node_patch_fanin(node, fault->fanin, constant);
    } else {
        // Patching a fanin changes the node's fanout list, so the fanouts are copied before the
        // first patch.
        std::vector<node_t*> fanouts;
        for (int i = 0; i < node_num_fanout(node); i++)
            fanouts.push_back(node_get_fanout(node, i));
        for (node_t* fanout : fanouts)
            node_patch_fanin(fanout, node, constant);
    }
    // The sweep may delete nodes, including the one the fault names, so after this point only the
    // fault's own fields are read.
    network_sweep(network);
    *rebuild = fault->pmt_redundant ? 1 : 0;
    return 0;
}

namespace {

// A tested fault: its test in the test set and remembered; the fault
// freed.
void keep_test(redund_run_t& run, fault_t* fault, sequence_t* test) {
    test->used = 1;
    fault->sequence = test;
    atpg_tests_add(run.info, test);
    save_fault_pattern(run.old_tests, run.retry_last, fault);
    free_fault(fault);
}

// The faults of the lists that the waiting tests detect: their tests
// extracted and remembered, the faults freed.
void simulate_waiting(redund_run_t& run, std::vector<lsList_t*> lists, bool comb, int width) {
    atpg_sim_sat_info_t* sim = run.sim;
    lsList_t* detected = lsCreate();
    for (lsList_t* list : lists)
        concat_lists(detected,
                     comb ? atpg_comb_single_fault_simulate(sim, run.exdc, sim->word_vectors, list)
                          : atpg_seq_single_fault_simulate(sim, run.exdc, sim->word_vectors, list,
                                                           nullptr, 0));
    if (lsLength(detected) > 0)
        extract_test_sequences(run.info, sim, detected, sim->word_vectors, nullptr, width);
    fault_t* fault;
    while (lsDelBegin(detected, (lsGeneric*)&fault) == LS_OK) {
        save_fault_pattern(run.old_tests, run.retry_last, fault);
        free_fault(fault);
    }
    lsDestroy(detected, nullptr);
    reset_word_vectors(sim);
    run.pending = 0;
}

// A redundant fault removed; whether the pass must restart.
bool remove(redund_run_t& run, fault_t* fault) {
    if (run.verbose())
        fprintf(quorout, "Redundant\n");
    int r = remove_redundancy(run.network, run.sim, fault, &run.rebuild);
    free_fault(fault);
    return r == 0;
}

// Takes the fault when it was aborted before and not yet deferred in
// this pass: it goes to the end of the list.
bool defer_aborted(redund_run_t& run, fault_t* fault) {
    fault_pattern_t key = pattern_of(fault);
    char* stored = (char*)&key;
    char* mark;
    if (!st_lookup(run.aborted, (char*)&key, &mark) || mark)
        return false;
    st_delete(run.aborted, &stored, nullptr);
    st_insert(run.aborted, stored, (char*)1);
    lsNewEnd(run.info->faults, (lsGeneric)fault, nullptr);
    return true;
}

// In the first loop the pattern also enters retry_last, so the next pass holds the fault back. In
// the second loop a new pattern gets mark 1 at once, and one already known keeps its mark. Either
// way the fault itself moves to the hard list, which then owns it.
void note_aborted(redund_run_t& run, fault_t* fault, bool second_loop) {
    if (!second_loop) {
        insert_copy(run.aborted, fault, (char*)0);
        if (!has_pattern(run.retry_last, fault))
            insert_copy(run.retry_last, fault, nullptr);
    } else if (!has_pattern(run.aborted, fault)) {
        insert_copy(run.aborted, fault, (char*)1);
    }
    lsNewEnd(run.hard, (lsGeneric)fault, nullptr);
}

// One loop of the full pass over the faults.
pass_end_t full_loop(redund_run_t& run, bool second_loop) {
    atpg_info_t* info = run.info;
    atpg_options_t* opt = run.opt();
    run.pending = 0;
    fault_t* fault;
    while (lsDelBegin(info->faults, (lsGeneric*)&fault) == LS_OK) {
        if (run.timed_out()) {
            // The fault was already taken off, so it goes back on the list to be freed with the
            // others when the run is released.
            lsNewBegin(info->faults, (lsGeneric)fault, nullptr);
            return PASS_TIMED_OUT;
        }
        if (second_loop && defer_aborted(run, fault))
            continue;
        if (run.verbose())
            atpg_print_fault(quorout, fault);
        // Built on the first fault that reaches this point and kept for the rest of the pass;
        // product_built stops a second setup here and in pmt_loop.
        if (second_loop && info->seq && !run.product_built && opt->deterministic_prop &&
            opt->use_product_machines) {
            seq_product_setup(info, run.seq, run.network);
            copy_orig_bdds(run.seq);
            atpg_product_setup_seq_info(run.seq);
            run.product_built = true;
        }
        sequence_t* test = generate_test(fault, info, run.sim, run.seq, run.exdc, run.pending);
        switch (fault->status) {
        case FAULT_TESTED:
            if (run.verbose())
                fprintf(quorout, "Tested\n");
            run.pending++;
            keep_test(run, fault, test);
            // With n_sim_sequences at 32, the 32nd tested fault brings pending to 32, the group is
            // simulated and pending drops to 0. A group that never fills is not simulated by this
            // loop.
            if (run.pending == opt->n_sim_sequences)
                simulate_waiting(run, {info->faults, run.hard}, false, info->n_real_pi);
            break;
        case FAULT_REDUNDANT:
            if (remove(run, fault))
                return PASS_RESTART;
            break;
        case FAULT_ABORTED:
        case FAULT_UNTESTED:
            if (run.verbose())
                fprintf(quorout, "Untested\n");
            note_aborted(run, fault, second_loop);
            break;
        default:
            fail("atpg/com_redund.c", second_loop ? 534 : 426,
                 "bad fault->status returned by generate_test");
        }
    }
    return PASS_DONE;
}

// Product-machine traversal of the faults left in this pass.
pass_end_t pmt_loop(redund_run_t& run) {
    atpg_info_t* info = run.info;
    run.pending = 0;
    fault_t* fault;
    while (lsDelBegin(run.hard, (lsGeneric*)&fault) == LS_OK) {
        if (run.timed_out()) {
            lsNewBegin(run.hard, (lsGeneric)fault, nullptr);
            return PASS_TIMED_OUT;
        }
        if (run.verbose())
            atpg_print_fault(quorout, fault);
        // The second full loop may not have built the product machine, for example when
        // deterministic_prop is off or its fault list was empty.
        if (!run.product_built) {
            seq_product_setup(info, run.seq, run.network);
            copy_orig_bdds(run.seq);
            atpg_product_setup_seq_info(run.seq);
            run.product_built = true;
        }
        sequence_t* test =
            generate_test_using_verification(fault, info, run.sim, run.seq, run.pending);
        // Time may have run out inside the traversal, so the fault's status is not looked at. The
        // test has not joined the test set yet and must be freed here.
        if (run.timed_out()) {
            if (test)
                atpg_free_sequence(test);
            lsNewBegin(run.hard, (lsGeneric)fault, nullptr);
            return PASS_TIMED_OUT;
        }
        switch (fault->status) {
        case FAULT_TESTED:
            if (run.verbose())
                fprintf(quorout, "Tested\n");
            run.pending++;
            keep_test(run, fault, test);
            if (run.pending == run.opt()->n_sim_sequences)
                simulate_waiting(run, {run.hard}, false, info->n_real_pi);
            break;
        case FAULT_REDUNDANT:
            if (remove(run, fault))
                return PASS_RESTART;
            break;
        case FAULT_ABORTED:
        case FAULT_UNTESTED:
            if (run.verbose())
                fprintf(quorout, "Untested by PMT\n");
            // This is the last attempt of the pass, so the fault is dropped without a note in the
            // tables; the next pass, if there is one, generates it again.
            free_fault(fault);
            break;
        default:
            fail("atpg/com_redund.c", 616, "bad fault->status returned by generate_test");
        }
    }
    return PASS_DONE;
}

// The first loop sees only faults without a remembered pattern, so new redundancies can surface
// before effort goes into old faults. Only if it finds none to remove do the held-back faults join
// the list, where the old tests are simulated before the generator runs again.
pass_end_t full_pass(redund_run_t& run) {
    atpg_info_t* info = run.info;
    pass_end_t end = full_loop(run, false);
    if (end == PASS_DONE) {
        /* the faults held back, after the old tests */
        concat_lists(info->faults, run.held_back);
        run.held_back = lsCreate();
        atpg_simulate_old_sequences(info, run.sim, run.exdc, run.old_tests, run.hard);
        if (run.verbose())
            fprintf(quorout, "%d faults remaining after using previous tests\n",
                    lsLength(info->faults) + lsLength(run.hard));
        end = full_loop(run, true);
    }
    if (end == PASS_DONE && info->seq && run.opt()->use_product_machines)
        end = pmt_loop(run);
    // Pairs with atpg_sat_init in partition. After PASS_RESTART remove_redundancy has already
    // freed these records, and after PASS_TIMED_OUT release does it.
    if (end == PASS_DONE)
        atpg_sat_free(run.sim);
    run.drop_product();
    return end;
}

// One loop of the quick pass: the solver alone.
pass_end_t quick_loop(redund_run_t& run, bool second_loop) {
    atpg_info_t* info = run.info;
    atpg_sim_sat_info_t* sim = run.sim;
    run.pending = 0;
    fault_t* fault;
    while (lsDelBegin(info->faults, (lsGeneric*)&fault) == LS_OK) {
        if (run.timed_out()) {
            lsNewBegin(info->faults, (lsGeneric)fault, nullptr);
            return PASS_TIMED_OUT;
        }
        if (second_loop && defer_aborted(run, fault))
            continue;
        if (run.verbose())
            atpg_print_fault(quorout, fault);
        // The solver is shared by all faults, so the clauses of the previous one must go before
        // those of this fault are added.
        sat_reset(sim->sat);
        int n = atpg_network_fault_clauses(sim, run.exdc, run.seq, fault);
        // When a hook is installed and returns nonzero for the fault, the solver is skipped and
        // the fault is handled as aborted.
        int result = atpg_abort_hook && atpg_abort_hook(fault)
                         ? SAT_ABORTED
                         : sat_solve(sim->sat, run.opt()->fast_sat, run.opt()->verbosity);
        switch (result) {
        case SAT_UNSATISFIABLE:
            // remove_redundancy copies this flag into rebuild, so clearing it lets the next pass
            // keep its simulation and sequential records unless the number of latches changes.
            fault->pmt_redundant = 0;
            if (remove(run, fault))
                return PASS_RESTART;
            break;
        case SAT_SATISFIABLE: {
            // pending is passed before it is incremented, so the first test of a group uses slot
            // 0.
            sequence_t* test = derive_comb_test(sim, n, run.pending);
            fault->sequence = test;
            save_fault_pattern(run.old_tests, run.retry_last, fault);
            atpg_tests_add(info, test);
            free_fault(fault);
            if (++run.pending == run.opt()->n_sim_sequences)
                simulate_waiting(run, {info->faults, run.hard}, true, sim->n_pi);
            break;
        }
        case SAT_ABORTED:
            if (run.verbose())
                fprintf(quorout, "Aborted by SAT\n");
            note_aborted(run, fault, second_loop);
            break;
        default:
            fail("atpg/com_redund.c", second_loop ? 853 : 756,
                 "bad fault->status returned by generate_test");
        }
    }
    return PASS_DONE;
}

pass_end_t quick_pass(redund_run_t& run) {
    atpg_info_t* info = run.info;
    pass_end_t end = quick_loop(run, false);
    if (end == PASS_DONE) {
        concat_lists(info->faults, run.held_back);
        run.held_back = lsCreate();
        if (run.verbose())
            fprintf(quorout, "%d faults remaining\n", lsLength(info->faults) + lsLength(run.hard));
        atpg_comb_simulate_old_sequences(info, run.sim, run.exdc, run.old_tests, run.hard);
        if (run.verbose())
            fprintf(quorout, "%d faults remaining after using previous tests\n",
                    lsLength(info->faults) + lsLength(run.hard));
        end = quick_loop(run, true);
    }
    if (end == PASS_DONE)
        atpg_sat_free(run.sim);
    return end;
}

// The sequential record of the network as it is now, without product
// machine; false when the BDD engine gave up.
bool build_seq_record(redund_run_t& run) {
    atpg_info_t* info = run.info;
    if (run.seq)
        seq_info_free(info, run.seq);
    run.setups++;
    run.seq = atpg_seq_info_init(info);
    if (!seq_setup(run.seq, info))
        return false;
    record_reset_state(run.seq, info);
    if (calculate_reachable_states(run.seq) < 0)
        return false;
    run.seq->reachable_network = convert_bdd_to_network(run.seq, run.seq->good_range->reached);
    // The depth is the number of entries in good_rings, so seven rings give a depth of 7, which
    // also becomes the default length for random tests.
    int depth = array_length(run.seq->good_rings);
    info->statistics->stg_depth = depth;
    atpg_sat_node_info_setup(run.seq->reachable_network);
    atpg_setup_seq_info(info, run.seq, depth);
    return true;
}

// The pass's fault list: faults remembered as tested or aborted are held
// back from the first loop.
void partition(redund_run_t& run) {
    atpg_info_t* info = run.info;
    run.held_back = lsCreate();
    run.hard = lsCreate();
    atpg_sat_init(run.sim);
    // Makes exactly as many turns as there were faults at the start, because kept faults are
    // appended to the list being read. With five faults of which two are known, five turns leave
    // three in their old order and move two to held_back.
    for (int n = lsLength(info->faults); n > 0; n--) {
        fault_t* fault;
        lsDelBegin(info->faults, (lsGeneric*)&fault);
        lsNewEnd(has_pattern(run.retry_last, fault) ? run.held_back : info->faults,
                 (lsGeneric)fault, nullptr);
    }
}

// Everything of the run released (the network keeps its removals).
void release(redund_run_t& run) {
    atpg_info_t* info = run.info;
    run.drop_lists();
    run.drop_product();
    if (info->faults) {
        lsDestroy(info->faults, (lsFreeFn)free_fault);
        info->faults = nullptr;
    }
    free_pattern_table(run.old_tests);
    free_pattern_table(run.retry_last);
    free_pattern_table(run.aborted);
    if (run.exdc)
        atpg_release_sim(run.exdc);
    atpg_sat_free(run.sim);
    atpg_comb_sim_unsetup(run.sim);
    atpg_sim_unsetup(run.sim);
    atpg_sim_free(run.sim);
    FREE(run.sim);
    if (run.seq)
        seq_info_free(info, run.seq);
    atpg_free_info(info);
    sm_cleanup();
    fast_avl_cleanup();
}

} // namespace

int com_redundancy_removal(network_t** network_ptr, int argc, char** argv) {
    network_t* network = *network_ptr;
    if (!network || network_num_internal(network) == 0)
        return 0;

    /* the run record and its options */
    int start = util_cpu_time();
    redund_run_t run;
    run.network = network;
    run.info = atpg_info_init(network);
    atpg_info_t* info = run.info;
    info->seq = lsLength(network->latch) > 0 ? 1 : 0;
    // The simulation record and tables do not exist yet, so this exit frees only the pattern file
    // and info instead of calling release.
    if (!set_atpg_options(info, argc, argv)) {
        print_usage();
        atpg_close_pattern_file(info->atpg_opt);
        atpg_free_info(info);
        return 1;
    }
    atpg_options_t* opt = info->atpg_opt;
    if (opt->force_comb)
        info->seq = 0;
    if (opt->timeout > 0)
        util_time_limit_start((unsigned)opt->timeout);
    // Decomposition and sweep change the network, so both come before the simulation record is
    // made for it.
    if (opt->tech_decomp)
        decomp_tech_network(network, 1073741824, 1073741824);
    network_sweep(network);

    run.sim = atpg_sim_sat_info_init(network, info);
    run.old_tests = st_init_table(st_fpcmp, st_fphash);
    run.retry_last = st_init_table(st_fpcmp, st_fphash);
    run.aborted = st_init_table(st_fpcmp, st_fphash);
    network_t* dc = network_dc_network(network);
    // External don't-cares are used only when the run is combinational; otherwise exdc stays null.
    if (!info->seq && dc && atpg_exdc_prepare(dc, info)) {
        run.exdc = atpg_sim_sat_info_init(dc, info);
        atpg_sim_setup(run.exdc);
        atpg_comb_sim_setup(run.exdc);
        atpg_sat_init(run.exdc);
    }

    bool timed_out = false;
    for (int pass = 0;; pass++) {
        if (pass == expire_pass)
            util_time_limit_flag = 1;
        if (run.timed_out()) {
            timed_out = true;
            break;
        }

        /* the records of the network as it is now */
        if (run.rebuild) {
            if (pass > 0)
                atpg_sim_unsetup(run.sim);
            atpg_sim_setup(run.sim);
            if (info->seq && !build_seq_record(run)) {
                timed_out = true;
                break;
            }
        }
        atpg_gen_faults(info);
        atpg_comb_sim_setup(run.sim);
        if (run.exdc)
            atpg_exdc_sim_link(run.exdc, run.sim);
        if (run.verbose())
            fprintf(quorout, "%d total faults\n", lsLength(info->faults));

        /* random tests, first pass only */
        if (pass == 0) {
            // A depth of -1 means none was chosen. The state graph depth is known by now because
            // build_seq_record ran above in the same pass; a combinational run uses 1.
            if (opt->rtg_depth == -1)
                opt->rtg_depth = info->seq ? info->statistics->stg_depth : 1;
            // In quick mode or without random tests an empty list stands in, so the count becomes
            // 0 and the code below needs no special case.
            lsList_t* covered = opt->quick || !opt->rtg
                                    ? lsCreate()
                                    : atpg_random_cover(info, run.sim, run.exdc, 1, nullptr);
            info->statistics->n_rtg_tested = lsLength(covered);
            for (lsHandle_t* item = covered->first; item; item = item->next)
                save_fault_pattern(run.old_tests, run.retry_last, (fault_t*)item->data);
            if (run.verbose())
                fprintf(quorout, "%d faults covered by RTG\n", lsLength(covered));
            lsDestroy(covered, (lsFreeFn)free_fault);
        }
        reset_marks(run.aborted);
        partition(run);

        pass_end_t end = opt->quick ? quick_pass(run) : full_pass(run);
        run.drop_lists();
        if (end == PASS_TIMED_OUT) {
            timed_out = true;
            break;
        }

        /* the end of the pass */
        if (lsLength(network->latch) != info->n_latch) {
            info->n_latch = lsLength(network->latch);
            info->n_pi = network_num_pi(network);
            info->n_po = network_num_po(network);
            if (info->n_latch == 0 && run.seq) {
                seq_info_free(info, run.seq);
                run.seq = nullptr;
                info->seq = 0;
            }
            run.rebuild = 1;
            // old_tests points at sequences of the test set, so it is emptied along with them.
            // retry_last stays, so the same faults are still held back.
            if (opt->quick) {
                atpg_free_tests(info);
                st_foreach(run.old_tests, free_key, nullptr);
                st_free_table(run.old_tests);
                run.old_tests = st_init_table(st_fpcmp, st_fphash);
            }
        }
        lsDestroy(info->faults, (lsFreeFn)free_fault);
        info->faults = nullptr;
        atpg_comb_sim_unsetup(run.sim);
        if (end == PASS_DONE)
            break;
    }

    if (timed_out) {
        // Read now because release frees info, through which the options are reached. Removals
        // made before the timeout stay in the network.
        int seconds = opt->timeout;
        atpg_free_tests(info);
        atpg_close_pattern_file(opt);
        release(run);
        util_time_limit_stop();
        fprintf(quorout, "timeout occurred after %d seconds\n", seconds);
        return 1;
    }

    /* the end of the run */
    info->time_info->total_time = util_cpu_time() - start;
    if (run.verbose()) {
        fprintf(quorout, "number of setups: %d\n", run.setups);
        // The time is kept in milliseconds: 2500 prints as 2.50.
        fprintf(quorout, "total time:\t\t\t%.2f\n", info->time_info->total_time * 0.001);
    }
    // Must run before release, since it needs info and disposes of the test set that release
    // leaves alone.
    print_and_destroy_sequences(info);
    release(run);
    util_time_limit_stop();
    return 0;
}
