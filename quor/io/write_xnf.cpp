// The XNF writer: every node a configurable logic block (CLB) of at most
// five inputs, two nodes sharing one CLB where the merge file pairs them,
// latches as the CLBs' registers on the global clock, and pad buffers for
// the real inputs and outputs.
#include <cstdio>
#include <cstring>
#include <string>

#include "array/array.h"
#include "io/io_internal.h"
#include "latch/latch.h"
#include "network/network.h"
#include "quor.h"
#include "util/util.h"

namespace {

constexpr int clb_inputs = 5;
const char pin_letter[] = "ABCDE";

// What the CLB steps share.
struct xnf_writer_t {
    FILE* out;
    st_table_t* vdd_nodes;
    st_table_t* gnd_nodes;
    xnf_pairs_t* pairs;
};

int map_usage(const char* command) {
    fprintf(quorout, "usage: %s [-s] [-m merge_file_name] -p part_name [filename]\n", command);
    fprintf(quorout, "-s\t\tuse network short-name\n");
    fprintf(quorout, "-m\t\txl_merge -o file (default merged_nodes)\n");
    fprintf(quorout, "-p\t\tXILINX part name (must be specified)\n");
    fprintf(quorout, "(file name defaults to network name .map)\n");
    return 1;
}

// The net a node drives.
const char* net(const xnf_writer_t& writer, node_t* node) {
    return node_pld_name(node, writer.vdd_nodes, writer.gnd_nodes);
}

// The node's partner in a pair of which it is the first, or null.
node_t* partner_of(const xnf_writer_t& writer, node_t* node) {
    char* second = nullptr;
    st_lookup(writer.pairs->first_to_second, (const char*)node, &second);
    return (node_t*)second;
}

// A buffer between every primary input and each primary output it drives,
// so that every output pad is fed by a CLB; the buffers stay in the network.
void buffer_input_outputs(network_t* network) {
    array_t* inputs = array_make(node_t*, 0);
    for (lsHandle_t* item = network->nodes->first; item; item = item->next)
        if (((node_t*)item->data)->type == NODE_PI)
            array_store_last(node_t*, inputs, (node_t*)item->data);
    for (int i = 0; i < array_length(inputs); i++) {
        node_t* input = array_item(node_t*, inputs, i);
        array_t* outputs = array_make(node_t*, 0);
        lsGen_t* gen;
        node_t* fanout;
        foreach_fanout(input, gen, fanout) {
            if (fanout->type == NODE_PO)
                array_store_last(node_t*, outputs, fanout);
        }
        for (int j = 0; j < array_length(outputs); j++) {
            node_t* buffer = node_literal(input, 1);
            network_add_node(network, buffer);
            node_patch_fanin(array_item(node_t*, outputs, j), input, buffer);
        }
        array_free(outputs);
    }
    array_free(inputs);
}

// Internal nodes of constant function go to the GND and VDD sets.
void collect_constants(network_t* network, const xnf_writer_t& writer) {
    for (lsHandle_t* item = network->nodes->first; item; item = item->next) {
        node_t* node = (node_t*)item->data;
        if (node->type != NODE_INTERNAL)
            continue;
        node_function_t function = node_function(node);
        if (function == FUNC_ZERO)
            st_insert(writer.gnd_nodes, (const char*)node, nullptr);
        else if (function == FUNC_ONE)
            st_insert(writer.vdd_nodes, (const char*)node, nullptr);
    }
}

// A CLB of one or two registers fed straight from the latch inputs' drivers.
void write_register_clb(const xnf_writer_t& writer, latch_t* first, latch_t* second) {
    FILE* out = writer.out;
    fprintf(out, "SYM, %s, CLB\n", net(writer, first->latch_input));
    fputs(second ? "CFG, Base FG\n" : "CFG, Base F\n", out);
    fprintf(out, "CFG, Config RSTDIR: ENCLK: CLK:K %s\n",
            second ? "X:QX DX:F Y:QY DY:G " : "X:QX DX:F Y: DY: ");
    fprintf(out, "CFG, Equate F=(A)\n");
    if (second)
        fprintf(out, "CFG, Equate G=(B)\n");
    fprintf(out, "PIN, A, I, %s\n", net(writer, first->latch_input->fanin[0]));
    if (second)
        fprintf(out, "PIN, B, I, %s\n", net(writer, second->latch_input->fanin[0]));
    fprintf(out, "PIN, K, I, GCLK\n");
    fprintf(out, "PIN, X, O, %s\n", net(writer, first->latch_output));
    if (second)
        fprintf(out, "PIN, Y, O, %s\n", net(writer, second->latch_output));
    fprintf(out, "END\n");
}

// The registers of the latches that the logic CLB of n (and p) cannot hold:
// every latch of a node that is not itself a register, two to a CLB.
void write_register_clbs(const xnf_writer_t& writer, node_t* n, node_t* p) {
    array_t* latches = array_make(latch_t*, 0);
    for (node_t* node : {n, p}) {
        if (!node || xnf_register_of(node))
            continue;
        array_t* fed = xnf_latches_fed(node);
        array_append(latches, fed);
        array_free(fed);
    }
    for (int i = 0; i < array_length(latches); i += 2)
        write_register_clb(writer, array_item(latch_t*, latches, i),
                           i + 1 < array_length(latches) ? array_item(latch_t*, latches, i + 1)
                                                         : nullptr);
    array_free(latches);
}

// The pin letter of every fanin of n (index into "ABCDE", -1 for none).
// With a partner both nodes are first re-expressed over their common fanins:
// A goes to the first input both use, D to the first only n uses, E to the
// first only p uses, and the others take the free letters in order.
int* assign_letters(node_t* n, node_t* p) {
    if (p) {
        node_t** fanin;
        int nin;
        set_family_t *Fn, *Fp;
        make_common_base(n, p, &fanin, &nin, &Fn, &Fp);
        node_replace_internal(n, fanin, nin, Fn);
        node_replace_internal(p, nodevec_dup(fanin, nin), nin, Fp);
    }
    int* letter = ALLOC(int, n->nin + 1);
    for (int i = 0; i < n->nin; i++)
        letter[i] = !p && i < clb_inputs ? i : -1;
    if (!p)
        return letter;

    /* the letters of the shared, n-only and p-only inputs */
    int taken[clb_inputs] = {0, 0, 0, 0, 0};
    auto give = [&](int i, int l) {
        letter[i] = l;
        taken[l] = 1;
    };
    for (int i = 0; i < n->nin; i++) {
        int in_n = node_input_phase(n, n->fanin[i]) != PHASE_NONE;
        int in_p = node_input_phase(p, n->fanin[i]) != PHASE_NONE;
        int wanted = in_n && in_p ? 0 : in_n ? 3 : in_p ? 4 : -1;
        if (wanted >= 0 && !taken[wanted])
            give(i, wanted);
    }

    /* the rest in list order */
    for (int i = 0, l = 0; i < n->nin; i++) {
        while (l < clb_inputs && taken[l])
            l++;
        if (letter[i] < 0 && l < clb_inputs)
            give(i, l);
    }
    return letter;
}

// One CLB equation: the cubes from the last to the first, the literals by
// their pin letters.
void print_equation_map(FILE* file, node_t* node, int* pin_of_fanin) {
    if (node->nin > clb_inputs) {
        fprintf(quorerr, "Error in size of CLB\n");
        return;
    }
    io_write_cubes_reversed(file, node, "~", [&](int i, std::string& text) {
        if (pin_of_fanin[i] < 0) {
            fprintf(quorerr, "ERROR: node %s has more than 5 inputs\n", node_name(node));
            return false;
        }
        text.assign(1, pin_letter[pin_of_fanin[i]]);
        return true;
    });
}

// The logic CLB of n and its partner p (or null); 0 when its inputs do not
// fit the CLB, after the message.
int write_logic_clb(const xnf_writer_t& writer, node_t* n, node_t* p) {
    FILE* out = writer.out;
    latch_t* n_register = xnf_register_of(n);
    latch_t* p_register = p ? xnf_register_of(p) : nullptr;
    int clocked = n_register || p_register;

    /* the block and its configuration */
    fprintf(out, "SYM, %s, CLB\n", net(writer, n));
    fputs(p ? "CFG, Base FG\n" : "CFG, Base F\n", out);
    fprintf(out, "CFG, Config RSTDIR: ENCLK: %s%s%s\n",
            clocked ? "CLK:K " : "CLK: ", n_register ? "X:QX DX:F " : "X:F DX: ",
            !p           ? "Y: DY: "
            : p_register ? "Y:QY DY:G "
                         : "Y:G DY: ");

    /* the equations over the pin letters */
    int* letter = assign_letters(n, p);
    fprintf(out, "CFG, Equate F=(");
    print_equation_map(out, n, letter);
    fprintf(out, ")\n");
    if (p) {
        fprintf(out, "CFG, Equate G=(");
        print_equation_map(out, p, letter);
        fprintf(out, ")\n");
    }

    /* the input pins, then the clock and the outputs */
    int fits = 1;
    for (int i = 0; i < n->nin && fits; i++) {
        if (letter[i] < 0) {
            fprintf(quorerr, "ERROR: node %s has more than 5 inputs\n", node_name(n));
            fits = 0;
        } else {
            fprintf(out, "PIN, %c, I, %s\n", pin_letter[letter[i]], net(writer, n->fanin[i]));
        }
    }
    FREE(letter);
    if (fits) {
        if (clocked)
            fprintf(out, "PIN, K, I, GCLK\n");
        fprintf(out, "PIN, X, O, %s\n", net(writer, n));
        if (p)
            fprintf(out, "PIN, Y, O, %s\n", net(writer, p));
    }
    if (p) {
        node_minimum_base(n);
        node_minimum_base(p);
    }
    if (fits)
        fprintf(out, "END\n");
    return fits;
}

// The global clock buffer, the pad buffers and the external pins, each pad
// numbered like its pin.
void write_pads(const xnf_writer_t& writer, network_t* network) {
    FILE* out = writer.out;
    fprintf(out, "SYM, GCLK0, GCLK\nPIN,I,I,I0\nPIN,O,O,GCLK\nEND\n");
    int pad = 1;
    lsGen_t* gen;
    node_t* node;
    foreach_primary_input(network, gen, node) {
        if (!network_is_real_pi(network, node))
            continue;
        fprintf(out, "SYM, IBUF%d, IBUF\nPIN,I,I,I%d\n", pad, pad);
        fprintf(out, "PIN,O,O,%s\nEND\n", net(writer, node));
        pad++;
    }
    foreach_primary_output(network, gen, node) {
        if (!network_is_real_po(network, node))
            continue;
        fprintf(out, "SYM, OBUF%d, OBUF\nPIN,O,O,O%d\n", pad, pad);
        fprintf(out, "PIN,I,I,%s\nEND\n", net(writer, node->fanin[0]));
        pad++;
    }

    fprintf(out, "EXT, I0, I\n");
    int pin = 1;
    foreach_primary_input(network, gen, node) {
        if (network_is_real_pi(network, node))
            fprintf(out, "EXT, I%d, I\n", pin++);
    }
    foreach_primary_output(network, gen, node) {
        if (network_is_real_po(network, node))
            fprintf(out, "EXT, O%d, O\n", pin++);
    }
}

// Writes the net list; 0 when a CLB's inputs do not fit, the text so far
// written.
int write_map(FILE* out, network_t* network, const char* part, xnf_pairs_t* pairs) {
    xnf_writer_t writer{out, st_init_table(st_ptrcmp, st_ptrhash),
                        st_init_table(st_ptrcmp, st_ptrhash), pairs};

    /* header */
    fprintf(out, "LCANET, 2\n");
    fprintf(out, "PROG, XNFMAP: created from %s:\n", network_name(network));
    fprintf(out, "PART, %s\n", part);
    fprintf(out, "PWR, 0, GND\nPWR, 1, VCC\n");

    /* buffers in front of the outputs that inputs drive; the constant nodes */
    buffer_input_outputs(network);
    collect_constants(network, writer);

    /* a CLB for every node that is not a second or a constant */
    int fits = 1;
    for (lsHandle_t* item = network->nodes->first; item && fits; item = item->next) {
        node_t* n = (node_t*)item->data;
        if (n->type != NODE_INTERNAL ||
            st_lookup(pairs->second_to_first, (const char*)n, nullptr) ||
            st_lookup(writer.gnd_nodes, (const char*)n, nullptr) ||
            st_lookup(writer.vdd_nodes, (const char*)n, nullptr))
            continue;
        node_t* p = partner_of(writer, n);
        write_register_clbs(writer, n, p);
        fits = write_logic_clb(writer, n, p);
    }

    if (fits) {
        write_pads(writer, network);
        fprintf(out, "EOF\n");
    }
    st_free_table(writer.vdd_nodes);
    st_free_table(writer.gnd_nodes);
    return fits;
}

// The default output name: the last path component of the network name,
// followed by ".map", so that a model name never leads out of the current
// directory.
std::string default_map_name(network_t* network) {
    std::string name = network_name(network);
    size_t slash = name.rfind('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    return name + ".map";
}

} // namespace

int com_map(network_t** network, int argc, char** argv) {
    /* options first: a usage error touches no file */
    pld_reset_options();
    const char* part = nullptr;
    const char* merge_name = "merged_nodes";
    util_getopt_reset();
    for (int option; (option = util_getopt(argc, argv, "dsp:m:")) != -1;) {
        if (option == 'p')
            part = util_optarg;
        else if (option == 'm')
            merge_name = util_optarg;
        else if (!pld_take_option(option))
            return map_usage(argv[0]);
    }
    if (argc - util_optind > 1 || !part)
        return map_usage(argv[0]);
    std::string name = util_optind < argc ? argv[util_optind] : default_map_name(*network);

    /* the pairs; a merge file that cannot be opened pairs nothing */
    FILE* merge = fopen(merge_name, "r");
    xnf_pairs_t pairs{};
    int paired = xnf_read_pairs(merge, *network, &pairs);
    if (merge)
        fclose(merge);
    if (!paired)
        return 1;

    /* the net list, kept only when complete */
    io_output_file_t output;
    FILE* file = io_output_open(name.c_str(), &output);
    if (!file) {
        FREE(output.path);
        xnf_free_pairs(&pairs);
        return 1;
    }
    int complete = write_map(file, *network, part, &pairs);
    xnf_free_pairs(&pairs);
    if (!complete) {
        io_output_discard(&output);
        return 1;
    }
    return io_output_close(&output);
}
