// What a call prints on the environment's two streams: quorout and quorerr
// are sent to memory while it runs and restored afterwards.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "quor.h"

namespace quor_test {

// What `run` prints on quorout and on quorerr (the streams restored after).
inline std::pair<std::string, std::string> quor_streams_of(const std::function<void()>& run) {
    FILE* saved_out = quorout;
    FILE* saved_err = quorerr;
    char* out_text = nullptr;
    char* err_text = nullptr;
    size_t out_size = 0, err_size = 0;
    quorout = open_memstream(&out_text, &out_size);
    quorerr = open_memstream(&err_text, &err_size);
    run();
    fclose(quorout);
    fclose(quorerr);
    quorout = saved_out;
    quorerr = saved_err;
    std::pair<std::string, std::string> texts(std::string(out_text, out_size),
                                              std::string(err_text, err_size));
    free(out_text);
    free(err_text);
    return texts;
}

} // namespace quor_test
