// Generates a ring of n places and n transitions as an XML low-level net,
// converts it with zorvel from .pnml.gz and from .pnml, and prints the time,
// the peak memory of each run and whether the LoLA output is the expected one.
//
//   xml_bench [nodes]     (default 100000: 50000 places, 50000 transitions)
// Each input is also measured against its yardstick (reading and parsing
// alone, with gzip decompression for the compressed one).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <zlib.h>

#include "bench/llnet/bench_run.h"

namespace fs = std::filesystem;

namespace {

// The net: t_i takes the token from p_i to p_(i+1 mod n); p0 is marked.
// Arcs come first, so that the reader resolves references declared later.
std::string ring_net(long n) {
    std::string text = "<?xml version=\"1.0\"?>\n<pnml>\n<net id=\"ring\" type=\"low_level_net\">\n"
                       "<page>\n";
    for (long i = 0; i < n; ++i) {
        std::string p = std::to_string(i), next = std::to_string((i + 1) % n);
        text += "<arc source=\"p" + p + "\" target=\"t" + p + "\"/>\n";
        text += "<arc source=\"t" + p + "\" target=\"p" + next + "\"/>\n";
    }
    for (long i = 0; i < n; ++i) {
        std::string p = std::to_string(i);
        text += "<place id=\"p" + p + "\"><name><text>p" + p + "</text></name>";
        if (i == 0)
            text += "<initialMarking><text>1</text></initialMarking>";
        text += "</place>\n";
    }
    for (long i = 0; i < n; ++i) {
        std::string t = std::to_string(i);
        text += "<transition id=\"t" + t + "\"><name><text>t" + t + "</text></name></transition>\n";
    }
    return text + "</page>\n</net>\n</pnml>\n";
}

// The LoLA text of the ring in numbers mode: names p0, p1, ... sort by
// length and then by characters, which is numeric order, so p_i and t_i
// are numbered i + 1.
std::string expected_lola(long n) {
    std::string text = "PLACE SAFE:";
    for (long i = 1; i <= n; ++i)
        text += (i == 1 ? " " : ", ") + std::to_string(i);
    text += ";\n\nMARKING 1 : 1;\n";
    for (long i = 0; i < n; ++i)
        text += "\nTRANSITION " + std::to_string(i + 1) + "\nCONSUME " + std::to_string(i + 1) +
                " : 1;\nPRODUCE " + std::to_string((i + 1) % n + 1) + " : 1;\n";
    return text;
}

bool write_gzip(const fs::path& path, const std::string& text) {
    gzFile file = gzopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool written = gzwrite(file, text.data(), static_cast<unsigned>(text.size())) ==
                   static_cast<int>(text.size());
    return gzclose(file) == Z_OK && written;
}

} // namespace

int main(int argc, char** argv) {
    long nodes = argc > 1 ? std::atol(argv[1]) : 100000;
    long n = nodes / 2;
    if (n < 1) {
        std::fprintf(stderr, "usage: xml_bench [nodes]  (at least 2)\n");
        return 2;
    }

    std::string pattern = (fs::temp_directory_path() / "xml_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("xml_bench: mkdtemp");
        return 2;
    }
    fs::path dir = pattern;

    /* the two inputs */
    std::string net = ring_net(n);
    {
        std::ofstream plain(dir / "ring.pnml", std::ios::binary);
        plain << net;
    }
    if (!write_gzip(dir / "ring.pnml.gz", net)) {
        std::fprintf(stderr, "xml_bench: cannot write the compressed net\n");
        fs::remove_all(dir);
        return 2;
    }
    std::string expected = expected_lola(n);

    std::printf("ring of %ld places and %ld transitions, %zu bytes of XML\n", n, n, net.size());
    bool all_correct = true;
    for (const char* input : {"ring.pnml.gz", "ring.pnml"}) {
        const std::string input_path = (dir / input).string();
        const std::string output_path = (dir / (std::string(input) + ".lola")).string();
        const std::string messages = (dir / "messages").string();
        bench::RunResult run = bench::run_converter({input_path, output_path}, messages);
        bool correct = run.status == 0 && bench::read_file(output_path) == expected;
        all_correct = all_correct && correct;
        std::printf("%-13s %9ju bytes  %7.3f s  peak %8.1f MiB  status %d  output %s\n", input,
                    static_cast<std::uintmax_t>(fs::file_size(input_path)), run.seconds,
                    run.peak_kb / 1024.0, run.status, correct ? "correct" : "WRONG");
        bench::ratio_to_yardstick(input, {input_path, output_path}, YARDSTICK, {input_path},
                                  messages);
    }
    fs::remove_all(dir);
    return all_correct ? 0 : 1;
}
