/* Fuzz target of the gzip route: each input is converted as a .pnml.gz
   file twice on the converter's road, once as it is (damaged, truncated or
   uncompressed data through the gzip stream) and once compressed (a valid
   stream of any content), with the promises of convert_file checked.
   Build and run as described in mp_reader_fuzz.cpp, with the target
   fuzz_gzip_reader and the seeds in bench/fuzz/seeds/pnml.gz. */
#include <cstddef>
#include <cstdint>
#include <string>

#include <zlib.h>

#include "bench/fuzz/fuzz_checks.h"

namespace fuzz_checks {
extern const char target_name[] = "fuzz_gzip_reader";
}

namespace {

// `text` as one gzip member.
std::string compressed(const std::string& text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        fuzz_checks::violated("cannot start compressing");
    std::string result(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(result.data());
    stream.avail_out = static_cast<uInt>(result.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        fuzz_checks::violated("cannot compress");
    result.resize(stream.total_out);
    deflateEnd(&stream);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz_checks::convert_file(text, "pnml.gz");
    fuzz_checks::convert_file(compressed(text), "pnml.gz");
    return 0;
}
