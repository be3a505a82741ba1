// Gate libraries for the mapping benchmarks: library text loaded as the
// current form of the mapper (NOR form with inverter pairs), and the
// constant cells the generated library lacks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "error/error.h"
#include "genlib/genlib.h"
#include "io/io.h"
#include "map/map_internal.h"

namespace bench_library {

// The generated library has no constant cells; mapping needs them.
inline const char* CONSTANT_CELLS = "GATE zero 0 O=CONST0;\nGATE one 0 O=CONST1;\n";

// The library of gate-library text, in NOR form with inverter pairs; the
// program ends when the text does not load.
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

} // namespace bench_library
