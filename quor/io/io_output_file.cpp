// Output files of the write commands: a file is written under a fresh name
// beside it and takes its name only once the whole text is written, so a
// failed write leaves no partial netlist that looks complete.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "command/command.h"
#include "io/io_internal.h"
#include "quor.h"
#include "util/util.h"

namespace {

// The mode a newly created file gets: 0666 without the process's umask.
mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Opens a fresh file beside the target for a name that is absent or a
// regular file; null when there is none (another kind of file, or a
// directory that may not gain files).
FILE* open_temporary(io_output_file_t* output) {
    struct stat status;
    int exists = lstat(output->path, &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
        return nullptr;
    char* pattern = util_strcat3(output->path, ".", "XXXXXX");
    int descriptor = mkstemp(pattern);
    FILE* stream = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr;
    if (!stream) {
        if (descriptor >= 0) {
            close(descriptor);
            unlink(pattern);
        }
        FREE(pattern);
        return nullptr;
    }
    output->temporary = pattern;
    output->mode = exists ? status.st_mode & 07777 : new_file_mode();
    return stream;
}

// The failed write with its file and the system's reason; the result 1 of
// a failed command.
int report_failure(io_output_file_t* output, int error) {
    fprintf(quorerr, "cannot write \"%s\": %s\n", output->path, strerror(error));
    return 1;
}

} // namespace

FILE* io_output_open(const char* name, io_output_file_t* output) {
    output->stream = nullptr;
    output->path = nullptr;
    output->temporary = nullptr;
    output->mode = 0;
    output->created = 0;

    /* standard output, or a file beside the target */
    if (strcmp(name, "-") == 0)
        return output->stream = com_open_file(name, "w", &output->path, 0);
    output->path = util_strsav(name);
    output->stream = open_temporary(output);
    if (output->stream)
        return output->stream;

    /* the target itself: a device, a pipe, a link, or no temporary possible */
    output->created = access(name, F_OK) != 0;
    FREE(output->path);
    output->stream = com_open_file(name, "w", &output->path, 0);
    return output->stream;
}

int io_output_close(io_output_file_t* output) {
    /* everything written out, and the stream closed unless standard output */
    int error = 0;
    errno = 0;
    if (fflush(output->stream) != 0 || ferror(output->stream))
        error = errno ? errno : EIO;
    if (output->stream == stdout) {
        clearerr(stdout);
    } else if (fclose(output->stream) != 0 && !error) {
        error = errno;
    }
    output->stream = nullptr;

    /* the complete text takes the name; a failed one goes */
    if (output->temporary) {
        if (!error && (chmod(output->temporary, output->mode) != 0 ||
                       rename(output->temporary, output->path) != 0))
            error = errno;
        if (error)
            unlink(output->temporary);
        FREE(output->temporary);
    } else if (error && output->created) {
        unlink(output->path);
    }

    int result = error ? report_failure(output, error) : 0;
    FREE(output->path);
    return result;
}

void io_output_discard(io_output_file_t* output) {
    /* the stream closed unless standard output */
    if (output->stream == stdout) {
        fflush(stdout);
        clearerr(stdout);
    } else {
        fclose(output->stream);
    }
    output->stream = nullptr;

    /* what was written goes; a file that was there before stays as it was */
    if (output->temporary) {
        unlink(output->temporary);
        FREE(output->temporary);
    } else if (output->created) {
        unlink(output->path);
    }
    FREE(output->path);
}
