// Loads gate-library text (such as the generated library plus constant
// cells) as a library, and the area of a mapped network, for the
// benchmarks that map.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "error/error.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "map/map.h"
#include "network/network.h"

namespace bench_library {

// Constant cells, which the generated library lacks and mapping needs.
constexpr char CONSTANT_CELLS[] = "GATE zero 0 O=CONST0;\nGATE one 0 O=CONST1;\n";

// The library of `text` in NOR form with inverter pairs; exits with the message when it does not load.
inline library_t* load_library(const std::string& text) {
    FILE* in = fmemopen((void*)text.data(), text.size(), "r");
    FILE* blif = tmpfile();
    error_init();
    if (!genlib_parse_library(in, "bench.genlib", blif, 1)) {
        fprintf(stderr, "conversion failed: %s", error_string());
        exit(1);
    }
    fclose(in);
    rewind(blif);
    library_t* library = nullptr;
    if (!lib_read_blif(blif, "bench.blif", 1, 0, &library)) {
        fprintf(stderr, "load failed: %s", error_string());
        exit(1);
    }
    fclose(blif);
    read_register_filename(nullptr);
    return library;
}

// The Total Area of a mapped network: the areas of its gates.
inline double mapped_area(network_t* network) {
    double area = 0.0;
    lsGen_t* gen;
    node_t* node;
    foreach_node(network, gen, node) {
        if (node->type == NODE_INTERNAL)
            area += lib_get_gate_area(node);
    }
    return area;
}

} // namespace bench_library
