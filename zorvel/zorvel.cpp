// The converter's entry: options, one net read and checked, one LoLA file
// written, the message level as exit status.
#include <cstdio>
#include <memory>
#include <string>

#include <sys/stat.h>

#include "petrinets/io/pn_read_net.h"
#include "zorvel/error.h"
#include "zorvel/lola_writer.h"
#include "zorvel/pn_morvax.h"

namespace {

const char usage_text[] =
    "\n"
    "zorvel: Petri net and STG to LoLA converter\n"
    "reads one net, checks its structure and writes it for the LoLA analyser\n"
    "\n"
    "\n"
    "  Usage:\n"
    "    zorvel [options] filename.{ll_net|hl_net|stg|g|mci|mp|pnml|pnml.gz} [filename.lola]\n"
    "    -n     use names rather than numbers for lola names\n"
    "    -w     label all transitions weakly fair\n"
    "    -s     label all transitions strongly fair";

struct Settings {
    unsigned fairness = 0;   // 0 none, 1 weak (-w), 2 strong (-s)
    bool use_numbers = true; // false with -n
};

// Reads the options before the input name; returns the index of the input
// name, or 0 after reporting a bad or missing argument.
int read_options(int argc, char** argv, Settings& settings) {
    int current = 1;
    for (; current < argc && argv[current][0] == '-'; ++current) {
        switch (argv[current][1]) {
        case 's':
            settings.fairness = 2;
            break;
        case 'w':
            settings.fairness = 1;
            break;
        case 'n':
            settings.use_numbers = false;
            break;
        default:
            Error(std::string("unrecognized option: ") + argv[current]);
            return 0;
        }
    }
    if (current >= argc) {
        Error("input file name must be specified");
        return 0;
    }
    return current;
}

// True when both names lead to one file (the same device and inode, also
// through links or other spellings of the path).
bool same_file(const std::string& first, const std::string& second) {
    struct stat a, b;
    return stat(first.c_str(), &a) == 0 && stat(second.c_str(), &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void print_usage() { std::fputs(usage_text, stderr); }

int main(int argc, char** argv) {
    MORVAX_RAII_initialiser initialiser;

    Settings settings;
    int input = read_options(argc, argv, settings);
    if (input == 0) {
        print_usage();
        return static_cast<int>(error_level(0));
    }

    /* read and check the net; the reader reports why there is none */
    std::string input_name = argv[input];
    std::unique_ptr<NetVariant> net = read_net_from_any_file(input_name);

    /* write it for LoLA, never over the input itself */
    if (net) {
        std::string output_name = input + 1 < argc ? std::string(argv[input + 1])
                                                   : replace_net_file_extension(input_name, "lola");
        if (same_file(input_name, output_name)) {
            Error("the output file \"" + output_name + "\" is the input file");
        } else {
            lola_visitor visitor{output_name, settings.fairness, settings.use_numbers};
            visit_net(visitor, *net);
        }
    }

    /* the status is fixed before anything is released */
    int status = static_cast<int>(error_level(0));
    net.reset();
    return status;
}
