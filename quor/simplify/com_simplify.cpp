// The commands simplify and _simp, the level table and the node order they
// use.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "command/command.h"
#include "factor/factor.h"
#include "network/network.h"
#include "node/node.h"
#include "quor.h"
#include "simplify/simplify_internal.h"
#include "st/st.h"
#include "util/util.h"

namespace {

// The keywords of a code table, by position; null where no code is offered.
struct keyword_t {
    // Must be a real string: code_of hands each entry's name to strcmp, which cannot take a null
    // pointer.
    const char* name;
    int code;
};

// The code of a keyword, or -1 when the table has none.
int code_of(const keyword_t* table, int n, const char* name) {
    // A linear scan in which the first match wins. Callers take a negative result as "unknown
    // keyword", so no code in a table may be negative.
    for (int i = 0; i < n; i++)
        if (strcmp(table[i].name, name) == 0)
            return table[i].code;
    return -1;
}

// The two commands have separate tables, so a keyword can be valid for one only: "espresso" is
// accepted by com_simp and rejected by com_simplify.
const keyword_t simplify_methods[] = {
    {"nocomp", SIM_METHOD_NOCOMP}, {"snocomp", SIM_METHOD_SNOCOMP}, {"dcsimp", SIM_METHOD_DCSIMP}};
const keyword_t simplify_filters[] = {{"exact", SIM_FILTER_EXACT},
                                      {"disj_sup", SIM_FILTER_DISJ_SUPPORT}};
const keyword_t simp_accepts[] = {{"fct_lits", SIM_ACCEPT_FCT_LITS},
                                  {"sop_lits", SIM_ACCEPT_SOP_LITS},
                                  {"cubes", SIM_ACCEPT_CUBES},
                                  {"always", SIM_ACCEPT_ALWAYS}};
// No keyword here yields SIM_DCTYPE_LEVEL, which is why com_simp can pass a null level table to
// simplify_nodes.
const keyword_t simp_dctypes[] = {{"none", SIM_DCTYPE_NONE},         {"fanin", SIM_DCTYPE_FANIN},
                                  {"fanout", SIM_DCTYPE_FANOUT},     {"inout", SIM_DCTYPE_INOUT},
                                  {"support", SIM_DCTYPE_SUB_FANIN}, {"all", SIM_DCTYPE_ALL}};
const keyword_t simp_filters[] = {
    {"exact", SIM_FILTER_EXACT}, {"disj_sup", SIM_FILTER_DISJ_SUPPORT}, {"size", SIM_FILTER_SIZE},
    {"fdist", SIM_FILTER_FDIST}, {"sdist", SIM_FILTER_SDIST},           {"none", SIM_FILTER_NONE},
    {"all", SIM_FILTER_ALL}};
const keyword_t simp_methods[] = {
    {"simpcomp", SIM_METHOD_SIMPCOMP}, {"espresso", SIM_METHOD_ESPRESSO},
    {"exact", SIM_METHOD_EXACT},       {"min_lit", SIM_METHOD_EXACT_LITS},
    {"dcsimp", SIM_METHOD_DCSIMP},     {"nocomp", SIM_METHOD_NOCOMP},
    {"snocomp", SIM_METHOD_SNOCOMP}};

// Works on true arrays only; given a pointer, such as code_of's table parameter, sizeof would
// measure the pointer and the count would be wrong.
#define COUNT(table) ((int)(sizeof(table) / sizeof((table)[0])))

// Shared by com_simplify and com_simp for their option errors; the result 1 becomes the command's
// status.
int simplify_usage(const char* command) {
    fprintf(quorerr, "usage: %s [-d]", command);
    fprintf(quorerr, "[-i <num>[:<num>]] [-m method] [-f filter] ");
    fprintf(quorerr, "[node-list]\n");
    fprintf(quorerr, "    -d\tNo don't care set ");
    fprintf(quorerr, "  -l restricted don't care to preserve the level");
    fprintf(quorerr, "(default is a subset of the fanin don't cares)\n");
    fprintf(quorerr, "    -i <num>[:<num>]\tGenerate fanin don't-care");
    fprintf(quorerr, " for nodes specified in cone\n");
    fprintf(quorerr, "    -m snocomp\tSingle pass minimizer (default)\n");
    fprintf(quorerr, "    -m nocomp\tMultiple pass minimizer\n");
    fprintf(quorerr, "    -m dcsimp\tAnother single pass minimizer\n");
    fprintf(quorerr, "    -f exact\tExact filter (default)\n");
    fprintf(quorerr, "    -f disj_sup\tDisjoint support filter\n");
    return 1;
}

// Every setting back to its default before a command runs.
void simp_reset_settings() {
    // These globals are how the -i, -o, -t and -D options reach the simplification, and they keep
    // their values after a command ends. Both commands therefore reset them before parsing, never
    // after, or the options just read would be lost.
    simp_debug = 0;
    simp_trace = 0;
    simp_fanin_level = 1;
    simp_fanin_fanout_level = 0;
}

// The fanin levels of "-i": "n", "n:m" or ":m"; false for an empty value or
// one with a blank.
bool read_fanin_levels(const char* value) {
    if (!value || !*value || strchr(value, ' ') || strchr(value, '\t'))
        return false;
    const char* colon = strchr(value, ':');
    // strtol stops at the colon, so "2:3" sets the fanin level to 2 and then the fanin-fanout
    // level to 3. ":3" leaves the fanin level as it was, and "2" leaves the fanin-fanout level as
    // it was; after the reset those are 1 and 0.
    if (value[0] != ':')
        simp_fanin_level = (int)strtol(value, nullptr, 10);
    if (colon)
        simp_fanin_fanout_level = (int)strtol(colon + 1, nullptr, 10);
    return true;
}

// Simplifies the internal nodes of the array in its order.
void simplify_nodes(array_t* nodes, int method, int dctype, int accept, int filter,
                    st_table_t* levels) {
    // Primary inputs and outputs may be in the array, since node lists are not filtered
    // beforehand; they have no logic of their own to minimise and are passed over. Nodes are
    // rewritten one by one, so a later node is simplified against the results of earlier ones.
    for (int i = 0; i < array_length(nodes); i++) {
        node_t* node = array_item(node_t*, nodes, i);
        if (node_type(node) == NODE_INTERNAL)
            simplify_node(node, method, dctype, accept, filter, levels);
    }
}

int com_simplify(network_t** network, int argc, char** argv) {
    // Step 1: settings and options.
    simp_reset_settings();
    int method = SIM_METHOD_SNOCOMP;
    int dctype = SIM_DCTYPE_SUB_FANIN;
    int filter = SIM_FILTER_EXACT;
    util_getopt_reset();
    int c;
    while ((c = util_getopt(argc, argv, "m:i:f:tdl")) != -1) {
        switch (c) {
        case 'm':
            method = code_of(simplify_methods, COUNT(simplify_methods), util_optarg);
            if (method < 0)
                return simplify_usage(argv[0]);
            break;
        case 'f':
            filter = code_of(simplify_filters, COUNT(simplify_filters), util_optarg);
            if (filter < 0)
                return simplify_usage(argv[0]);
            break;
        case 'i':
            if (!read_fanin_levels(util_optarg))
                return simplify_usage(argv[0]);
            // -i, -d and -l all assign dctype, so the last one given decides: "-i 2 -d" ends with
            // SIM_DCTYPE_NONE, though the level 2 stays set.
            dctype = SIM_DCTYPE_FANIN;
            break;
        case 't':
            simp_trace = 1;
            break;
        case 'd':
            dctype = SIM_DCTYPE_NONE;
            break;
        case 'l':
            dctype = SIM_DCTYPE_LEVEL;
            break;
        default:
            return simplify_usage(argv[0]);
        }
    }

    // Step 2: the nodes, larger factored forms first.
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    // simplify_network sorts a copy, so this array is still ours to free afterwards.
    simplify_network(*network, nodes, method, dctype, filter);
    array_free(nodes);
    return 0;
}

// Differs from com_simplify in that the acceptance rule can be chosen and the nodes are taken in
// the order com_get_nodes gives, without sorting by literal count.
int com_simp(network_t** network, int argc, char** argv) {
    // Step 1: settings and options.
    simp_reset_settings();
    int method = SIM_METHOD_SNOCOMP;
    int dctype = SIM_DCTYPE_FANIN;
    int filter = SIM_FILTER_EXACT;
    int accept = SIM_ACCEPT_FCT_LITS;
    util_getopt_reset();
    int c;
    while ((c = util_getopt(argc, argv, "a:d:m:i:o:f:Dt")) != -1) {
        switch (c) {
        case 'a':
            accept = code_of(simp_accepts, COUNT(simp_accepts), util_optarg);
            if (accept < 0)
                return simplify_usage(argv[0]);
            break;
        case 'd':
            dctype = code_of(simp_dctypes, COUNT(simp_dctypes), util_optarg);
            if (dctype < 0)
                return simplify_usage(argv[0]);
            break;
        case 'f':
            filter = code_of(simp_filters, COUNT(simp_filters), util_optarg);
            if (filter < 0)
                return simplify_usage(argv[0]);
            break;
        case 'm':
            method = code_of(simp_methods, COUNT(simp_methods), util_optarg);
            if (method < 0)
                return simplify_usage(argv[0]);
            break;
        case 'i':
        case 'o':
            if (c == 'i')
                simp_fanin_level = (int)strtol(util_optarg, nullptr, 10);
            else
                simp_fanin_fanout_level = (int)strtol(util_optarg, nullptr, 10);
            // A level option also adjusts the don't-care type so that the level has an effect:
            // fanout widens to inout, inout and all stay, and the rest become fanin. Order
            // matters: "-d fanout -i 2" gives inout, while "-i 2 -d fanout" ends with fanout
            // because -d overwrites the type.
            if (dctype == SIM_DCTYPE_FANOUT)
                dctype = SIM_DCTYPE_INOUT;
            else if (dctype != SIM_DCTYPE_INOUT && dctype != SIM_DCTYPE_ALL)
                dctype = SIM_DCTYPE_FANIN;
            break;
        case 'D':
            simp_debug = 1;
            break;
        case 't':
            simp_trace = 1;
            break;
        default:
            return simplify_usage(argv[0]);
        }
    }

    // Step 2: the nodes in the order named.
    array_t* nodes = com_get_nodes(*network, argc - util_optind + 1, argv + util_optind - 1);
    simplify_nodes(nodes, method, dctype, accept, filter, nullptr);
    array_free(nodes);
    return 0;
}

// Larger factored forms first.
int factor_literal_cmp(const void* a, const void* b) {
    // The arguments point at array slots, hence the extra dereference. Subtracting a from b sorts
    // downwards: with 12 literals in a and 5 in b the result is -7, so a comes first.
    return factor_num_literal(*(node_t* const*)b) - factor_num_literal(*(node_t* const*)a);
}

} // namespace

// A null node list means the nodes com_get_nodes picks when given no arguments. A list passed in
// is duplicated first, because the sort works in place and the caller keeps its own array and
// order.
void simplify_network(network_t* network, array_t* nodes, int method, int dctype, int filter) {
    array_t* listed = nodes ? array_dup(nodes) : com_get_nodes(network, 0, nullptr);
    // Levels are computed once, before any node changes, and only for the level type; otherwise
    // the table stays null and the free below is skipped.
    st_table_t* levels = dctype == SIM_DCTYPE_LEVEL ? find_node_level(network) : nullptr;
    // simp_order returns the very array it was given, so freeing listed once releases everything.
    simplify_nodes(simp_order(listed), method, dctype, SIM_ACCEPT_FCT_LITS, filter, levels);
    array_free(listed);
    if (levels)
        st_free_table(levels);
}

// A node's level is one more than the highest level among its fanins. With inputs a, b and c, n1 =
// f(a, b) gets 1 and n2 = f(n1, c) gets 2. The caller owns the table and must free it.
st_table_t* find_node_level(network_t* network) {
    st_table_t* levels = st_init_table(st_ptrcmp, st_ptrhash);
    // Depth-first order puts fanins ahead of the nodes they feed, so each fanin's level is already
    // in the table when it is looked up.
    array_t* order = network_dfs(network);
    for (int i = 0; i < array_length(order); i++) {
        node_t* node = array_item(node_t*, order, i);
        if (node_type(node) == NODE_PI)
            continue;
        int highest = 0;
        int j;
        node_t* fanin;
        foreach_fanin(node, j, fanin) {
            // Primary inputs are never inserted, so their lookup fails and leaves this 0 in place.
            int level = 0;
            st_lookup_int(levels, (const char*)fanin, &level);
            if (level > highest)
                highest = level;
        }
        // The level itself is stored in the pointer-sized value, not an address, so freeing the
        // table needs no pass over its values.
        st_insert(levels, (const char*)node, (char*)(long)(highest + 1));
    }
    array_free(order);
    return levels;
}

// Sorts in place and returns the same array, not a copy; ownership stays with the caller.
array_t* simp_order(array_t* nodes) {
    array_sort(nodes, factor_literal_cmp);
    return nodes;
}

void simp_register_commands() {
    com_add_command("simplify", com_simplify, 1);
    com_add_command("_simp", com_simp, 1);
    com_add_command("full_simplify", com_full_simplify, 0);
}
