// Yardstick of the .g route: a plain single-pass reader of the records the
// benchmark writes (signal declarations, graph lines between transitions and
// explicit places, implicit places between two transitions, the marking),
// the nodes sorted by name, the same LoLA text in numbers mode.
//   yardstick_g input.g output.lola
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "bench/yardstick/yardstick_text.h"

namespace {

using yardstick::Node;

// The string_view keys and node names point either into the input text or into implicit_names, so
// both must outlive this struct's use. The two index maps give a name's position in the matching
// vector, so nodes may be appended but not reordered while reading.
struct Stg {
    std::unordered_set<std::string_view> signals;
    std::vector<Node> places, transitions;
    std::unordered_map<std::string_view, unsigned> place_index, transition_index;
    std::vector<std::string> implicit_names;   // storage of "<t,u>" names
    // A reallocation would move short strings, whose characters lie inside the string object, and
    // leave their views dangling. The reserve rules that out for up to 4,194,304 implicit places.
    Stg() { implicit_names.reserve(1 << 22); } // names never move
};

// The words of one line.
std::vector<std::string_view> words(const char* p, const char* end) {
    std::vector<std::string_view> result;
    while (p < end) {
        // Trailing blanks leave p at end with an empty word, which the length test below drops, so
        // a blank line gives an empty vector.
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r'))
            ++p;
        const char* start = p;
        while (p < end && *p != ' ' && *p != '\t' && *p != '\r')
            ++p;
        if (p > start)
            result.emplace_back(start, static_cast<std::size_t>(p - start));
    }
    return result;
}

bool is_transition(const Stg& stg, std::string_view token) {
    // Cuts the token at its first sign, tilde or slash and looks up the rest: "req+/2" is tested
    // as "req". A token without such a character is looked up whole, which covers dummies. Signals
    // must therefore be declared before the graph lines that use them.
    return stg.signals.count(token.substr(0, token.find_first_of("+-~/"))) != 0;
}

unsigned node(std::vector<Node>& nodes, std::unordered_map<std::string_view, unsigned>& index,
              std::string_view name) {
    // The size before insertion is the index a new node will get; for a known name emplace changes
    // nothing and the stored index is returned.
    auto [found, fresh] = index.emplace(name, static_cast<unsigned>(nodes.size()));
    if (fresh) {
        nodes.emplace_back();
        nodes.back().name = name;
    }
    return found->second;
}

void graph_line(Stg& stg, const std::vector<std::string_view>& tokens) {
    const bool from_transition = is_transition(stg, tokens[0]);
    for (std::size_t k = 1; k < tokens.size(); ++k) {
        const bool to_transition = is_transition(stg, tokens[k]);
        if (from_transition && to_transition) {
            // Two transitions in a row need a place between them: "a+ b+ c+" creates <a+,b+> and
            // <a+,c+>. The spelling matches the one used in the marking, so a marked implicit
            // place is found by name.
            stg.implicit_names.push_back("<" + std::string(tokens[0]) + "," +
                                         std::string(tokens[k]) + ">");
            unsigned p = node(stg.places, stg.place_index, stg.implicit_names.back());
            stg.transitions[node(stg.transitions, stg.transition_index, tokens[0])]
                .postset.push_back(p);
            stg.transitions[node(stg.transitions, stg.transition_index, tokens[k])]
                .preset.push_back(p);
        } else if (from_transition) {
            unsigned p = node(stg.places, stg.place_index, tokens[k]);
            stg.transitions[node(stg.transitions, stg.transition_index, tokens[0])]
                .postset.push_back(p);
        } else {
            // A source that is not a transition is a place, and its successors are taken as
            // transitions without a check.
            unsigned p = node(stg.places, stg.place_index, tokens[0]);
            stg.transitions[node(stg.transitions, stg.transition_index, tokens[k])]
                .preset.push_back(p);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: yardstick_g input.g output.lola\n");
        return 2;
    }
    // Declared before stg because the names in stg are views into this buffer.
    const std::string text = yardstick::read_file(argv[1]);
    Stg stg;
    bool in_graph = false;
    for (const char* p = text.c_str(); *p;) {
        const char* line_end = std::strchr(p, '\n');
        if (!line_end)
            line_end = p + std::strlen(p);
        std::vector<std::string_view> tokens = words(p, line_end);
        if (!tokens.empty()) {
            std::string_view first = tokens[0];
            if (first == ".inputs" || first == ".outputs" || first == ".internal" ||
                first == ".dummy") {
                stg.signals.insert(tokens.begin() + 1, tokens.end());
            } else if (first == ".graph") {
                in_graph = true;
            } else if (first == ".marking") {
                // The braces are skipped only as words of their own. Each remaining word puts one
                // token on its place.
                for (std::string_view token : tokens)
                    if (token != ".marking" && token != "{" && token != "}")
                        stg.places[node(stg.places, stg.place_index, token)].tokens = 1;
            } else if (first == ".end") {
                break;
            } else if (in_graph && first[0] != '.' && first[0] != '#') {
                graph_line(stg, tokens);
            }
        }
        // Steps over the newline, or stays on the terminating NUL of an unterminated last line so
        // that the loop ends.
        p = *line_end ? line_end + 1 : line_end;
    }
    yardstick::write_lola(argv[2], stg.places, stg.transitions);
    return 0;
}
