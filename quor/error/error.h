// The error buffer: detailed error text collected while a command or reader
// runs, printed once by the command that failed.
#pragma once

void error_init();
void error_append(const char* text);
char* error_string();
void error_cleanup();
