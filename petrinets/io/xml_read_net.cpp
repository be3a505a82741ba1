// The XML route of the reader choice.
#include "petrinets/io/pn_read_net.h"

#include "zorvel/error.h"

std::unique_ptr<NetVariant> read_net_from_xml(const std::string& file) {
    Error("unexpected file extension: \"" + get_file_extension(file) + "\"");
    return nullptr;
}
