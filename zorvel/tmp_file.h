// Temporary files of the net library: created on request, removed at shut-down.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Names of the temporary files made so far, in order of creation.
std::vector<std::string>& tmp_file_names();

// A new, exclusively created temporary file opened for reading and writing,
// or null after an Error. The caller closes the stream; the file is removed
// by cleanup_tmp_files.
FILE* create_tmp_file();

// Removes every recorded file (a Warning for each that cannot be removed)
// and empties the list.
void cleanup_tmp_files();

// Removes the recorded files without reporting anything; for exits that
// must not allocate or print, such as the out-of-memory exit.
void remove_tmp_files_quietly();

// Files being written under a temporary name until they are complete (see
// OutputFile): the exits that skip the shut-down remove them with the
// temporary files, so that no partial output is left behind.
void note_partial_output(const std::string& name);
void forget_partial_output(const std::string& name);
