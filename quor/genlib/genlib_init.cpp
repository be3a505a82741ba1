// Start-up and end of the genlib package: the _genlib_print command.
#include "command/command.h"
#include "genlib/genlib_internal.h"

void init_genlib() { com_add_command("_genlib_print", com_genlib_print, 0); }

void end_genlib() {}
