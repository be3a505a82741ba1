// Library loading times of the generated 60-gate library of the genlib
// benchmark, in NOR and in NAND forms, each printed with its forms,
// patterns, classes and gates. Targets: the whole load under 2 s, and the
// time per form of the last tenth of the forms within a factor 3 of the
// first tenth's (each pattern search matches a form only against the
// patterns of its size). The first tenth is loaded alone, the last tenth
// appended to a library of the rest; best of several runs.
//   maplib_bench [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../genlib/generated_library.h"
#include "error/error.h"
#include "espresso/espresso.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "map/map.h"
#include "quor.h"
#include "sparse/sparse.h"
#include "util/util.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The library text as BLIF models, one string per form.
std::vector<std::string> forms_of(const std::string& text, int use_nand) {
    FILE* in = fmemopen((void*)text.data(), text.size(), "r");
    char* blif = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&blif, &size);
    error_init();
    if (!genlib_parse_library(in, "bench.genlib", out, !use_nand)) {
        fprintf(stderr, "conversion failed: %s", error_string());
        exit(1);
    }
    fclose(in);
    fclose(out);
    std::vector<std::string> forms;
    std::string all(blif, size);
    free(blif);
    for (size_t at = all.find(".model "); at != std::string::npos;) {
        size_t next = all.find("\n.model ", at);
        size_t end = next == std::string::npos ? all.size() : next + 1;
        forms.push_back(all.substr(at, end - at));
        at = next == std::string::npos ? next : next + 1;
    }
    return forms;
}

struct load_t {
    double seconds;
    int patterns, classes, gates;
};

std::string joined(const std::vector<std::string>& forms, int from, int to) {
    std::string text;
    for (int i = from; i < to; i++)
        text += forms[i];
    return text;
}

// Loads the text into the library (a new one when it is null): the time.
double load_into(const std::string& text, int use_nand, library_t** library) {
    FILE* file = fmemopen((void*)text.data(), text.size(), "r");
    error_init();
    auto start = std::chrono::steady_clock::now();
    int loaded = lib_read_blif(file, "bench.blif", 1, use_nand, library);
    double seconds = seconds_since(start);
    fclose(file);
    read_register_filename(nullptr);
    if (!loaded) {
        fprintf(stderr, "load failed: %s", error_string());
        exit(1);
    }
    return seconds;
}

// Loads forms [from, to) (or the text `extra` when given) into a new
// library holding forms [0, from) already; the time of that load (best of
// `runs`) and the final counts.
load_t load(const std::vector<std::string>& forms, int from, int to, int use_nand, int runs,
            const std::string& extra = "") {
    std::string before = joined(forms, 0, from);
    std::string text = extra.empty() ? joined(forms, from, to) : extra;
    load_t best{1e30, 0, 0, 0};
    for (int run = 0; run < runs; run++) {
        library_t* library = nullptr;
        if (from > 0)
            load_into(before, use_nand, &library);
        double seconds = load_into(text, use_nand, &library);
        best = {std::min(best.seconds, seconds), lsLength(library->patterns),
                lsLength(library->classes), lsLength(library->gates)};
        lib_free(library);
    }
    return best;
}

// The whole load, and the time per form of the first tenth of the forms
// loaded alone and of the last tenth appended to the rest (both loads end
// with the pass over every class for the duals).
void bench(const std::vector<std::string>& forms, int use_nand, int runs) {
    int n = (int)forms.size();
    int tenth = std::max(1, n / 10);
    load_t all = load(forms, 0, n, use_nand, runs);
    double first = load(forms, 0, tenth, use_nand, runs).seconds / tenth;
    double last = load(forms, n - tenth, n, use_nand, runs).seconds / tenth;
    double duals = load(forms, n, n, use_nand, runs, forms[0]).seconds;
    printf("%s  forms %4d  patterns %4d  classes %3d  gates %3d  load %7.3f s%s\n",
           use_nand ? "NAND" : "NOR ", n, all.patterns, all.classes, all.gates, all.seconds,
           all.seconds < 2.0 ? "" : "  (target 2 s missed)");
    printf("      per form: first tenth %8.3f ms  last tenth %8.3f ms  ratio %5.2f%s\n",
           1000.0 * first, 1000.0 * last, last / first,
           last <= 3.0 * first ? "" : "  (target 3 missed)");
    printf("      a form of a known gate appended to the whole library (the pass for the duals "
           "of every class): %.3f ms\n",
           1000.0 * duals);
}

} // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    define_cube_size(64);
    init_quor(0);
    std::string library = bench_library::generated_library();
    for (int use_nand : {0, 1})
        bench(forms_of(library, use_nand), use_nand, runs);
    end_quor();
    sf_cleanup();
    sm_cleanup();
    undefine_cube_size();
    return 0;
}
