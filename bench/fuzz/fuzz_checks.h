// What the reader fuzz targets share: the report of a violated property,
// the checks of an original net, and the converter's road for a net read.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "petrinets/io/pn_read_net.h"
#include "zorvel/error.h"
#include "zorvel/lola_writer.h"

namespace fuzz_checks {

// The name a target reports under ("fuzz_mp_reader"); each target defines it.
extern const char target_name[];

// Reports on the standard error descriptor, which a driver may keep open
// while it silences the stdio stream.
[[noreturn]] inline void violated(const char* what) {
    dprintf(2, "%s: %s\n", target_name, what);
    std::abort();
}

template <class Node> bool is_node_of(const Node* node, const std::vector<Node*>& nodes) {
    return node && node->number < nodes.size() && nodes[node->number] == node;
}

// The nodes of an original net are numbered by position.
template <class NetT> void check_original_numbers(const NetT& original) {
    for (std::size_t i = 0; i < original.places.size(); ++i)
        if (original.places[i]->number != i)
            violated("original place not numbered by position");
    for (std::size_t i = 0; i < original.transitions.size(); ++i)
        if (original.transitions[i]->number != i)
            violated("original transition not numbered by position");
}

struct LolaToMemory {
    template <class NetT> void operator()(const NetT& net) const {
        std::ostringstream out;
        write_lola(net, out, 0, true, true);
        write_lola(net, out, 2, false, true);
    }
};

// A net that was read goes through the checks and, when they pass, the
// LoLA writer in both name modes, as on the converter's road.
template <class NetT> void convert(NetT&& net) {
    if (std::unique_ptr<NetVariant> variant = checked_net_variant(std::forward<NetT>(net))) {
        LolaToMemory writer;
        visit_net(writer, *variant);
    }
}

// A private directory for the files of one target process, removed at exit.
inline const std::string& scratch_directory() {
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/fuzz_XXXXXX";
        if (!mkdtemp(pattern.data()))
            violated("cannot make a scratch directory");
        return pattern;
    }();
    static const struct Remover {
        ~Remover() { std::filesystem::remove_all(path); }
    } remover;
    return path;
}

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The converter's road for `text` saved as a file with the suffix: the
// reader choice with the checks, then the LoLA file in numbers and in
// names mode, as the driver writes it. What the road promises: a net comes
// back only when no Error was reported; after writing, the file is there
// when the level stayed below 2 and absent when it reached 2.
inline void convert_file(const std::string& text, const char* suffix) {
    const std::string input = scratch_directory() + "/net." + suffix;
    const std::string output = scratch_directory() + "/net.lola";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out)
            violated("cannot write the input file");
    }
    reset_error_level_for_harness();
    std::unique_ptr<NetVariant> net = read_net_from_any_file(input);
    if (net && error_level(0) >= 2)
        violated("a net came back after an Error");
    if (!net)
        return;
    for (bool use_numbers : {true, false}) {
        std::remove(output.c_str());
        lola_visitor writer{output, use_numbers ? 0u : 2u, use_numbers};
        visit_net(writer, *net);
        if (error_level(0) >= 2 && file_exists(output))
            violated("an output file left behind after an Error");
        if (error_level(0) < 2 && !file_exists(output))
            violated("no output file after a clean conversion");
    }
}

} // namespace fuzz_checks
