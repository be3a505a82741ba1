// The restructuring speed-up engine and its parts on generated networks.
//   restructure_bench regions : every local transformation on the collapse
//       region (distance 3) of every critical node of adders of 16 to 64
//       bits and a random DAG of 1,000 nodes, without a time limit and with
//       `-I 1`: time per transformation, slowest region, arrival gained.
//   restructure_bench weights : new_speed_compute_weight on adders of 8 to 64
//       bits and random DAGs of 500 to 4,000 nodes, with "divisor" alone and
//       with every transformation of types 0 and 1, under the unit and
//       mapped models.
//   restructure_bench engine  : one pass of `speed_up -c` with -C 10 and 50
//       beside `speed_up -f -c`, on adders of 8 to 64 bits, array multipliers
//       of 4 to 8 bits and random DAGs of 500 to 2,000 nodes, under the unit,
//       unit-fanout and mapped models: delay and area before and after, the
//       cutsets tried, the time.
//   restructure_bench script  : speed_up (the script), -f, -C 10, -l 2 and
//       the script with every logic transformation, on adders, multipliers,
//       parity and comparator trees and random DAGs under the three models;
//       the figures also go to the file given after the mode; with
//       RESTRUCTURE_ONLY only the runs it names, with RESTRUCTURE_TRACE
//       the output of each run, with RESTRUCTURE_SAVE the starting network
//       and with RESTRUCTURE_RESULT the network each run ends with written
//       as BLIF to the file it names (or, when it ends in '/', to a file
//       of its own in that directory, named after the run).
//   restructure_bench bypass  : do_bypass_transform on adders and carry
//       chains of 8 to 64 bits under the unit and unit-fanout models, both
//       searches, with use_cutset 0 and 1.
// Every run happens in a child process of its own with a time limit
// (seconds, RESTRUCTURE_LIMIT, default 300); every rewritten network is
// compared with its original.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../child_measure.h"
#include "speed/speed_internal.h"
#include "speed_bench.h"

namespace {

using namespace speed_bench;

double run_limit() {
    const char* limit = getenv("RESTRUCTURE_LIMIT");
    return limit ? atof(limit) : 300.0;
}

struct circuit_t {
    std::string name;
    std::function<network_t*()> make;
};

std::vector<circuit_t> adders(std::vector<int> widths) {
    std::vector<circuit_t> list;
    for (int bits : widths)
        list.push_back({"adder" + std::to_string(bits), [bits] { return ripple_adder(bits); }});
    return list;
}

std::vector<circuit_t> dags(std::vector<int> sizes) {
    std::vector<circuit_t> list;
    for (int nodes : sizes)
        list.push_back({"dag" + std::to_string(nodes), [nodes] { return random_dag(nodes); }});
    return list;
}

std::vector<circuit_t> multipliers(std::vector<int> widths) {
    std::vector<circuit_t> list;
    for (int bits : widths)
        list.push_back({"mult" + std::to_string(bits), [bits] { return array_multiplier(bits); }});
    return list;
}

std::vector<circuit_t> joined(std::vector<std::vector<circuit_t>> parts) {
    std::vector<circuit_t> list;
    for (auto& part : parts)
        list.insert(list.end(), part.begin(), part.end());
    return list;
}

// The circuit as the run starts from it: mapped for the mapped model.
network_t* starting_network(const circuit_t& circuit, delay_model_t model) {
    network_t* network = circuit.make();
    if (model != DELAY_MODEL_MAPPED)
        return network;
    network_t* mapped = mapped_copy(network);
    network_free(network);
    return mapped;
}

// The rows of the named transformations, made the current selection.
array_t* select_transformations(std::vector<const char*> names) {
    return sp_get_local_trans((int)names.size(), (char**)names.data());
}

std::vector<const char*> names_of_types(std::vector<int> types, bool logic_only = false) {
    std::vector<const char*> names;
    for (const local_trans_t& row : local_transforms)
        if (std::find(types.begin(), types.end(), row.type) != types.end() &&
            (!logic_only || row.group == 2))
            names.push_back(row.name);
    return names;
}

/* ------------------------------------------------------------------------ */
/* Regions and transformations                                                */
/* ------------------------------------------------------------------------ */

struct row_figures_t {
    int regions = 0;
    int results = 0;
    int different = 0;
    double seconds = 0.0;
    double slowest = 0.0;
    std::string slowest_node;
    double best_gain = -1e9;
};

// Every transformation on every critical node's region: under the unit
// model the collapse-region ones, under the mapped model (on the mapped
// circuit) also the fanout-region ones.
void transform_regions(const circuit_t& circuit, int timeout, delay_model_t model) {
    network_t* network = starting_network(circuit, model);
    speed_options_t options = default_options(model, 1);
    options.dist = 3;
    options.timeout = timeout;
    options.local_trans = select_transformations(
        names_of_types(model == DELAY_MODEL_MAPPED ? std::vector<int>{0, 1} : std::vector<int>{0}));
    if (model != DELAY_MODEL_MAPPED)
        speed_init_decomp(network, &options);
    delay_trace(network, options.model);
    set_speed_thresh(network, &options);

    std::map<std::string, row_figures_t> rows;
    int critical = 0;
    double cut_seconds = 0.0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type != NODE_INTERNAL || !speed_critical(node, &options))
            continue;
        critical++;
        stopwatch_t cut;
        double dup_area;
        network_t* region = sp_get_network_to_collapse(node, &options, &dup_area);
        network_t* fanout_region =
            model == DELAY_MODEL_MAPPED ? buf_get_fanout_network(node, &options) : nullptr;
        cut_seconds += cut.wall_seconds();
        delay_time_t arrival = delay_arrival_time(node);
        for (int i = 0; i < array_length(options.local_trans); i++) {
            local_trans_t* row = array_item(local_trans_t*, options.local_trans, i);
            network_t* cut_region = row->type == 0 ? region : fanout_region;
            if (!row->on || !cut_region)
                continue;
            row_figures_t& f = rows[row->name];
            stopwatch_t watch;
            network_t* result = row->optimize(cut_region, row, &options);
            double seconds = watch.cpu_seconds();
            f.regions++;
            f.seconds += seconds;
            if (seconds > f.slowest) {
                f.slowest = seconds;
                f.slowest_node = node_name(node);
            }
            if (!result)
                continue;
            f.results++;
            if (!network_verify(cut_region, result, 1))
                f.different++;
            /* the arrival gained at the root (collapse regions) */
            if (row->type == 0) {
                delay_time_t t = row->delay_func(network_get_po(result, 0));
                f.best_gain = std::max(f.best_gain, std::min(arrival.rise - t.rise, arrival.fall - t.fall));
            }
            network_free(result);
        }
        network_free(region);
        network_free(fanout_region);
    }
    printf("%-9s %-6s %s  %d critical nodes, regions cut in %.3f s\n", circuit.name.c_str(),
           model_name(model), timeout < (1 << 30) ? "-I 1" : "no limit", critical, cut_seconds);
    for (auto& [name, f] : rows)
        printf("    %-10s %4d regions %4d results %8.3f s  slowest %7.3f s (%s)  best gain %6.2f%s\n",
               name.c_str(), f.regions, f.results, f.seconds, f.slowest, f.slowest_node.c_str(),
               f.results && f.best_gain > -1e9 ? f.best_gain : 0.0, f.different ? "  DIFFERENT" : "");
    network_free(network);
}

void regions() {
    for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_MAPPED})
    for (int timeout : {1 << 30, 1})
        for (const circuit_t& circuit : joined({adders({16, 32, 64}), dags({1000})})) {
            double none[1];
            if (!within_limit([&](double* f) { transform_regions(circuit, timeout, model), f[0] = 0; },
                              none, 1, run_limit()))
                printf("%-9s failed or over %.0f s\n", circuit.name.c_str(), run_limit());
            fflush(stdout);
        }
}

/* ------------------------------------------------------------------------ */
/* Weights                                                                    */
/* ------------------------------------------------------------------------ */

// Seconds of one weight computation, the records made and the guaranteed
// saving.
void weigh(const circuit_t& circuit, delay_model_t model, bool every, double* figures) {
    network_t* network = starting_network(circuit, model);
    speed_options_t options = default_options(model, 1);
    options.local_trans =
        select_transformations(every ? names_of_types({0, 1}) : std::vector<const char*>{"divisor"});
    if (model != DELAY_MODEL_MAPPED)
        speed_init_decomp(network, &options);
    delay_trace(network, options.model);
    set_speed_thresh(network, &options);
    st_table_t* weights = st_init_table(st_ptrcmp, st_ptrhash);
    stopwatch_t watch;
    new_speed_compute_weight(network, &options, weights, &figures[2]);
    figures[0] = watch.cpu_seconds();
    figures[1] = weights->num_entries;
    new_free_weight_info(weights);
    network_free(network);
}

void weights() {
    for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_MAPPED})
        for (bool every : {false, true})
            for (auto circuits : {adders({8, 16, 32, 64}), dags({500, 1000, 2000, 4000})}) {
                double previous = 0.0;
                for (const circuit_t& circuit : circuits) {
                    double f[3];
                    printf("%-8s %-6s %-9s ", circuit.name.c_str(), model_name(model),
                           every ? "types0+1" : "divisor");
                    if (!within_limit([&](double* out) { weigh(circuit, model, every, out); }, f, 3,
                                      run_limit())) {
                        printf("failed or over %.0f s\n", run_limit());
                        previous = 0.0;
                        continue;
                    }
                    printf("%5.0f records  saving %6.2f  %8.3f s", f[1], f[2], f[0]);
                    if (previous > 0.0)
                        printf("  %.2fx the half size", f[0] / previous);
                    printf("\n");
                    fflush(stdout);
                    previous = f[0];
                }
            }
}

/* ------------------------------------------------------------------------ */
/* speed_up runs                                                              */
/* ------------------------------------------------------------------------ */

enum { F_BEFORE, F_AFTER, F_AREA_BEFORE, F_AREA_AFTER, F_CPU, F_COUNT, F_EQUAL, F_STATUS, F_FIGURES };

typedef std::vector<std::string> prefixes_t;

// The run under way, "circuit model label", for the file its result goes to.
std::string current_run;

// Where a run's final network goes: the file RESTRUCTURE_RESULT names, or
// a file named after the run in the directory it names ("dir/").
std::string result_file(const char* result) {
    std::string path = result;
    if (path.empty() || path.back() != '/')
        return path;
    std::string name = current_run;
    for (char& c : name)
        if (c == ' ')
            c = '_';
    return path + name + ".blif";
}

// One speed_up command line on the circuit: delay and area before and
// after, CPU seconds, the count of the output lines that begin with one of
// the prefixes (in a second, untimed run with `count_line` when that is
// given), equality, status.
void speed_up_run(const circuit_t& circuit, delay_model_t model, const std::string& line,
                  const prefixes_t& counted, const std::string& count_line, double* f) {
    network_t* original = starting_network(circuit, model);
    network_t* network = network_dup(original);
    if (const char* save = getenv("RESTRUCTURE_SAVE")) {
        std::string command = std::string("write_blif ") + save;
        com_execute(&network, command.c_str());
    }
    f[F_BEFORE] = latest_arrival(network, model);
    f[F_AREA_BEFORE] = sp_get_netw_area(network);
    std::string text;
    stopwatch_t watch;
    f[F_STATUS] = run_captured(&network, line, &text);
    f[F_CPU] = watch.cpu_seconds();
    if (const char* result = getenv("RESTRUCTURE_RESULT")) {
        std::string command = "write_blif " + result_file(result);
        com_execute(&network, command.c_str());
    }
    f[F_AFTER] = latest_arrival(network, model);
    f[F_AREA_AFTER] = sp_get_netw_area(network);
    f[F_EQUAL] = strcmp(equality(original, network), "DIFFERENT") != 0;
    if (!count_line.empty()) {
        network_t* again = network_dup(original);
        run_captured(&again, count_line, &text);
        network_free(again);
    }
    f[F_COUNT] = 0;
    for (const std::string& prefix : counted)
        f[F_COUNT] += lines_starting(text, prefix);
    if (getenv("RESTRUCTURE_TRACE"))
        fputs(text.c_str(), stdout);
    network_free(network);
    network_free(original);
}

// The run in a child; false when it went over the limit.
bool limited_run(const circuit_t& circuit, delay_model_t model, const std::string& line,
                 const prefixes_t& counted, const std::string& count_line, double* f) {
    return within_limit(
        [&](double* out) { speed_up_run(circuit, model, line, counted, count_line, out); }, f,
        F_FIGURES, run_limit());
}

std::string model_option(delay_model_t model) { return std::string(" -m ") + model_name(model); }

void print_run(const char* label, const double* f, const char* counted) {
    printf("    %-22s %8.2f -> %8.2f  area %8.1f -> %8.1f  %3.0f %s  %9.3f s  %s%s\n", label,
           f[F_BEFORE], f[F_AFTER], f[F_AREA_BEFORE], f[F_AREA_AFTER], f[F_COUNT], counted, f[F_CPU],
           f[F_EQUAL] ? "equal" : "DIFFERENT", f[F_STATUS] ? "  status 1" : "");
}

void engine() {
    for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_UNIT_FANOUT, DELAY_MODEL_MAPPED})
        for (const circuit_t& circuit :
             joined({adders({8, 16, 32, 64}), multipliers({4, 6, 8}), dags({500, 1000, 2000})})) {
            printf("%-8s %s\n", circuit.name.c_str(), model_name(model));
            for (int cuts : {10, 50}) {
                std::string line = "speed_up -c -C " + std::to_string(cuts) + model_option(model);
                double f[F_FIGURES];
                std::string label = "-c -C " + std::to_string(cuts);
                /* the cutsets tried are the PASSED/FAILED lines of a debug
                   run (the unit model takes the first cutset untried) */
                bool trials = model != DELAY_MODEL_UNIT;
                if (!limited_run(circuit, model, line, {"PASSED check", "FAILED check"},
                                 trials ? line + " -D 2" : "", f)) {
                    printf("    %-22s failed or over %.0f s\n", label.c_str(), run_limit());
                    continue;
                }
                print_run(label.c_str(), f, "cuts");
                fflush(stdout);
            }
            double f[F_FIGURES];
            if (limited_run(circuit, model, "speed_up -f -c" + model_option(model), {}, "", f))
                print_run("-f -c (fast engine)", f, "    ");
            else
                printf("    %-22s failed or over %.0f s\n", "-f -c (fast engine)", run_limit());
            fflush(stdout);
        }
}

// With RESTRUCTURE_ONLY set ("circuit model label", each part optional from
// the right, e.g. "adder8 unit-fanout script"), only the runs it names.
bool selected(const std::string& circuit, delay_model_t model, const std::string& label) {
    const char* only = getenv("RESTRUCTURE_ONLY");
    if (!only || !*only)
        return true;
    std::string wanted = only, run = circuit + " " + model_name(model) + " " + label;
    return run.compare(0, wanted.size(), wanted) == 0 &&
           (run.size() == wanted.size() || run[wanted.size()] == ' ');
}

void script(const char* figures_file) {
    std::string logic;
    for (const char* name : names_of_types({0, 1, 2}, true))
        logic += std::string(" ") + name;
    const std::vector<std::pair<std::string, std::string>> runs = {
        {"script", "speed_up -T"},
        {"-f", "speed_up -T -f"},
        {"-C 10", "speed_up -T -C 10"},
        {"-l 2", "speed_up -T -l 2"},
        {"all logic", "speedup_alg" + logic + "; speed_up -T"}};
    std::vector<circuit_t> circuits =
        joined({adders({8, 16, 32, 64}), multipliers({4, 8, 12})});
    for (int inputs : {16, 64, 256})
        circuits.push_back({"parity" + std::to_string(inputs), [inputs] { return parity_tree(inputs); }});
    for (int bits : {8, 32, 64})
        circuits.push_back({"compare" + std::to_string(bits), [bits] { return comparator_tree(bits); }});
    circuits = joined({circuits, dags({100, 500, 1000, 5000})});
    stopwatch_t whole;
    for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_UNIT_FANOUT, DELAY_MODEL_MAPPED})
        for (const circuit_t& circuit : circuits) {
            printf("%-10s %s\n", circuit.name.c_str(), model_name(model));
            for (auto& [label, line] : runs) {
                if (!selected(circuit.name, model, label))
                    continue;
                double f[F_FIGURES];
                current_run = circuit.name + " " + model_name(model) + " " + label;
                bool done = limited_run(circuit, model, line + model_option(model), {"\tDelay", "\tSlack"}, "", f);
                char row[512];
                if (!done) {
                    printf("    %-22s failed or over %.0f s\n", label.c_str(), run_limit());
                    snprintf(row, sizeof row, "%s\t%s\t%s\tfailed or over", circuit.name.c_str(),
                             model_name(model), label.c_str());
                } else {
                    print_run(label.c_str(), f, "passes");
                    snprintf(row, sizeof row, "%s\t%s\t%s\t%.2f\t%.2f\t%.1f\t%.1f\t%.0f\t%.3f\t%s",
                             circuit.name.c_str(), model_name(model), label.c_str(), f[F_BEFORE],
                             f[F_AFTER], f[F_AREA_BEFORE], f[F_AREA_AFTER], f[F_COUNT], f[F_CPU],
                             f[F_EQUAL] ? "equal" : "DIFFERENT");
                }
                store_figures(figures_file, row);
                fflush(stdout);
            }
        }
    printf("whole set %.0f s\n", whole.wall_seconds());
}

/* ------------------------------------------------------------------------ */
/* Bypasses                                                                   */
/* ------------------------------------------------------------------------ */

// The carry chain of a ripple adder alone: c(i+1) = a b + (a + b) c(i).
network_t* carry_chain(int bits) {
    network_t* network = network_alloc();
    node_t* carry = input(network, "cin");
    for (int i = 0; i < bits; i++) {
        node_t *a = input(network, "a" + std::to_string(i)), *b = input(network, "b" + std::to_string(i));
        node_t* g = and2(network, a, b);
        node_t* p = gate(network, {a, b}, {"1-", "-1"});
        node_t* t = and2(network, p, carry);
        carry = gate(network, {g, t}, {"1-", "-1"});
    }
    network_add_primary_output(network, carry);
    return network;
}

enum { B_BEFORE, B_AFTER, B_PASSES, B_TAKEN, B_UNDONE, B_AREA, B_CPU, B_EQUAL, B_FIGURES };

void bypass_run(const circuit_t& circuit, delay_model_t model, int search, int use_cutset, double* f) {
    network_t* original = circuit.make();
    network_t* network = network_dup(original);
    f[B_BEFORE] = latest_arrival(network, model);
    double area = sp_get_netw_area(network);
    std::string text;
    stopwatch_t watch;
    captured([&] { return do_bypass_transform(&network, 1.0, 0, 2.0, model, search, 1, use_cutset); },
             &text, true);
    f[B_CPU] = watch.cpu_seconds();
    f[B_AFTER] = latest_arrival(network, model);
    f[B_AREA] = sp_get_netw_area(network) - area;
    f[B_PASSES] = lines_starting(text, "Searching for bypasses");
    f[B_TAKEN] = lines_starting(text, "Bypasses taken") + lines_starting(text, "Cutset found, bypasses taken");
    f[B_UNDONE] = lines_starting(text, "No improvement - rejecting changes");
    f[B_EQUAL] = strcmp(equality(original, network), "DIFFERENT") != 0;
    network_free(network);
    network_free(original);
}

void bypass() {
    std::vector<circuit_t> circuits = adders({8, 16, 32, 64});
    for (int bits : {8, 16, 32, 64})
        circuits.push_back({"carry" + std::to_string(bits), [bits] { return carry_chain(bits); }});
    for (int search : {1, 2})
        for (delay_model_t model : {DELAY_MODEL_UNIT, DELAY_MODEL_UNIT_FANOUT})
            for (int use_cutset : {0, 1}) {
                printf("%s search, %s, use_cutset %d\n", search == 1 ? "older" : "newer",
                       model_name(model), use_cutset);
                double previous = 0.0;
                std::string family;
                for (const circuit_t& circuit : circuits) {
                    std::string kind = circuit.name.substr(0, 5);
                    if (kind != family)
                        previous = 0.0;
                    family = kind;
                    double f[B_FIGURES];
                    if (!within_limit([&](double* out) { bypass_run(circuit, model, search, use_cutset, out); },
                                      f, B_FIGURES, run_limit())) {
                        printf("    %-8s failed or over %.0f s\n", circuit.name.c_str(), run_limit());
                        previous = 0.0;
                        continue;
                    }
                    printf("    %-8s %7.2f -> %7.2f (target %6.2f)  passes %2.0f taken %2.0f undone %2.0f"
                           "  mux area %+6.0f  %8.3f s%s  %s\n",
                           circuit.name.c_str(), f[B_BEFORE], f[B_AFTER], f[B_BEFORE] / 2, f[B_PASSES],
                           f[B_TAKEN], f[B_UNDONE], f[B_AREA], f[B_CPU],
                           previous > 0 ? ("  " + std::to_string(f[B_CPU] / previous).substr(0, 4) + "x").c_str()
                                        : "",
                           f[B_EQUAL] ? "equal" : "DIFFERENT");
                    fflush(stdout);
                    previous = f[B_CPU];
                }
            }
}

} // namespace

int main(int argc, char** argv) {
    define_cube_size(64);
    init_quor(0);
    const char* mode = argc > 1 ? argv[1] : "";
    if (strcmp(mode, "regions") == 0)
        regions();
    else if (strcmp(mode, "weights") == 0)
        weights();
    else if (strcmp(mode, "engine") == 0)
        engine();
    else if (strcmp(mode, "script") == 0)
        script(argc > 2 ? argv[2] : nullptr);
    else if (strcmp(mode, "bypass") == 0)
        bypass();
    else {
        fprintf(stderr, "usage: restructure_bench regions|weights|engine|script [file]|bypass\n");
        return 1;
    }
    return 0;
}
