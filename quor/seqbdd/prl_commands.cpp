// The commands env_seq_dc, env_verify_fsm, remove_latches, equiv_nets, remove_dep and free_dc.
#include <cstdlib>
#include <string>

#include "command/command.h"
#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// Each command parses its words, checks the current network and leaves the real work to a Prl_
// function, whose outcome becomes the command's status where it returns one. Parsing comes first
// because it sets util_optind, from which the commands tell how many words follow the options.
// Networks read from a file belong to the command that read them and are freed before it returns.
void remove_dep_usage() {
    fprintf(quorerr, "remove_dep [-o] [-v verbosity_level] <input> <output list>\n");
    fprintf(quorerr, "\t[-o] inserts a one instead of a zero\n");
}

// extract_seq_dc with its default options, under the caller's time limit
// when one was given.
int run_extract_seq_dc(network_t** network, int timeout) {
    // The command is built as text, since com_execute takes a command line: a timeout of 60 gives
    // "extract_seq_dc -t 60", and 0 gives the bare name.
    std::string line = "extract_seq_dc";
    if (timeout > 0)
        line += " -t " + std::to_string(timeout);
    return com_execute(network, line.c_str());
}

} // namespace

// Takes at most one network name. With none, or with one that can't be read, the work goes to
// extract_seq_dc, and of the parsed options only the timeout is carried over.
int com_extract_env_seq_dc(network_t** network, int argc, char** argv) {
    prl_options_t options;
    if (Prl_FillOptions(&options, &argc, &argv) != 0) {
        Prl_PrintUsage("env_seq_dc", "<network>");
        return 1;
    }
    // Without a network, internal nodes or latches the command ends with status 0, before the
    // number of names is checked or a file is read.
    if (no_current_network(*network) || network_num_internal(*network) == 0 ||
        lsLength((*network)->latch) == 0)
        return 0;
    if (argc == util_optind) {
        fprintf(quorerr, "Warning: no network specified as argument\n");
        fprintf(quorerr, "\"extract_seq_dc\" is being called instead\n");
        return run_extract_seq_dc(network, options.timeout);
    }
    if (argc - util_optind > 1) {
        Prl_PrintUsage("env_seq_dc", "<network>");
        return 1;
    }
    network_t* env = read_second_network(argv[util_optind]);
    if (!env) {
        fprintf(quorerr, "Warning: can't read network \"%s\";", argv[util_optind]);
        fprintf(quorerr, "\"extract_seq_dc\" is being called instead\n");
        return run_extract_seq_dc(network, options.timeout);
    }
    int status;
    {
        // The inner block ends the life of the limit before env is freed.
        command_time_limit_t limit(options.timeout);
        status = Prl_ExtractEnvDc(*network, env, &options);
        // An expired limit makes the status 1, whatever Prl_ExtractEnvDc returned.
        if (limit.report_expiry())
            status = 1;
    }
    network_free(env);
    return status;
}

int com_env_verify_fsm(network_t** network, int argc, char** argv) {
    prl_options_t options;
    if (Prl_FillOptions(&options, &argc, &argv) != 0) {
        Prl_PrintUsage("env_verify_fsm", "<check network> <env network>");
        return 1;
    }
    if (no_current_network(*network))
        return 0;
    if (argc - util_optind != 2) {
        Prl_PrintUsage("env_verify_fsm", "<check network> <env network>");
        return 1;
    }
    // The environment, the second name, is read first: if that fails, verify_fsm takes over and
    // the check network need not be read here.
    network_t* env = read_second_network(argv[util_optind + 1]);
    if (!env) {
        fprintf(quorerr, "Warning: can't read network \"%s\";", argv[util_optind + 1]);
        fprintf(quorerr, " verify_fsm is being called instead\n");
        // One word less drops the environment's name, which stands last: "env_verify_fsm -v 1 a b"
        // is passed on as "env_verify_fsm -v 1 a".
        return com_verify_fsm(network, argc - 1, argv);
    }
    network_t* check = read_second_network(argv[util_optind]);
    if (!check) {
        fprintf(quorerr, "can't read network %s\n", argv[util_optind]);
        // At this point env is the only network read, so it alone has to be freed.
        network_free(env);
        return 1;
    }
    int status;
    {
        command_time_limit_t limit(options.timeout);
        status = Prl_VerifyEnvFsm(*network, check, env, &options);
        if (limit.report_expiry())
            status = 1;
    }
    network_free(check);
    network_free(env);
    // The status is turned round only here, after both networks are freed; the returns above, such
    // as the one for a usage error, are not affected by -V.
    if (options.reverse_status)
        return status == 0 ? 1 : 0;
    return status;
}

int com_remove_latches(network_t** network, int argc, char** argv) {
    prl_options_t options;
    // No word may follow the options, so a stray name leads to the usage text too.
    if (Prl_FillOptions(&options, &argc, &argv) != 0 || argc != util_optind) {
        Prl_PrintUsage("remove_latches", "");
        return 1;
    }
    command_time_limit_t limit(options.timeout);
    if (no_current_network(*network)) {
        fprintf(quorerr, "no network specified\n");
        return 1;
    }
    // A network without latches is no error: there is nothing to remove, and the status is 0.
    if (lsLength((*network)->latch) == 0)
        return 0;
    Prl_RemoveLatches(*network, &options);
    if (limit.report_expiry())
        return 1;
    return 0;
}

int com_equiv_nets(network_t** network, int argc, char** argv) {
    prl_options_t options;
    if (Prl_FillOptions(&options, &argc, &argv) != 0 || argc != util_optind) {
        Prl_PrintUsage("equiv_nets", "");
        return 1;
    }
    if (no_current_network(*network)) {
        fprintf(quorerr, "no network specified\n");
        return 1;
    }
    Prl_EquivNets(*network, &options);
    network_sweep(*network);
    return 0;
}

int com_remove_dependencies(network_t** network, int argc, char** argv) {
    // The options are parsed here and not by Prl_FillOptions, because the letters differ: -o is a
    // plain flag in this command but takes a number there.
    prl_dep_options_t options{0, 0, 0};
    // The scan position is global and still holds the state of the previous command, so it must be
    // reset before the first util_getopt.
    util_getopt_reset();
    for (int c; (c = util_getopt(argc, argv, "opv:")) != -1;) {
        switch (c) {
        case 'o':
            options.insert_one = 1;
            break;
        case 'p':
            options.insert_one_p = 1;
            break;
        case 'v':
            options.verbose = (int)strtol(util_optarg, nullptr, 10);
            break;
        default:
            remove_dep_usage();
            return 1;
        }
    }
    if (no_current_network(*network)) {
        fprintf(quorerr, "no network specified\n");
        return 1;
    }
    /* no words would name every node: the list is empty instead */
    if (argc == util_optind)
        return 1;
    // The words are passed with one extra in front, which stands where a command name would. For
    // "remove_dep -o a b", argc is 4 and util_optind 2, so three words are passed, starting at
    // "-o".
    array_t* nodes = com_get_true_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    int status = Prl_RemoveDependencies(*network, nodes, &options);
    // Only the array is freed; its nodes belong to the network.
    array_free(nodes);
    return status;
}

int com_free_dc(network_t** network, int, char**) {
    Prl_RemoveDcNetwork(*network);
    return 0;
}
