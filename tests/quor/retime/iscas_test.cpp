// The translations on the sequential ISCAS-89 circuits of the shared data:
// every circuit goes through its retiming graph and back (unmapped, and
// mapped onto the test library) and must behave as the file it came from;
// retimed with initial states, some of them must as well.
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "../shared_data.h"
#include "map/map.h"
#include "retime_test_support.h"

using namespace retime_test;

namespace {

// One circuit, named without directory or extension, and whether it is mapped before the
// translation.
struct iscas_case {
    const char* circuit;
    bool mapped;
};

// The test framework finds this by the type's namespace, so it has to stay in the same namespace
// as iscas_case. Without it a failing case would be printed as raw bytes.
void PrintTo(const iscas_case& test, std::ostream* os) {
    *os << test.circuit << (test.mapped ? " mapped" : " unmapped");
}

std::string circuit_path(const char* circuit) {
    return std::string(BLIF_DATA_DIR) + "/" + circuit + ".blif";
}

// Asks only whether stat succeeds, so a directory of that name would count as well.
bool exists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

class RetimeIscas : public testing::TestWithParam<iscas_case> {};

} // namespace

// The circuit is read, mapped if the case asks for it, translated by _check_tr and compared with
// its own file. The reference is read from the path rather than taken from the network in memory,
// so a change made by the mapping would show up too.
TEST_P(RetimeIscas, TranslationKeepsTheBehaviour) {
    const iscas_case& test = GetParam();
    std::string path = circuit_path(test.circuit);
    // Checked before anything is loaded, so absent data is reported as such and not as a failed
    // read.
    if (!exists(path))
        SHARED_DATA_MISSING() << path;
    if (test.mapped)
        load_library();
    network_t* network = read_file(path);
    ASSERT_NE(network, nullptr);
    if (test.mapped) {
        // The command gets the address of the pointer because it may put another network in its
        // place. The pointer must be read again after each run, and the one freed at the end is
        // whichever is current.
        ASSERT_EQ(run(&network, "map").status, 0);
    }
    // The option -n goes with the unmapped cases. Without it the result has to stay mapped, which
    // is checked below.
    command_run result = run(&network, test.mapped ? "_check_tr" : "_check_tr -n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    if (test.mapped) {
        EXPECT_TRUE(lib_network_is_mapped(network));
    }
    EXPECT_TRUE(same_behaviour(network, path));
    network_free(network);
}

INSTANTIATE_TEST_SUITE_P(Circuits, RetimeIscas,
                         testing::Values(iscas_case{"s27", false}, iscas_case{"s208.1", false},
                                         iscas_case{"s298", false}, iscas_case{"s344", false},
                                         iscas_case{"s386", false}, iscas_case{"s510", false},
                                         iscas_case{"s641", false}, iscas_case{"s820", false},
                                         iscas_case{"s27", true}, iscas_case{"s298", true},
                                         iscas_case{"s344", true}, iscas_case{"s526", true}),
                         [](const testing::TestParamInfo<iscas_case>& info) {
                             // Test names may hold only letters, digits and underscores, so s208.1
                             // becomes s208_1_unmapped. The suffix keeps names unique, since
                             // circuits such as s27 appear both ways.
                             std::string name = info.param.circuit;
                             for (char& c : name)
                                 if (c == '.')
                                     c = '_';
                             return name + (info.param.mapped ? "_mapped" : "_unmapped");
                         });

namespace {

// The command is a full command line, and its options also decide whether the circuit is mapped
// first.
struct retime_case {
    const char* circuit;
    const char* command;
};

void PrintTo(const retime_case& test, std::ostream* os) {
    *os << test.circuit << " " << test.command;
}

// A separate fixture class, because a parameterized suite has a single parameter type.
class RetimeIscasStates : public testing::TestWithParam<retime_case> {};

} // namespace

// Retimed with initial states, every circuit keeps known register values
// and behaves as the file from its initial state.
TEST_P(RetimeIscasStates, RetimingKeepsTheBehaviour) {
    const retime_case& test = GetParam();
    std::string path = circuit_path(test.circuit);
    if (!exists(path))
        SHARED_DATA_MISSING() << path;
    // Derived from the command, so the two cannot disagree: "retime -n -m" runs on the network as
    // read, while plain "retime" needs the library and a mapping first.
    bool mapped = std::string(test.command).find("-n") == std::string::npos;
    if (mapped)
        load_library();
    network_t* network = read_file(path);
    ASSERT_NE(network, nullptr);
    if (mapped) {
        ASSERT_EQ(run(&network, "map").status, 0);
    }
    command_run result = run(&network, test.command);
    EXPECT_EQ(result.status, 0) << result.err;
    // The two spaces before "achieved" are part of the printed text and must stay. The value
    // itself is not compared.
    EXPECT_NE(result.out.find("RETIME: Final cycle time  achieved = "), std::string::npos)
        << result.out;
    for (lsHandle_t* item = network->latch->first; item; item = item->next) {
        // BLIF also allows 2 for don't care and 3 for unknown. Either would mean that retiming
        // lost a register's initial value, so only 0 and 1 pass.
        int value = ((latch_t*)item->data)->initial_value;
        EXPECT_TRUE(value == 0 || value == 1) << value;
    }
    EXPECT_TRUE(same_behaviour(network, path));
    network_free(network);
}

INSTANTIATE_TEST_SUITE_P(Circuits, RetimeIscasStates,
                         testing::Values(retime_case{"s208.1", "retime -n"},
                                         retime_case{"s298", "retime -n"},
                                         retime_case{"s510", "retime -n"},
                                         retime_case{"s208.1", "retime -n -m"},
                                         retime_case{"s298", "retime -n -m"},
                                         retime_case{"s27", "retime"}),
                         [](const testing::TestParamInfo<retime_case>& info) {
                             // The command is part of the name because a circuit can appear with
                             // several commands. For example, s208.1 with "retime -n -m" becomes
                             // s208_1_retime__n__m.
                             std::string name = std::string(info.param.circuit) + "_" +
                                                info.param.command;
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });
