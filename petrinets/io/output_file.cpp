// Output files that replace their name only once they are complete.
#include "petrinets/io/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

#include "zorvel/tmp_file.h"

namespace PetriNets {

namespace {

// True when `name` is a regular file (a symbolic link is not followed).
bool is_regular_file(const std::string& name) {
    struct stat status;
    return lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The mode a newly created file gets: 0666 without the process's umask.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The name write_output_file is writing, null outside it.
const std::string* writing_file = nullptr;

} // namespace

void report_write_failure(int error) {
    if (!writing_file) {
        Error("cannot write a file");
        return;
    }
    Error("cannot write \"" + *writing_file + "\": " + std::strerror(error ? error : EIO));
}

WritingFile::WritingFile(const std::string& file) : outer(writing_file) { writing_file = &file; }

WritingFile::~WritingFile() { writing_file = outer; }

OutputFile::OutputFile(const std::string& file) : file(file), write_path(file) {
    struct stat status;
    bool exists = lstat(file.c_str(), &status) == 0;

    /* devices, pipes and links are written as they are */
    if (exists && !S_ISREG(status.st_mode))
        return;

    /* a fresh file beside the target, to be renamed over it */
    if (!file.empty()) {
        std::string pattern = file + ".XXXXXX";
        int descriptor = mkstemp(pattern.data());
        if (descriptor >= 0) {
            temporary_descriptor = descriptor;
            write_path = pattern;
            temporary = true;
            note_partial_output(write_path);
            if (exists) {
                mode = status.st_mode & 07777;
                owner = status.st_uid;
                group = status.st_gid;
                keep_owner = true;
            } else {
                mode = new_file_mode();
            }
            return;
        }
    }

    /* no temporary file possible: the file itself */
    created_by_us = !exists;
}

OutputFile::~OutputFile() {
    if (!done)
        discard();
}

bool OutputFile::commit() {
    if (!temporary) {
        done = true;
        return true;
    }
    /* the mode (and owner) the file has, or a new file would get */
    if (keep_owner && fchown(temporary_descriptor, owner, group) != 0) {
        /* not permitted: the file then belongs to the writer */
    }
    bool ready = fchmod(temporary_descriptor, mode) == 0;
    ready = close(temporary_descriptor) == 0 && ready;
    temporary_descriptor = -1;
    if (!ready || std::rename(write_path.c_str(), file.c_str()) != 0) {
        const int error = errno;
        discard();
        errno = error;
        return false;
    }
    forget_partial_output(write_path);
    done = true;
    return true;
}

void OutputFile::discard() {
    done = true;
    if (temporary_descriptor >= 0) {
        close(temporary_descriptor);
        temporary_descriptor = -1;
    }
    if (temporary) {
        std::remove(write_path.c_str());
        forget_partial_output(write_path);
    }
    else if (created_by_us && is_regular_file(file))
        std::remove(file.c_str());
}

} // namespace PetriNets
