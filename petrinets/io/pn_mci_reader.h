// The legacy binary .mci reader: an unfolding prefix with its original net
// rebuilt from the events, and for STG prefixes the signals, signal types
// and signs taken from the original transitions' names.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "petrinets/pn_net.h"

// The transition-name prefixes of the signal types, indexed by T_signal:
// "i." input, "O." output, "I." internal, "d." dummy.
extern const char* const tp2pref[4];

// Reads the binary layout of a .mci file from `in` (open in binary mode and
// able to seek; `file_name` only names the file in messages) into a
// branching process whose original transitions keep their names as
// written. Reports the deprecation Warning first and returns nothing after
// an Error. Every count and index of the file is checked before it is used,
// and nodes are made only for records actually read. Instantiated for
// STGBP (original transitions without signal, sign toggle) and LLBP.
template <class BP>
std::unique_ptr<BP> readMCI_base(std::istream& in, const std::string& file_name);

// Reads an STG unfolding prefix: readMCI_base, then every original
// transition's type prefix is cut from its name and gives the type of its
// signal, the rest of the name its signal and sign; finally the signal
// values and event signs are derived from the prefix. Nothing after an Error.
std::unique_ptr<PetriNets::STGBP> readMCI(std::istream& in, const std::string& file_name);

// "dummy transition N cannot have sign".
std::string dummy_with_sign(const std::string& name);
