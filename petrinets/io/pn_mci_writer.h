// The legacy binary .mci writer: an STG unfolding prefix in the layout the
// .mci reader reads, with the signal types put back into the names.
#pragma once

#include <ostream>
#include <string>

#include "petrinets/pn_net.h"

// The transition-name prefix of a signal type: tp2pref[type] ("i.", "O.",
// "I.", "d.").
const char* name_prefix_from_type(PetriNets::STGsignal::T_signal type);

// Writes `prefix` (nodes numbered by position) to `out` (binary) in the
// .mci layout, original names as they are, and flushes. Reports the
// deprecation Warning first; the first failed write is reported ("cannot
// write a file") and gives false at once, the stream then partly written.
// A cut-off whose correspondent is unknown or holds several events is
// written as unknown.
bool writeMCI(const PetriNets::STGBP& prefix, std::ostream& out);

// writeMCI on a copy of `prefix` whose original transitions carry the
// prefix of their signal's type in front of their names, so that the
// reader finds the signal types again. Every original transition must have
// a signal; `prefix` is not changed.
bool write_net(const PetriNets::STGBP& prefix, std::ostream& out);

// write_net into `file`: a file that cannot be opened is reported ("cannot
// open ... for output"), a failed write as "cannot write a file"; in both
// cases no partial file is left under the name (see OutputFile).
bool write_net(const PetriNets::STGBP& prefix, const std::string& file);
