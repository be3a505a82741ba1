// Reader choice by file suffix, and the file-name helpers of the driver.
#include "petrinets/io/pn_read_net.h"

#include "petrinets/io/pn_mp_reader.h"
#include "zorvel/error.h"

std::string get_file_extension(const std::string& name) {
    std::string::size_type dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool ends_with(const std::string& text, const std::string& suffix) {
    return suffix.size() <= text.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string replace_net_file_extension(const std::string& name, const std::string& extension) {
    static const char* const known_suffixes[] = {".ll_net", ".stg",   ".g",    ".mci",
                                                 ".mp",     ".hl_net", ".pnml", ".pnml.gz"};
    for (const char* suffix : known_suffixes)
        if (ends_with(name, suffix))
            return name.substr(0, name.size() - std::char_traits<char>::length(suffix)) + "." +
                   extension;
    return name + "." + extension;
}

std::unique_ptr<NetVariant> read_net_from_any_file(const std::string& file) {
    if (ends_with(file, ".pnml") || ends_with(file, ".pnml.gz"))
        return read_net_from_xml(file);
    if (get_file_extension(file) == "mp") {
        std::unique_ptr<PetriNets::STGMP> net = read_mp_file<PetriNets::STGMP>(file);
        return net ? checked_net_variant(std::move(*net)) : nullptr;
    }
    Error("unexpected file extension: \"" + get_file_extension(file) + "\"");
    return nullptr;
}
