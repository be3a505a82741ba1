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

// Logic gates with three inverter and two buffer sizes, for the benchmarks
// of buffering and fanout optimisation.
constexpr char BUFFER_GATES[] = "GATE inv1 1 O=!a;\nPIN a INV 1 999 1 0.4 1 0.4\n"
                                "GATE inv2 2 O=!a;\nPIN a INV 2 999 0.8 0.2 0.8 0.2\n"
                                "GATE inv4 4 O=!a;\nPIN a INV 4 999 0.6 0.1 0.6 0.1\n"
                                "GATE buf2 3 O=a;\nPIN a NONINV 1 999 1.5 0.2 1.5 0.2\n"
                                "GATE buf4 5 O=a;\nPIN a NONINV 2 999 1.2 0.1 1.2 0.1\n"
                                "GATE nand2 2 O=!(a*b);\nPIN * INV 1 999 1 0.3 1 0.3\n"
                                "GATE nand3 3 O=!(a*b*c);\nPIN * INV 1 999 1.2 0.3 1.2 0.3\n"
                                "GATE nand4 4 O=!(a*b*c*d);\nPIN * INV 1 999 1.4 0.3 1.4 0.3\n"
                                "GATE nor2 2 O=!(a+b);\nPIN * INV 1 999 1.2 0.4 1.2 0.4\n"
                                "GATE nor3 3 O=!(a+b+c);\nPIN * INV 1 999 1.5 0.4 1.5 0.4\n"
                                "GATE aoi21 3 O=!(a*b+c);\nPIN * INV 1 999 1.3 0.4 1.3 0.4\n"
                                "GATE oai21 3 O=!((a+b)*c);\nPIN * INV 1 999 1.3 0.4 1.3 0.4\n";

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
