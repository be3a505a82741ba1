// Yardstick of the XML route: the file read whole (through zlib for a name
// ending in ".gz") and parsed in place by RapidXml with the document
// layer's options; nothing is written.
//   yardstick_xml input.pnml[.gz]
#include <cstdio>
#include <cstring>
#include <string>

#include <rapidxml/rapidxml.hpp>
#include <zlib.h>

#include "bench/yardstick/yardstick_text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: yardstick_xml input.pnml[.gz]\n");
        return 2;
    }
    std::string text;
    const std::size_t length = std::strlen(argv[1]);
    if (length > 3 && std::strcmp(argv[1] + length - 3, ".gz") == 0) {
        gzFile in = gzopen(argv[1], "rb");
        if (!in)
            return 2;
        char block[1 << 16];
        for (int got; (got = gzread(in, block, sizeof block)) > 0;)
            text.append(block, static_cast<std::size_t>(got));
        gzclose(in);
    } else {
        text = yardstick::read_file(argv[1]);
    }
    rapidxml::xml_document<char> doc;
    doc.parse<rapidxml::parse_validate_closing_tags | rapidxml::parse_trim_whitespace>(text.data());
    return doc.first_node() ? 0 : 1;
}
