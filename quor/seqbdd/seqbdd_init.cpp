// Start-up and end of the seqbdd package: its commands.
#include "command/command.h"
#include "seqbdd/seqbdd.h"

// Ties command names to their handlers in the command interpreter, so this has to run before a
// script can use them; the matching end function has nothing to undo.
void init_seqbdd() {
    com_add_command("verify_fsm", com_verify_fsm, 1);
    com_add_command("extract_seq_dc", com_extract_seq_dc, 1);
    com_add_command("env_seq_dc", com_extract_env_seq_dc, 1);
    com_add_command("env_verify_fsm", com_env_verify_fsm, 1);
    com_add_command("remove_latches", com_remove_latches, 1);
    com_add_command("latch_output", com_latch_output, 1);
    com_add_command("equiv_nets", com_equiv_nets, 1);
    com_add_command("remove_dep", com_remove_dependencies, 1);
    com_add_command("free_dc", com_free_dc, 1);
}

void end_seqbdd() {}
