// Start-up and end of the astg package: its commands registered, and its
// graph daemons released.
#include "astg/astg_internal.h"

void init_astg() {
    astg_basic_cmds(1);
    si_cmds();
    bwd_cmds();
}

void end_astg() { astg_basic_cmds(0); }
