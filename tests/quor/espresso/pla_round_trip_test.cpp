// Round trips of the benchmark PLAs: each file read, written in the forms f,
// fd, fr and fdr, and read back to the same covers and names.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "pla_helpers.h"
#include "../shared_data.h"

namespace {

using Texts = std::vector<std::string>;

// Some files continue their cubes on a second line.
const char* const multi_line_warning = "product term(s) span more than one line (warning only)\n";

// Files whose OFF-set (the complement of ON-set and don't-care set) is out of
// reach: o64 is a sum of 65 two-literal products over distinct inputs, whose
// complement has 2^65 cubes. Their round trips cover f and fd only. (The others take
// about four seconds together under the sanitizers, cordic and pdc the most.)
const std::set<std::string> without_off_set = {"o64.pla"};

std::vector<std::string> pla_files() {
    std::vector<std::string> names;
    if (DIR* dir = opendir(pla_data_dir().c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pla") == 0)
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string file_contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What one read gave: the covers and names.
struct Snapshot {
    Texts on, dc, off, labels;
    int inputs = 0, outputs = 0;
};

Snapshot snapshot(const ReadPla& r) {
    Snapshot s;
    s.on = cubes_in_order(r.pla->on_set);
    s.dc = cubes_in_order(r.pla->dc_set);
    s.off = cubes_in_order(r.pla->off_set);
    s.labels = labels_of(r.pla);
    s.inputs = cube.num_binary_vars;
    s.outputs = cube.var_size[cube.num_vars - 1];
    return s;
}

TEST(PlaRoundTrip, BenchmarkFiles) {
    std::vector<std::string> files = pla_files();
    if (files.empty())
        SHARED_DATA_MISSING() << "no benchmark PLAs in " << pla_data_dir();

    const struct {
        const char* name;
        int type;
    } forms[] = {{"f", F_TYPE}, {"fd", FD_TYPE}, {"fr", FR_TYPE}, {"fdr", FDR_TYPE}};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        bool with_off_set = without_off_set.count(file) == 0;

        /* the file as the environment reads it, with the OFF-set where affordable */
        std::vector<std::pair<int, std::string>> texts;
        Snapshot original;
        {
            ReadPla r(file_contents(pla_data_dir() + "/" + file), 1, with_off_set ? 1 : 0);
            ASSERT_EQ(r.status, 1);
            EXPECT_TRUE(r.err == "" || r.err == multi_line_warning) << r.err;
            original = snapshot(r);
            for (const auto& form : forms) {
                if ((form.type & R_TYPE) && !with_off_set)
                    continue;
                texts.emplace_back(
                    form.type, stream_text([&](FILE* fp) { fprint_pla(fp, r.pla, form.type); }));
            }
        }

        /* each written text reads back to the covers it holds */
        for (const auto& [type, text] : texts) {
            SCOPED_TRACE(type);
            ReadPla back(text, 0, 0);
            ASSERT_EQ(back.status, 1);
            EXPECT_EQ(back.err, "");
            EXPECT_EQ(back.pla->pla_type, type == F_TYPE ? FD_TYPE : type);
            Snapshot s = snapshot(back);
            EXPECT_EQ(s.inputs, original.inputs);
            EXPECT_EQ(s.outputs, original.outputs);
            EXPECT_EQ(s.labels, original.labels);
            EXPECT_EQ(s.on, original.on);
            EXPECT_EQ(s.dc, (type & D_TYPE) ? original.dc : Texts{});
            EXPECT_EQ(s.off, (type & R_TYPE) ? original.off : Texts{});
        }
    }
}

// Multiple-valued variables keep their sizes, values and names.
TEST(PlaRoundTrip, MultipleValuedNames) {
    const char* text = ".mv 4 1 3 -2 2\n.ilb x\n.ob f g\n.label var=1 p q r\n"
                       "1 010 lo 11\n0 110 hi 0-\n- 111 lo 0~\n";
    Snapshot original;
    std::string written;
    {
        ReadPla r(text, 1, 1);
        original = snapshot(r);
        written = stream_text([&](FILE* fp) { fprint_pla(fp, r.pla, FDR_TYPE); });
    }
    EXPECT_EQ(original.labels, (Texts{"x.bar", "x", "p", "q", "r", "lo", "hi", "f", "g"}));
    ReadPla back(written, 0, 0);
    Snapshot s = snapshot(back);
    EXPECT_EQ(s.labels, original.labels);
    EXPECT_EQ(s.on, original.on);
    EXPECT_EQ(s.dc, original.dc);
    EXPECT_EQ(s.off, original.off);
    EXPECT_EQ(cube.num_vars, 4);
    EXPECT_EQ(cube.var_size[2], 2);
}

// Names of the files with .ilb and .ob come through the environment's read.
TEST(PlaRoundTrip, NamesOfABenchmarkFile) {
    std::string path = pla_data_dir() + "/misex2.pla";
    std::string text = file_contents(path);
    if (text.empty())
        SHARED_DATA_MISSING() << "no " << path;
    ReadPla r(text);
    Texts labels = labels_of(r.pla);
    ASSERT_EQ(labels.size(), 2u * 25 + 18);
    EXPECT_EQ(labels[0], "a.bar");
    EXPECT_EQ(labels[1], "a");
    EXPECT_EQ(labels[49], "y");
    EXPECT_EQ(labels[50], "z");
    EXPECT_EQ(labels[67], "q1");
}

} // namespace
