// Helpers of the PLA tests: a PLA read from a text with what the read wrote
// on standard output and standard error, its covers as text, and the data
// folder of the benchmark PLAs.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cube_helpers.h"
#include "espresso/espresso.h"
#include "node/node.h"

// A PLA read by read_pla from a text, with the messages of the read; the
// record and the cube space of the read go with the object.
struct ReadPla {
    PLA_t* pla = nullptr;
    int status = 0;
    std::string out, err;

    ReadPla(const std::string& text, int derive_dc_set = 1, int derive_off_set = 0,
            int pla_type = FD_TYPE) {
        // the record lives in the space of its read: one read at a time
        EXPECT_EQ(live_reads()++, 0) << "a PLA read while another one is alive";
        undefine_cube_size(); // the reader builds its own space
        FILE* fp = text_stream(text);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        status = read_pla(fp, derive_dc_set, derive_off_set, pla_type, &pla);
        fflush(stdout);
        fflush(stderr);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        fclose(fp);
    }
    ~ReadPla() {
        if (pla)
            free_PLA(pla);
        undefine_cube_size();
        live_reads()--;
    }
    static int& live_reads() {
        static int count = 0;
        return count;
    }
    ReadPla(const ReadPla&) = delete;
    ReadPla& operator=(const ReadPla&) = delete;
};

// A PLA read from a text, for a child process that ends without releasing it
// (no messages are captured).
inline PLA_t* read_text_pla(const std::string& text) {
    undefine_cube_size();
    FILE* fp = text_stream(text);
    PLA_t* pla;
    read_pla(fp, 0, 0, FD_TYPE, &pla);
    fclose(fp);
    return pla;
}

// The cubes of a cover as text, in cover order ("01" map on the outputs).
inline std::vector<std::string> cubes_in_order(const set_family_t* F) {
    std::vector<std::string> cubes;
    for (int i = 0; F && i < F->count; i++)
        cubes.push_back(pc1(sf_set(F, i)));
    return cubes;
}

// The labels of a PLA, "" for a missing one.
inline std::vector<std::string> labels_of(const PLA_t* PLA) {
    std::vector<std::string> labels;
    for (int i = 0; PLA->labels && i < cube.num_parts; i++)
        labels.push_back(PLA->labels[i] ? PLA->labels[i] : "");
    return labels;
}

// What `print` writes on standard output.
template <typename Print> std::string captured_stdout(Print print) {
    testing::internal::CaptureStdout();
    print();
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// The folder of the benchmark PLAs, given by the build.
inline std::string pla_data_dir() { return PLA_DATA_DIR; }
