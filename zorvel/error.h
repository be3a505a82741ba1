// Messages of the converter and the process-wide message level that becomes
// the exit status: 0 clean, 1 warnings, 2 errors, 5 memory exhausted.
#pragma once

#include <string>

// Raises the level to `level` if that is higher; returns the level in force
// before the call, so error_level(0) only reads it.
unsigned error_level(unsigned level);

// "\nError: <message>\n" on standard error, level 2.
void Error(const std::string& message);
// "\nWarning: <message>\n" on standard error, level 1.
void Warning(const std::string& message);

// "cannot open \"F\" for input" / "cannot open \"F\" for output".
std::string cannot_open_file_inp(const std::string& file);
std::string cannot_open_file_outp(const std::string& file);
