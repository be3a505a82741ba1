// The list of temporary files of the process: files entered while they
// exist, removed when released or, at the latest, when the process exits.
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "util/util.h"

namespace {

// A listed file: its name (an own copy) and the process that listed it, so
// that a forked child leaving does not remove its parent's files.
struct temp_file_t {
    char* name;
    pid_t owner;
};

std::vector<temp_file_t>& listed_files() {
    static std::vector<temp_file_t>* files = new std::vector<temp_file_t>;
    return *files;
}

void remove_listed_files() {
    for (temp_file_t& file : listed_files()) {
        if (file.owner == getpid())
            unlink(file.name);
        free(file.name);
    }
    listed_files().clear();
}

} // namespace

void util_temp_register(const char* name) {
    static bool hooked = false;
    if (!hooked) {
        atexit(remove_listed_files);
        hooked = true;
    }
    listed_files().push_back({strdup(name), getpid()});
}

void util_temp_release(const char* name, int remove) {
    std::vector<temp_file_t>& files = listed_files();
    for (auto it = files.begin(); it != files.end(); ++it) {
        if (strcmp(it->name, name) != 0)
            continue;
        free(it->name);
        files.erase(it);
        break;
    }
    if (remove)
        unlink(name);
}
