// The reason of a failed read, as the system gave it.
#pragma once

#include <cerrno>
#include <cstring>
#include <string>

// The system's text for the last failure (errno), or "" when none is known.
inline std::string read_error_reason() {
    int error = errno;
    return error != 0 ? std::string(std::strerror(error)) : std::string();
}
