// Fatal checks of the BDD interface: the message of its unit and abort.
#include <csignal>

#include "cuPort_test_support.h"

namespace {

// A manager with one variable's handle marked freed by its caller.
bdd_t* marked_freed() {
    bdd_manager_t* mgr = bdd_start(1);
    bdd_t* x = bdd_get_variable(mgr, 0);
    // The mark is set by hand and bdd_free is not called, so the handle's memory is still valid
    // when the check under test reads it.
    x->free = 1;
    return x;
}

TEST(BddInterfaceDeathTest, FatalChecks) {
    struct {
        const char* name;
        void (*misuse)();
        const char* message;
    } cases[] = {
        {"free of NULL", [] { bdd_free(nullptr); }, "bdd_free: trying to free a NULL bdd_t"},
        {"free of a handle marked freed", [] { bdd_free(marked_freed()); },
         "bdd_free: trying to free a freed bdd_t"},
        {"compatible projection of NULL",
         [] {
             bdd_manager_t* mgr = bdd_start(2);
             bdd_cproject(nullptr, variables(mgr, {0}));
         },
         "bdd_cproject: invalid BDD"},
        {"compatible projection on no variables",
         [] {
             bdd_manager_t* mgr = bdd_start(2);
             // The function is valid and the array empty, so the check on the variables is the one
             // that fires. The case above does the reverse, with a NULL function and a proper
             // variable.
             bdd_cproject(bdd_get_variable(mgr, 0), array_of({}));
         },
         "bdd_cproject: no projection variables"},
        {"cube test of NULL", [] { bdd_is_cube(nullptr); }, "bdd_is_cube: invalid BDD"},
        {"cube test of a handle marked freed", [] { bdd_is_cube(marked_freed()); },
         "Freed BDD passed to bdd_is_cube"},
    };
    // Each misuse runs in a child process, which is why the managers are not ended. The pattern is
    // anchored at both ends, so nothing else may be printed; the line number is left open.
    for (const auto& c : cases)
        EXPECT_EXIT(c.misuse(), testing::KilledBySignal(SIGABRT),
                    std::string("^Fatal error: file cuPort/cuPort, line [0-9]+\n") + c.message +
                        "\n$")
            << c.name;
}

} // namespace
