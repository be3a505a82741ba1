// Messages of the converter and the process-wide message level that becomes
// the exit status: 0 clean, 1 warnings, 2 errors, 5 memory exhausted.
#pragma once

#include <string>

// Raises the level to `level` if that is higher; returns the level in force
// before the call, so error_level(0) only reads it.
unsigned error_level(unsigned level);
// Sets the level back to 0. Only for harnesses that run many conversions in
// one process (the fuzz targets); the converter never lowers the level.
void reset_error_level_for_harness();
// How many Errors have been reported so far. A reader compares the count
// before and after its scan, so an Error reported earlier in the process
// (by another read or operation) does not fail a clean read.
unsigned long error_count();

// "\nError: <message>\n" on standard error, level 2.
void Error(const std::string& message);
// "\nWarning: <message>\n" on standard error, level 1.
void Warning(const std::string& message);

// "cannot open \"F\" for input" / "cannot open \"F\" for output".
std::string cannot_open_file_inp(const std::string& file);
std::string cannot_open_file_outp(const std::string& file);
// "cannot read \"F\": <reason>": the input failed after it was opened (a
// directory, a device error); without a reason, only the first part.
std::string cannot_read_file(const std::string& file, const std::string& reason);
