// The error buffer's bookkeeping, for checks of its growth.
#pragma once

#include <cstddef>

// Size in bytes of the block behind error_string(), 0 while there is none.
std::size_t error_buffer_size();
