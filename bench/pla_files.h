// The PLA files of a benchmark folder, for the benchmarks that run over all
// of them.
#pragma once

#include <dirent.h>

#include <cstdio>

#include <algorithm>
#include <string>
#include <vector>

#include "io/io.h"

// The paths of the `.pla` files of `directory`, in name order; empty when the
// folder cannot be read.
inline std::vector<std::string> pla_files(const char* directory) {
    std::vector<std::string> files;
    DIR* dir = opendir(directory);
    if (!dir)
        return files;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pla") == 0)
            files.push_back(std::string(directory) + "/" + name);
    }
    closedir(dir);
    std::sort(files.begin(), files.end());
    return files;
}

// The PLA file read as a network with one node per output (the PLA network
// reader's single-output form); null when it cannot be opened or read.
inline network_t* read_pla_file(const std::string& path) {
    FILE* file = fopen(path.c_str(), "r");
    if (!file)
        return nullptr;
    network_t* network = quor_read_pla(file, 1);
    fclose(file);
    return network;
}
