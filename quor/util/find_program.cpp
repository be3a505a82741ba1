// util_find_program: the file a program name stands for, looked up along
// $PATH as a shell would.
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "util/util.h"

namespace {

bool is_executable_file(const std::string& name) {
    struct stat status;
    return stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           access(name.c_str(), X_OK) == 0;
}

} // namespace

char* util_find_program(const char* name) {
    /* a name with a slash is taken as it is */
    if (std::string(name).find('/') != std::string::npos)
        return is_executable_file(name) ? util_strsav(name) : nullptr;

    /* each directory of the path in turn; an empty entry is the current one */
    const char* path = getenv("PATH");
    std::string directories = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = directories.find(':', start);
        std::string directory = directories.substr(
            start, colon == std::string::npos ? std::string::npos : colon - start);
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        if (is_executable_file(candidate))
            return util_strsav(candidate.c_str());
        if (colon == std::string::npos)
            return nullptr;
        start = colon + 1;
    }
}
