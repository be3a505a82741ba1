// A random PLA of 20 inputs, 8 outputs and 300 cubes written to a temporary
// file and read back as a network, for the benchmarks on random logic.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "pla_files.h"

// Each cube has 4 to 8 literals and each output is in a cube with
// probability 1/3 (at least one output per cube); `seed` picks the PLA.
inline network_t* random_pla(int seed) {
    char path[] = "/tmp/random_pla_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return nullptr;
    FILE* file = fdopen(fd, "w");
    srand((unsigned)seed);
    fprintf(file, ".i 20\n.o 8\n.p 300\n");
    for (int cube = 0; cube < 300; cube++) {
        std::string inputs(20, '-');
        int literals = 4 + rand() % 5;
        for (int k = 0; k < literals; k++)
            inputs[rand() % 20] = rand() % 2 ? '1' : '0';
        std::string outputs(8, '0');
        for (char& o : outputs)
            o = rand() % 3 == 0 ? '1' : '0';
        outputs[rand() % 8] = '1';
        fprintf(file, "%s %s\n", inputs.c_str(), outputs.c_str());
    }
    fprintf(file, ".e\n");
    fclose(file);
    network_t* network = read_pla_file(path);
    unlink(path);
    return network;
}
