// The PLA files of a benchmark folder, for the benchmarks that run over all
// of them.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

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
