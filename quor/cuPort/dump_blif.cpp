// BLIF text of functions: one multiplexer table per node.
#include <set>
#include <string>

#include "cuPort/cuPort_internal.h"

namespace {

// The shift drops the complement bit, so both edges to a node share one name: edges 6 and 7 both
// give n3. Callers must express the complement in the table rows instead.
std::string node_name(dd_edge_t node) {
    return dd_is_constant(node) ? "one" : "n" + std::to_string(node >> 1);
}

std::string input_name(char** inames, int index) {
    return inames ? inames[index] : std::to_string(index);
}

std::string output_name(char** onames, int i) {
    return onames ? onames[i] : "f" + std::to_string(i);
}

} // namespace

int bdd_dump_blif_body(bdd_manager_t* mgr, int n, bdd_node_t** f, char** inames, char** onames,
                       FILE* fp) {
    /* the nodes of all functions, children first, each once */
    std::set<dd_edge_t> written;
    // The set is shared by all n functions, because a signal may have one table in BLIF: a node
    // reached from two functions is written for the first and skipped for the second.
    for (int i = 0; i < n; i++) {
        dd_node_gen_t* gen = dd_node_gen_start(mgr, bdd_node_edge(f[i]));
        for (; dd_node_gen_has_node(gen); dd_node_gen_next(gen)) {
            dd_edge_t node = dd_node_gen_node(gen);
            if (!written.insert(node).second)
                continue;
            if (dd_is_constant(node)) {
                fprintf(fp, ".names one\n1\n");
                continue;
            }
            /* if the variable then the then child else the else child */
            dd_edge_t t = dd_raw_then(mgr, node), e = dd_raw_else(mgr, node);
            // The columns are the variable, the then child, the else child and the node itself.
            // node_name would lose a complement mark on t, so this relies on then edges being
            // regular.
            fprintf(fp, ".names %s %s %s %s\n", input_name(inames, dd_index(mgr, node)).c_str(),
                    node_name(t).c_str(), node_name(dd_regular(e)).c_str(),
                    node_name(node).c_str());
            // The first row needs the variable and the then child at 1, the second the variable at
            // 0. A complemented else edge is true when its node is 0, hence the row 0-0 in place
            // of 0-1.
            fprintf(fp, "11- 1\n0-%c 1\n", dd_is_complement(e) ? '0' : '1');
        }
        dd_node_gen_free(gen);
    }
    /* the outputs: buffers or inverters of their nodes */
    for (int i = 0; i < n; i++) {
        dd_edge_t e = bdd_node_edge(f[i]);
        // A complemented output becomes an inverter. The constant zero, for instance, is the
        // complemented edge to one and gets the row 0 1.
        fprintf(fp, ".names %s %s\n%c 1\n", node_name(dd_regular(e)).c_str(),
                output_name(onames, i).c_str(), dd_is_complement(e) ? '0' : '1');
    }
    // The stream's error flag stays set once a write fails, so one test at the end covers the
    // writes above.
    return !ferror(fp);
}

int bdd_dump_blif(bdd_manager_t* mgr, int n, bdd_node_t** f, char** inames, char** onames,
                  char* model, FILE* fp) {
    fprintf(fp, ".model %s\n.inputs", model ? model : "DD");
    // The inputs are all the manager's variables in index order, including those that no function
    // depends on.
    for (int i = 0; i < dd_var_count(mgr); i++)
        fprintf(fp, " %s", input_name(inames, i).c_str());
    fprintf(fp, "\n.outputs");
    for (int i = 0; i < n; i++)
        fprintf(fp, " %s", output_name(onames, i).c_str());
    fprintf(fp, "\n");
    if (!bdd_dump_blif_body(mgr, n, f, inames, onames, fp))
        return 0;
    fprintf(fp, ".end\n");
    return !ferror(fp);
}
