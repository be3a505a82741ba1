// Gate-library conversion times, each printed with its form counts:
// - a generated library of 60 gates (inverters and buffers of several sizes,
//   NAND, NOR, AND and OR gates of 2 to 4 inputs, AOI and OAI gates of 2 to 3
//   groups of up to 3 inputs, latches) converted in NOR and in NAND forms;
//   target: under 1 s;
// - single AND gates of 4 to 10 inputs, whose equal children are grouped in
//   one order only; target: 8 inputs under 1 s;
// - single AOI gates of 2 to 6 groups of mixed sizes, whose children of
//   different shapes are grouped in all k! orders.
//   genlib_bench
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "error/error.h"
#include "generated_library.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "util/util.h"

namespace {

using namespace bench_library;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Converts the text into a scratch stream: the time and the number of models.
void convert_library(const char* title, const std::string& text, int use_nor) {
    FILE* in = fmemopen((void*)text.data(), text.size(), "r");
    char* out_text = nullptr;
    size_t out_size = 0;
    FILE* out = open_memstream(&out_text, &out_size);
    error_init();
    auto start = std::chrono::steady_clock::now();
    int status = genlib_parse_library(in, "bench.genlib", out, use_nor);
    double seconds = seconds_since(start);
    fclose(in);
    fclose(out);
    int models = 0;
    for (const char* p = out_text; (p = strstr(p, "\n.model ")); p++)
        models++;
    printf("%-34s %s  models %6d  %8.3f s%s\n", title, use_nor ? "NOR " : "NAND", models, seconds,
           status ? "" : "  FAILED");
    free(out_text);
    read_register_filename(nullptr);
}

// Forms of one function: their count and the time.
void forms_of(const std::string& title, const std::string& function) {
    for (int use_nor = 1; use_nor >= 0; use_nor--) {
        gl_node_t* tree;
        char* name;
        error_init();
        if (!gl_convert_expression_to_tree(("O=" + function + ";").c_str(), &tree, &name)) {
            printf("%s: %s", title.c_str(), error_string());
            return;
        }
        auto start = std::chrono::steady_clock::now();
        gl_make_well_formed(tree);
        gl_node_t** forms;
        int count = gl_nand_gate_forms(tree, &forms, use_nor);
        double seconds = seconds_since(start);
        printf("%-34s %s  forms  %6d  %8.3f s\n", title.c_str(), use_nor ? "NOR " : "NAND", count,
               seconds);
        for (int i = 0; i < count; i++)
            gl_free_tree(forms[i]);
        FREE(forms);
        gl_free_tree(tree);
        FREE(name);
    }
}

} // namespace

int main() {
    /* the generated library */
    std::string library = generated_library();
    convert_library("library of 60 gates", library, 1);
    convert_library("library of 60 gates", library, 0);

    /* wide ANDs: one order of groupings */
    for (int n = 4; n <= 10; n++)
        forms_of("AND of " + std::to_string(n), product(0, n));

    /* AOIs whose groups differ in shape: all k! orders */
    const int sizes[] = {1, 2, 3, 1, 2, 3};
    for (int k = 2; k <= 6; k++) {
        std::vector<int> groups(sizes, sizes + k);
        std::string shape;
        for (int size : groups)
            shape += std::to_string(size);
        forms_of("AOI of groups " + shape, and_or_invert(groups, false));
    }
    return 0;
}
