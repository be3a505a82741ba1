// Reader choice by file suffix, the per-kind reading with the checks, and
// the file-name helpers of the driver.
#include "petrinets/io/pn_read_net.h"

#include <fstream>
#include <unordered_map>

#include "petrinets/io/pn_ll_scaner.h"
#include "petrinets/io/pn_mci_reader.h"
#include "petrinets/io/pn_mp_reader.h"
#include "petrinets/io/pn_stg_io.h"
#include "petrinets/pn_pchar_hash.h"
#include "zorvel/error.h"

using namespace PetriNets;

namespace {

// The reader of each net kind that is read from a file of its own format.
template <class NetT> struct KindReader;
// Turns a file name into a checked net. read_net_from_any_file sends the XML suffixes to
// read_net_from_xml and looks up the others in a table of function pointers; the chosen
// read_net_from_any_file_aux instance opens the file through read_net, which hands the stream to
// the KindReader specialization of the net type, and then gives the net to checked_net_variant. A
// null pointer at any of these stages means failure and is passed on to the caller. The functions
// on suffixes work on the name's text alone and open no file.
template <> struct KindReader<STGNet> {
    static std::unique_ptr<STGNet> read(std::istream& input, const std::string& file) {
        return readSTG(input, file);
    }
};
template <> struct KindReader<LLNet> {
    static std::unique_ptr<LLNet> read(std::istream& input, const std::string& file) {
        return read_llnet(input, file);
    }
};
template <> struct KindReader<STGBP> {
    static std::unique_ptr<STGBP> read(std::istream& input, const std::string& file) {
        return readMCI(input, file);
    }
};
template <> struct KindReader<LLBP> {
    static std::unique_ptr<LLBP> read(std::istream& input, const std::string& file) {
        return readMCI_base<LLBP>(input, file);
    }
};
template <> struct KindReader<STGMP> {
    static std::unique_ptr<STGMP> read(std::istream& input, const std::string& file) {
        return readMP<STGMP>(input, file);
    }
};
template <> struct KindReader<LLMP> {
    static std::unique_ptr<LLMP> read(std::istream& input, const std::string& file) {
        return readMP<LLMP>(input, file);
    }
};

// Opens `file` and reads it with the reader of the kind; a file that cannot
// be opened is reported.
template <class NetT> std::unique_ptr<NetT> read_net(const std::string& file) {
    // Binary mode leaves line ends as the file has them, so a reader that handles CR LF itself
    // sees both characters on every platform.
    std::ifstream input(file, std::ios::binary);
    if (!input) {
        Error(cannot_open_file_inp(file));
        return nullptr;
    }
    return KindReader<NetT>::read(input, file);
}

// The kind's read_net, then the checks.
template <class NetT>
std::unique_ptr<NetVariant> read_net_from_any_file_aux(const std::string& file) {
    std::unique_ptr<NetT> net = read_net<NetT>(file);
    if (!net)
        return nullptr;
    // The checks take the net by move, so the object left in the pointer is an emptied one that is
    // freed on return.
    return checked_net_variant(std::move(*net));
}

using ReadAndCheck = std::unique_ptr<NetVariant> (*)(const std::string&);

} // namespace

std::string get_file_extension(const std::string& name) {
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool ends_with(const std::string& text, const std::string& suffix) {
    // The size test must come first: with a suffix longer than the text the unsigned subtraction
    // would wrap and compare would throw.
    return suffix.size() <= text.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string replace_net_file_extension(const std::string& name, const std::string& extension) {
    static const char* const known_suffixes[] = {".ll_net", ".stg",    ".g",    ".mci",
                                                 ".mp",     ".hl_net", ".pnml", ".pnml.gz"};
    // At most one suffix is cut, so "x.pnml.gz" with "mci" becomes "x.mci". No listed suffix is
    // the ending of another, so their order does not matter.
    for (const char* suffix : known_suffixes)
        if (ends_with(name, suffix))
            return name.substr(0, name.size() - std::char_traits<char>::length(suffix)) + "." +
                   extension;
    return name + "." + extension;
}

std::unique_ptr<NetVariant> read_net_from_any_file(const std::string& file) {
    // Tested on the whole name, because the extension of "x.pnml.gz" is just "gz".
    if (ends_with(file, ".pnml") || ends_with(file, ".pnml.gz"))
        return read_net_from_xml(file);

    /* the text formats by suffix */
    const std::unordered_map<const char*, ReadAndCheck, pchar_hasher, pchar_comparator> readers = {
        {"g", &read_net_from_any_file_aux<STGNet>},
        {"ll_net", &read_net_from_any_file_aux<LLNet>},
        {"mci", &read_net_from_any_file_aux<STGBP>},
        {"mp", &read_net_from_any_file_aux<STGMP>},
    };
    // Held in a variable so that the characters behind c_str() outlive the lookup.
    const std::string extension = get_file_extension(file);
    auto found = readers.find(extension.c_str());
    if (found != readers.end())
        return found->second(file);
    Error("unexpected file extension: \"" + extension + "\"");
    return nullptr;
}
