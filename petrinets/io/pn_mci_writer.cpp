// Writing an STG unfolding prefix in the .mci layout: counts, events,
// condition records, cut-offs, the empty group section and the names of
// the original net.
#include "petrinets/io/pn_mci_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>

#include "petrinets/io/output_file.h"
#include "petrinets/io/pn_mci_reader.h"
#include "petrinets/io/pn_mp_reader.h"
#include "zorvel/error.h"

using namespace PetriNets;

namespace {

// The output stream with the two writing steps of the format; each reports
// the first failure of the stream.
class MCIOutput {
  public:
    explicit MCIOutput(std::ostream& out) : out(out) {}

    // One 32-bit little-endian word.
    bool write_word(std::uint32_t value) {
        const char bytes[4] = {
            static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF),
            static_cast<char>(value >> 16 & 0xFF), static_cast<char>(value >> 24 & 0xFF)};
        out.write(bytes, sizeof bytes);
        return checked();
    }

    // The name and its terminating zero byte.
    bool write_name(const std::string& name) {
        out.write(name.c_str(), static_cast<std::streamsize>(name.size() + 1));
        return checked();
    }

    bool flush() {
        out.flush();
        return checked();
    }

  private:
    bool checked() {
        if (out)
            return true;
        report_write_failure(errno);
        return false;
    }

    std::ostream& out;
};

std::uint32_t count_of(std::size_t size) { return static_cast<std::uint32_t>(size); }

// A node's number + 1, the 1-based index of the format.
template <class Node> std::uint32_t index_of(const Node* node) { return node->number + 1; }

// The correspondent of a cut-off event: 0 the empty configuration, k
// event k, -1 unknown or several events.
std::uint32_t correspondent_of(const STGevent* event) {
    const auto& configuration = event->cut_off;
    if (configuration.is_empty_configuration())
        return 0;
    if (const STGevent* correspondent = configuration.single_event())
        return index_of(correspondent);
    return UINT32_MAX;
}

bool write_prefix(MCIOutput& output, const STGBP& prefix) {
    /* counts, then the original transition of every event */
    if (!output.write_word(count_of(prefix.places.size())) ||
        !output.write_word(count_of(prefix.transitions.size())))
        return false;
    for (const STGevent* event : prefix.transitions)
        if (!output.write_word(index_of(event->original)))
            return false;

    /* condition records: place, pre-event (0: initial), post-events, 0 */
    for (const STGBPcond* condition : prefix.places) {
        if (!output.write_word(index_of(condition->original)) ||
            !output.write_word(condition->pre_event ? index_of(condition->pre_event) : 0))
            return false;
        for (const STGevent* event : condition->postset)
            if (!output.write_word(index_of(event)))
                return false;
        if (!output.write_word(0))
            return false;
    }

    /* cut-off pairs, their end, and the empty group section */
    for (const STGevent* event : prefix.transitions)
        if (event->is_cut_off() &&
            (!output.write_word(index_of(event)) || !output.write_word(correspondent_of(event))))
            return false;
    return output.write_word(0) && output.write_word(0);
}

bool write_original_names(MCIOutput& output, const STGNet& stg) {
    std::size_t longest = 0;
    for (const STGplace* place : stg.places)
        longest = std::max(longest, place->name.size());
    for (const STGtransition* transition : stg.transitions)
        longest = std::max(longest, transition->name.size());
    if (!output.write_word(count_of(stg.places.size())) ||
        !output.write_word(count_of(stg.transitions.size())) ||
        !output.write_word(count_of(longest)))
        return false;

    /* places, an empty name, transitions, an empty name */
    for (const STGplace* place : stg.places)
        if (!output.write_name(place->name))
            return false;
    if (!output.write_name(""))
        return false;
    for (const STGtransition* transition : stg.transitions)
        if (!output.write_name(transition->name))
            return false;
    return output.write_name("");
}

} // namespace

const char* name_prefix_from_type(STGsignal::T_signal type) { return tp2pref[type]; }

bool writeMCI(const STGBP& prefix, std::ostream& out) {
    Warning(legacy_format("*.mci"));
    MCIOutput output(out);
    return write_prefix(output, prefix) && write_original_names(output, prefix.original_net) &&
           output.flush();
}

bool write_net(const STGBP& prefix, std::ostream& out) {
    /* the names with their type prefixes change the order of the copy */
    STGBP copy(prefix);
    for (STGtransition* transition : copy.original_net.transitions)
        transition->name = name_prefix_from_type(transition->label.signal->type) + transition->name;
    copy.original_net.sort_nodes();
    return writeMCI(copy, out);
}

bool write_net(const STGBP& prefix, const std::string& file) {
    /* a failed write leaves no partial file under the name */
    return write_output_file<std::ofstream>(
        file, std::ios_base::out | std::ios_base::binary | std::ios_base::trunc,
        [&prefix](std::ostream& out) { return write_net(prefix, out); });
}
