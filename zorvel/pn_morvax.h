// The converter's start-up object: memory reserve, out-of-memory handler,
// start and shut-down of the synthesis environment, temporary-file removal.
#pragma once

class MORVAX_RAII_initialiser {
  public:
    MORVAX_RAII_initialiser();
    ~MORVAX_RAII_initialiser();
    MORVAX_RAII_initialiser(const MORVAX_RAII_initialiser&) = delete;
    MORVAX_RAII_initialiser& operator=(const MORVAX_RAII_initialiser&) = delete;
};

// The out-of-memory handler: releases the reserve, reports "memory overflow"
// once and ends the process with status 5. Never returns.
[[noreturn]] void NewHandler();
