// The temporary-file list: exclusive creation in $TMPDIR (or /tmp) and removal.
#include "zorvel/tmp_file.h"

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include "zorvel/error.h"

namespace {

// The directory of new temporary files; a name directly in the root
// directory is made in the current directory instead.
std::string tmp_directory() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset and gives /tmp.
    std::string result = (dir && *dir) ? dir : "/tmp";
    if (result == "/")
        result = ".";
    return result;
}

const char* removal_reason(int error_number) {
    switch (error_number) {
    case EACCES:
        return "the file is either read-only or open";
    case ENOENT:
        return "the file name or path was not found, or the path specifies a directory";
    default:
        return "the reason is unknown";
    }
}

} // namespace

std::vector<std::string>& tmp_file_names() {
    // Built on the first call, so the list is usable however early that call comes; callers get
    // the live list, not a copy.
    static std::vector<std::string> file_names;
    return file_names;
}

FILE* create_tmp_file() {
    std::string name = tmp_directory() + "/zorvelXXXXXX";
    // mkstemp replaces the six X's inside name itself, so from here on name is the real path to
    // report, remove or record.
    int fd = mkstemp(name.data());
    FILE* stream = fd < 0 ? nullptr : fdopen(fd, "w+");
    if (!stream) {
        // The file exists but fdopen failed: no stream owns the descriptor and the name is not yet
        // listed, so both are released here.
        if (fd >= 0) {
            close(fd);
            std::remove(name.c_str());
        }
        Error("failed to create a temporary file (" + name + ")");
        return nullptr;
    }
    tmp_file_names().push_back(name);
    return stream;
}

void cleanup_tmp_files() {
    for (const std::string& name : tmp_file_names()) {
        // Reset so that an error number left by an earlier call cannot be reported as this file's
        // reason.
        errno = 0;
        if (std::remove(name.c_str()) != 0)
            Warning("failed to delete a temporary file " + name + ": " + removal_reason(errno));
    }
    tmp_file_names().clear();
}

namespace {
std::vector<std::string>& partial_outputs() {
    static std::vector<std::string> names;
    return names;
}
} // namespace

void note_partial_output(const std::string& name) { partial_outputs().push_back(name); }

void forget_partial_output(const std::string& name) {
    std::vector<std::string>& names = partial_outputs();
    // Searches from the newest entry and drops one match: from {a, b, a}, forgetting a leaves {a,
    // b}. An unknown name changes nothing.
    for (std::size_t i = names.size(); i-- > 0;) {
        if (names[i] == name) {
            names.erase(names.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void remove_tmp_files_quietly() {
    // Both lists are walked by reference and left filled, so no name is copied.
    for (const std::string& name : tmp_file_names())
        std::remove(name.c_str());
    for (const std::string& name : partial_outputs())
        std::remove(name.c_str());
}
