// The consistency check of a network: every message from a network
// corrupted for it, and the `_check` command on sound, corrupted and cyclic
// networks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../command/child_process.h"
#include "error/error.h"
#include "network/network.h"
#include "network_test_support.h"

namespace {

using network_test::add_input;
using network_test::add_internal;
using network_test::add_output;

// Inputs a and b; x = a b; y = x'; output o of y.
struct Sound {
    // Members are initialised in the order they are declared, so the network must stand before the
    // nodes added to it, and each node before those that read it: x names a and b, y names x, and
    // o is made from y.
    network_t* network = network_alloc();
    node_t* a = add_input(network, "a");
    node_t* b = add_input(network, "b");
    node_t* x = add_internal(network, "x", {a, b}, {"11"});
    node_t* y = add_internal(network, "y", {x}, {"0"});
    node_t* o = add_output(network, y, "o");
    // A second network exists only so that the cases have a valid node that belongs elsewhere:
    // stranger is a complete node, and its one fault as a fanin or fanout of the first network is
    // its owner.
    network_t* other = network_alloc();
    node_t* stranger = add_internal(other, "s", {}, {""});
    // Both networks are freed here even when an ASSERT leaves the test early. The cases run in
    // this process undo their corruption first, so that the lists, names and covers are whole
    // again at this point.
    ~Sound() {
        network_free(network);
        network_free(other);
    }
};

// Adds only the fanout side of a connection: the record goes to the end of node's list, while the
// fanin arrays of the reader stay as they are. That one-sidedness is what the cases need, either
// to double an existing record or to name a reader that does not read node.
void add_record(node_t* node, node_t* fanout, int pin) {
    fanout_t* record = ALLOC(fanout_t, 1);
    record->fanout = fanout;
    record->pin = pin;
    lsNewEnd(node->fanout, (lsGeneric)record, nullptr);
}

// Undoes add_record, and frees the record that it allocated. It takes whatever is last in the
// list, so nothing may be appended to the same list between the two calls.
void drop_last_record(node_t* node) {
    lsGeneric record;
    lsDelEnd(node->fanout, &record);
    FREE(record);
}

// Writable arrays with static storage: the name tables take char pointers, and a key that lives as
// long as the program cannot dangle in a table.
char ghost[] = "ghost";
// The same text as the name of x at another address, which tells a comparison of text from a
// comparison of pointers.
char x_copy[] = "x";
// What a corruption took out of the network, for its repair.
char* taken_name;
// The first letter of a long or short name overwritten in place. One variable serves both cases
// because each repairs its corruption before the next one starts.
char taken_letter;

// Repairs of the corruptions that entered a name of no node.
void drop_ghost_name(Sound& s) {
    // The table is searched by text and st_delete wants the address of a key pointer, so a local
    // pointer is passed, not the array itself.
    char* key = ghost;
    st_delete(s.network->name_table, &key, nullptr);
}
void drop_ghost_short_name(Sound& s) {
    char* key = ghost;
    st_delete(s.network->short_name_table, &key, nullptr);
}

// One way to damage a Sound and the way back. The repair must undo exactly what corrupt did, as
// the network is freed afterwards and, in the first test, checked again. The message is the whole
// expected error text, not a part of it, and is empty where the check should pass.
struct Corruption {
    const char* what;
    std::function<void(Sound&)> corrupt, repair;
    const char* message;
};

TEST(NetworkCheck, EachCorruptionGivesItsMessage) {
    // Messages write the output o in braces, as {o}, while inputs and internal nodes appear under
    // their bare names.
    const Corruption cases[] = {
        {"a node whose cover fails the node check",
         [](Sound& s) {
             // The cover of x has one cube; adding an equal one gives two, each containing the
             // other, so the cover is no longer minimal. The cube is copied first because
             // sf_addset may move the family's storage, which would leave a pointer into it
             // dangling. For the same reason its result is assigned back to F. The repair lowers
             // the count from 2 to 1, which drops the copy at the end.
             set_t cube = set_save(sf_set(s.x->F, 0));
             s.x->F = sf_addset(s.x->F, cube);
             set_free(cube);
         },
         [](Sound& s) { s.x->F->count--; },
         "node_check: inconsistency detected at x -- node is not SCC-minimal\n"},
        {"a listed node owned by another network", [](Sound& s) { s.a->network = s.other; },
         [](Sound& s) { s.a->network = s.network; },
         "network_check: inconsistency detected at a -- node on network list not in network\n"},
        {"a list handle of another node", [](Sound& s) { s.x->net_handle = s.y->net_handle; },
         [](Sound& s) { s.x->net_handle = s.y->net_handle->prev; },
         "network_check: inconsistency detected at x -- net handle messed up\n"},
        {"a fanin of another network", [](Sound& s) { s.x->fanin[1] = s.stranger; },
         [](Sound& s) { s.x->fanin[1] = s.b; },
         "network_check: inconsistency detected at x -- a fanin of a node is not in network\n"},
        {"a fanout of another network", [](Sound& s) { add_record(s.a, s.stranger, 0); },
         [](Sound& s) { drop_last_record(s.a); },
         "network_check: inconsistency detected at a -- a fanout of a node is not in network\n"},
        {"an internal node on the output list", [](Sound& s) { lsNewEnd(s.network->po, s.x, 0); },
         [](Sound& s) {
             // The list held o and then x, so removing the end takes x and leaves o. Only the list
             // item goes; the node itself stays in the network.
             lsGeneric x;
             lsDelEnd(s.network->po, &x);
         },
         "network_check: inconsistency detected at x -- node on PO list is not type PO\n"},
        {"an output without its fanin", [](Sound& s) { s.o->nin = 0; },
         [](Sound& s) { s.o->nin = 1; },
         "network_check: inconsistency detected at {o} -- node on PO list has fanin not 1\n"},
        {"an output with a fanout", [](Sound& s) { add_record(s.o, s.y, 0); },
         [](Sound& s) { drop_last_record(s.o); },
         "network_check: inconsistency detected at {o} -- node on PO list has fanout not 0\n"},
        {"an internal node on the input list", [](Sound& s) { lsNewEnd(s.network->pi, s.x, 0); },
         [](Sound& s) {
             // The inputs are a, b and the added x, so removal at the end restores a, b.
             lsGeneric x;
             lsDelEnd(s.network->pi, &x);
         },
         "network_check: inconsistency detected at x -- node on PI list is not type PI\n"},
        {"an input with a fanin",
         [](Sound& s) {
             // Only the fanin array and its count are set; b gets no fanout record for this
             // reading. The expected text is nevertheless just the message about the fanin count.
             s.a->fanin = ALLOC(node_t*, 1);
             s.a->fanin[0] = s.b;
             s.a->nin = 1;
         },
         [](Sound& s) {
             FREE(s.a->fanin);
             s.a->nin = 0;
         },
         "network_check: inconsistency detected at a -- node on PI list has fanin not 0\n"},
        {"an output missing from the output list",
         [](Sound& s) {
             // The one output leaves the output list but stays in the node list with its type,
             // which is the mismatch wanted. As the list is then empty, the repair may put it back
             // at either end.
             lsGeneric o;
             lsDelEnd(s.network->po, &o);
         },
         [](Sound& s) { lsNewEnd(s.network->po, s.o, 0); },
         "network_check: inconsistency detected at {o} -- node has type PO, but is not on PO "
         "list\n"},
        {"an input missing from the input list",
         [](Sound& s) {
             // Input a is the first of the two, so it is taken from the front and put back at the
             // front, which keeps the order a, b.
             lsGeneric a;
             lsDelBegin(s.network->pi, &a);
         },
         [](Sound& s) { lsNewBegin(s.network->pi, s.a, 0); },
         "network_check: inconsistency detected at a -- node has type PI, but is not on PI "
         "list\n"},
        {"a node of no known type", [](Sound& s) { s.x->type = NODE_UNASSIGNED; },
         [](Sound& s) { s.x->type = NODE_INTERNAL; },
         "network_check: inconsistency detected at x -- node type is not PI, PO, or INTERNAL\n"},
        {"a doubled fanout record", [](Sound& s) { add_record(s.a, s.x, 0); },
         [](Sound& s) { drop_last_record(s.a); },
         "network_check: inconsistency detected at x -- fanout duplicated for some node\n"},
        {"a fanout record at another pin",
         [](Sound& s) { ((fanout_t*)s.x->fanin_fanout[0]->data)->pin = 5; },
         [](Sound& s) { ((fanout_t*)s.x->fanin_fanout[0]->data)->pin = 0; },
         "network_check: inconsistency detected at x -- fanout list of some fanin is "
         "corrupted\n"},
        {"a fanout that reads another node", [](Sound& s) { s.y->fanin[0] = s.b; },
         [](Sound& s) { s.y->fanin[0] = s.x; },
         "network_check: inconsistency detected at x -- fanin list of some fanout is "
         "corrupted\n"},
        {"a node listed twice",
         [](Sound& s) { lsNewEnd(s.network->nodes, (lsGeneric)s.x, nullptr); },
         [](Sound& s) {
             // Removes the second listing, at the end, and leaves the first in its place. While x
             // is listed twice its name is in the table once, and the expected message is that of
             // a missing name: one entry does not answer for two listings.
             lsGeneric x;
             lsDelEnd(s.network->nodes, &x);
         },
         "network_check: inconsistency detected at x -- node name is not in name_table\n"},
        {"a long name missing from its table",
         [](Sound& s) {
             // The entry goes but the string stays with the node, so the repair can enter the same
             // string again.
             char* key = s.x->name;
             st_delete(s.network->name_table, &key, nullptr);
         },
         [](Sound& s) { st_insert(s.network->name_table, s.x->name, (char*)s.x); },
         "network_check: inconsistency detected at x -- node name is not in name_table\n"},
        {"a long name entered for another node",
         [](Sound& s) { st_insert(s.network->name_table, s.x->name, (char*)s.y); },
         [](Sound& s) { st_insert(s.network->name_table, s.x->name, (char*)s.x); },
         "network_check: inconsistency detected at x -- node doesn't match in name_table\n"},
        {"a long name of no node",
         [](Sound& s) { st_insert(s.network->name_table, ghost, (char*)s.x); },
         drop_ghost_name,
         "network_check: inconsistency detected -- name_table contains superfluous entries\n"},
        {"a long name changed in place, its table left",
         [](Sound& s) {
             // The name is one letter long, so x becomes Q as a whole, and the message calls the
             // node by its changed name. The table is not told of the change.
             taken_letter = s.x->name[0];
             s.x->name[0] = 'Q';
         },
         [](Sound& s) { s.x->name[0] = taken_letter; },
         "network_check: inconsistency detected at Q -- node name is not in name_table\n"},
        {"a second node under the same long name, entered beside the first",
         [](Sound& s) {
             // The entry of y must go while y still has its old name, since that name is the key.
             // The old string is set aside and y gets its own string "x". st_add_direct enters it
             // without looking for an equal key, so two entries "x" stand side by side; st_insert
             // would have replaced the record of x and left a single entry.
             char* key = s.y->name;
             st_delete(s.network->name_table, &key, nullptr);
             taken_name = s.y->name;
             s.y->name = node_name_save("x");
             st_add_direct(s.network->name_table, s.y->name, (char*)s.y);
         },
         [](Sound& s) {
             // Both entries read "x", and the delete must take the one of y and leave that of x;
             // the check after the repair would fail otherwise. The string is freed only once its
             // entry is gone, and then y gets its old name back in the node and in the table.
             char* key = s.y->name;
             st_delete(s.network->name_table, &key, nullptr);
             node_name_free(s.y->name);
             s.y->name = taken_name;
             st_insert(s.network->name_table, s.y->name, (char*)s.y);
         },
         "network_check: inconsistency detected at x -- node doesn't match in name_table\n"},
        {"a long name entered for what is no node",
         [](Sound& s) { st_insert(s.network->name_table, ghost, ghost); },
         drop_ghost_name,
         "network_check: inconsistency detected -- name_table contains superfluous entries\n"},
        {"a short name changed in place, its table left",
         [](Sound& s) {
             // Unlike the same change to a long name, this one leaves the node called x in the
             // message, because messages use the long name.
             taken_letter = s.x->short_name[0];
             s.x->short_name[0] = 'Q';
         },
         [](Sound& s) { s.x->short_name[0] = taken_letter; },
         "network_check: inconsistency detected at x -- node short_name is not in "
         "short_name_table\n"},
        {"a short name missing from its table",
         [](Sound& s) {
             // Only the short-name table loses its entry; the long name of x is still found, so
             // the message is about the short name alone.
             char* key = s.x->short_name;
             st_delete(s.network->short_name_table, &key, nullptr);
         },
         [](Sound& s) { st_insert(s.network->short_name_table, s.x->short_name, (char*)s.x); },
         "network_check: inconsistency detected at x -- node short_name is not in "
         "short_name_table\n"},
        {"a short name entered for another node",
         [](Sound& s) { st_insert(s.network->short_name_table, s.x->short_name, (char*)s.y); },
         [](Sound& s) { st_insert(s.network->short_name_table, s.x->short_name, (char*)s.x); },
         "network_check: inconsistency detected at x -- node doesn't match in "
         "short_name_table\n"},
        {"a short name of no node",
         [](Sound& s) { st_insert(s.network->short_name_table, ghost, (char*)s.x); },
         drop_ghost_short_name,
         "network_check: inconsistency detected -- short_name_table contains superfluous "
         "entries\n"},
    };
    // Each case gets a new Sound and three checks: before the corruption, with it, and after the
    // repair. The last one shows that the corruption alone caused the message and that the network
    // can be freed whole.
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        Sound sound;
        // Clears text left by earlier cases or tests, so that the comparisons below see only what
        // these checks write.
        error_init();
        // A network that fails before it is corrupted would make the rest of the case meaningless,
        // so this ends the test, where the other expectations let it go on.
        ASSERT_EQ(network_check(sound.network), 1);
        EXPECT_STREQ(error_string(), "");
        c.corrupt(sound);
        EXPECT_EQ(network_check(sound.network), 0);
        EXPECT_STREQ(error_string(), c.message);
        c.repair(sound);
        // Drops the message of the corrupted network, so that the empty text expected below speaks
        // for the repaired one.
        error_init();
        EXPECT_EQ(network_check(sound.network), 1);
        EXPECT_STREQ(error_string(), "");
    }
}

// Records the check does not ask for, a fanin position that lost the handle
// of its record, and a name entered under an equal string of its own, leave
// a network that passes.
TEST(NetworkCheck, RecordsBeyondTheCheckedOnesPass) {
    // Each of these stands close to a corruption that is reported. A doubled record is reported
    // when its reader is the internal node x, but passes here, where the reader is the output o.
    const Corruption cases[] = {
        {"a doubled record of an output", [](Sound& s) { add_record(s.y, s.o, 0); },
         [](Sound& s) { drop_last_record(s.y); }, ""},
        {"a fanin position without its record's handle",
         [](Sound& s) { s.x->fanin_fanout[1] = nullptr; },
         [](Sound& s) { s.x->fanin_fanout[1] = s.b->fanout->first; }, ""},
        {"a long name entered under a copy of its string",
         [](Sound& s) {
             // The entry of x is replaced by one whose key has equal text at another address, so
             // the case passes only if names are matched by text.
             char* key = s.x->name;
             st_delete(s.network->name_table, &key, nullptr);
             st_insert(s.network->name_table, x_copy, (char*)s.x);
         },
         [](Sound& s) {
             // The search by x_copy finds the entry by its text; the node is then entered again
             // under its own string, as it was before.
             char* key = x_copy;
             st_delete(s.network->name_table, &key, nullptr);
             st_insert(s.network->name_table, s.x->name, (char*)s.x);
         },
         ""},
    };
    // The check runs once, on the altered network, and must pass without any text. The repair is
    // not checked; it only makes the network whole before it is freed.
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        Sound sound;
        c.corrupt(sound);
        error_init();
        EXPECT_EQ(network_check(sound.network), 1);
        EXPECT_STREQ(error_string(), c.message);
        c.repair(sound);
    }
}

/* ------------------------------------------------------------------------ */
/* The command                                                               */
/* ------------------------------------------------------------------------ */

TEST(NetworkCheck, CheckCommandReportsOnQuorStreams) {
    // The status, out and err are those of a whole child process, so each must match exactly, with
    // nothing else printed.
    struct Case {
        const char* what;
        const char* line;
        // Empty for the cases on a sound network or on the arguments. Calling an empty
        // std::function throws, hence the test before the call.
        std::function<void(Sound&)> corrupt;
        int status;
        const char* out;
        const char* err;
    };
    // A sound network gives status 0 and prints only with -v; wrong arguments and a faulty network
    // both give 1 and write to the error stream alone. The cycle comes from making x read y at pin
    // 1 in place of b, while y already reads x.
    const Case cases[] = {
        {"a sound network, verbose", "_check -v", nullptr, 0,
         "check: network passes consistency check\n", ""},
        {"a sound network, quiet", "_check", nullptr, 0, "", ""},
        {"an argument", "_check x", nullptr, 1, "", "usage: _check [-v]\n"},
        {"an unknown option", "_check -v -z", nullptr, 1, "",
         "_check: unknown option z\nusage: _check [-v]\n"},
        {"a doubled fanout record", "_check -v", [](Sound& s) { add_record(s.a, s.x, 0); }, 1, "",
         "check: problem detected with network\n"
         "network_check: inconsistency detected at x -- fanout duplicated for some node\n"},
        {"a cycle", "_check", [](Sound& s) { node_patch_fanin_index(s.x, 1, s.y); }, 1, "",
         "check: problem detected with network\n"
         "error: network contains a cycle\n"
         "node '{o}' is on the cycle\n"
         "node 'x' is on the cycle\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The command prints to the standard streams and the case ends the process, so each runs
        // in a child whose output and exit status are collected. The environment is started there
        // too, so the cases share none of its state.
        quor_test::ChildRun run = quor_test::run_in_child([&c]() -> int {
            quor_test::start_environment();
            Sound sound;
            if (c.corrupt)
                c.corrupt(sound);
            // Text already waiting when the command starts. No expected output contains it, so a
            // command that passed on old error text would fail every case that expects other or no
            // error output.
            error_append("text of an earlier command\n");
            int status = com_execute(&sound.network, c.line);
            /* the corrupted network is left as it is */
            fflush(stdout);
            // _exit ends the child without running destructors, so the corrupted network is never
            // freed. It does not flush the standard streams either, which is why stdout is flushed
            // just before; otherwise buffered output could be lost.
            _exit(status);
        });
        // The value given to _exit in the child, which is what the command returned.
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

} // namespace
