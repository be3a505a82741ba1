// Yardstick of the .ll_net route: a plain single-pass reader of the records
// the benchmark writes (places and transitions with ids, names, coordinates
// and markings; arcs t<p and p>t), the nodes sorted by name, the same LoLA
// text in numbers mode.
//   yardstick_llnet input.ll_net output.lola
#include <cstring>
#include <unordered_map>

#include "bench/yardstick/yardstick_text.h"

namespace {

using yardstick::Node;

// Moves the caller's pointer past the digits, so the next field can be read from there. Without a
// digit it returns 0 and leaves the pointer where it was.
unsigned long number_at(const char*& p) {
    unsigned long value = 0;
    while (*p >= '0' && *p <= '9')
        value = value * 10 + unsigned(*p++ - '0');
    return value;
}

// A node line: [id]["name"]x@y[Mn]; ids are dense from 1 in the files
// measured, other ids go through a map.
void node_line(const char* p, std::vector<Node>& nodes,
               std::unordered_map<unsigned long, unsigned>& ids) {
    Node node;
    unsigned long id = number_at(p);
    if (*p == '"') {
        const char* end = std::strchr(p + 1, '"');
        // The name is a view into the input text, not a copy, so the text must stay alive until
        // the output is written. A closing quote is expected.
        node.name = std::string_view(p + 1, static_cast<std::size_t>(end - p - 1));
        p = end + 1;
    }
    const char* line_end = std::strchr(p, '\n');
    if (!line_end)
        line_end = p + std::strlen(p);
    // The search starts behind the name, so an M inside the quotes is not taken for a marking, and
    // it stops at the line end so that the next line's marking is not picked up.
    const char* marking =
        static_cast<const char*>(std::memchr(p, 'M', static_cast<std::size_t>(line_end - p)));
    if (marking) {
        ++marking;
        node.tokens = static_cast<unsigned>(number_at(marking));
    }
    // Only ids that break the dense numbering are stored. The third node with id 3 needs no entry,
    // while with id 7 it is stored as ids[7] = 2.
    if (id != nodes.size() + 1)
        ids[id] = static_cast<unsigned>(nodes.size());
    nodes.push_back(node);
}

unsigned index_of(unsigned long id, const std::vector<Node>& nodes,
                  const std::unordered_map<unsigned long, unsigned>& ids) {
    // The map goes first; an id missing from it is taken as dense, so id 3 gives index 2.
    auto found = ids.find(id);
    return found != ids.end() ? found->second : static_cast<unsigned>(id - 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: yardstick_llnet input.ll_net output.lola\n");
        return 2;
    }
    const std::string text = yardstick::read_file(argv[1]);
    std::vector<Node> places, transitions;
    std::unordered_map<unsigned long, unsigned> place_ids, transition_ids;
    // Lines before the first section mark are ignored. Arcs index straight into the node vectors,
    // so the PL and TR sections must come before TP and PT.
    enum { HEADER, PLACES, TRANSITIONS, TP, PT } section = HEADER;
    for (const char* p = text.c_str(); *p;) {
        const char* line_end = std::strchr(p, '\n');
        if (!line_end)
            line_end = p + std::strlen(p);
        // The newline is part of the comparison, so only a line holding exactly the two letters
        // switches the section.
        if (std::strncmp(p, "PL\n", 3) == 0)
            section = PLACES;
        else if (std::strncmp(p, "TR\n", 3) == 0)
            section = TRANSITIONS;
        else if (std::strncmp(p, "TP\n", 3) == 0)
            section = TP;
        else if (std::strncmp(p, "PT\n", 3) == 0)
            section = PT;
        else if (section == PLACES)
            node_line(p, places, place_ids);
        else if (section == TRANSITIONS)
            node_line(p, transitions, transition_ids);
        else if (section == TP || section == PT) {
            const char* q = p;
            unsigned long first = number_at(q);
            // Skips the one separator character, < or >, without looking at it; the section
            // already tells the direction. With dense ids, "3<5" under TP adds place index 4 to
            // the postset of transition index 2, and "5>3" under PT adds it to that transition's
            // preset.
            ++q;
            unsigned long second = number_at(q);
            if (section == TP)
                transitions[index_of(first, transitions, transition_ids)].postset.push_back(
                    index_of(second, places, place_ids));
            else
                transitions[index_of(second, transitions, transition_ids)].preset.push_back(
                    index_of(first, places, place_ids));
        }
        p = *line_end ? line_end + 1 : line_end;
    }
    yardstick::write_lola(argv[2], places, transitions);
    return 0;
}
