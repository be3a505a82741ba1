// Writing a file so that a failed write never leaves a partial file under
// its name: the text goes to a fresh file beside it, which replaces the
// file only once it is complete.
#pragma once

#include <cerrno>
#include <ios>
#include <string>

#include <sys/types.h>

#include "zorvel/error.h"

namespace PetriNets {

// One output file being written. Open the streams on path(); after they
// have been closed without a failure, commit() puts the text under the
// file's name. Without a commit the destructor removes what was written.
//
// A name that is absent or a regular file is written through a temporary
// file in the same directory (created exclusively, with the mode and owner
// the file would keep), renamed over the file on commit; a failed write
// leaves the earlier file untouched. Any other name (a device, a pipe, a
// symbolic link) is written directly and is never removed. When the
// temporary file cannot be made (a directory that may not gain files) the
// file itself is written, and a file that this write created is removed
// again after a failure.
class OutputFile {
  public:
    explicit OutputFile(const std::string& file);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The name to open the output stream on.
    const std::string& path() const { return write_path; }

    // Puts the written text under the file's name; false when that fails
    // (what was written is then removed as by the destructor).
    bool commit();

  private:
    void discard();

    std::string file;
    std::string write_path;
    bool temporary = false; // write_path is a temporary file of ours
    int temporary_descriptor = -1;
    mode_t mode = 0; // of the file once it is in place
    uid_t owner = 0; // of the file it replaces
    gid_t group = 0;
    bool keep_owner = false;    // a file is replaced: keep its owner
    bool created_by_us = false; // direct route: the file did not exist before
    bool done = false;
};

// Reports the Error of a failed write with the system's reason `error`
// (an errno value, 0 when unknown): 'cannot write "F": <reason>' while
// write_output_file writes F, "cannot write a file" for a stream of no
// known file.
void report_write_failure(int error);

// The file write_output_file is writing for the time of its life.
class WritingFile {
  public:
    explicit WritingFile(const std::string& file);
    ~WritingFile();
    WritingFile(const WritingFile&) = delete;
    WritingFile& operator=(const WritingFile&) = delete;

  private:
    const std::string* outer;
};

// Writes `file` through an OutputFile: opens a Stream on its path with
// `mode`, lets `write(stream)` fill it (false after a failure it reported)
// and closes the stream before the text takes the name. A file that cannot
// be opened is reported as cannot_open_file_outp, a failed close or commit
// through report_write_failure; the result tells whether the file is in
// place.
template <class Stream, class Write>
bool write_output_file(const std::string& file, std::ios_base::openmode mode, Write write) {
    WritingFile writing(file);
    OutputFile output(file);
    Stream out(output.path().c_str(), mode);
    if (out.fail()) {
        Error(cannot_open_file_outp(file));
        return false;
    }
    if (!write(out))
        return false;
    /* a gzip stream writes its last block when it is closed; the reason
       is that of the first failure (a write made while filling, the
       close, or the commit) */
    int error = out.fail() ? errno : 0;
    errno = 0;
    out.close();
    if (out.fail() && !error)
        error = errno;
    if (out.fail() || !output.commit()) {
        report_write_failure(error ? error : errno);
        return false;
    }
    return true;
}

} // namespace PetriNets
