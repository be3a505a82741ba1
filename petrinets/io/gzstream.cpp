// Gzip stream buffer over zlib's gzopen, gzread, gzwrite and gzclose, and
// the opening and closing of the gzip streams.
#include "petrinets/io/gzstream.h"

#include <algorithm>
#include <cstring>

gzstreambuf::gzstreambuf() {
    /* nothing to read or write until a file is open */
    setp(nullptr, nullptr);
    setg(buffer + putback_size, buffer + putback_size, buffer + putback_size);
}

gzstreambuf::~gzstreambuf() {
    if (is_open()) {
        sync();
        opened = 0;
        gzclose(file);
    }
}

gzstreambuf* gzstreambuf::open(const char* name, std::ios_base::openmode open_mode) {
    if (is_open())
        return nullptr;
    mode = open_mode;
    /* no appending, no positioning at the end, not both directions */
    if ((mode & std::ios_base::ate) || (mode & std::ios_base::app) ||
        ((mode & std::ios_base::in) && (mode & std::ios_base::out)))
        return nullptr;
    const char* zlib_mode = (mode & std::ios_base::in)    ? "rb"
                            : (mode & std::ios_base::out) ? "wb"
                                                          : "b";
    file = gzopen(name, zlib_mode);
    if (!file)
        return nullptr;
    read_error_text.clear();
    /* reading starts with an empty get area; writing: the last byte takes
       the character that arrives with an overflow */
    setg(buffer + putback_size, buffer + putback_size, buffer + putback_size);
    if (mode & std::ios_base::out)
        setp(buffer, buffer + (buffer_size - 1));
    else
        setp(nullptr, nullptr);
    opened = 1;
    return this;
}

gzstreambuf* gzstreambuf::close() {
    if (!is_open())
        return nullptr;
    sync();
    opened = 0;
    return gzclose(file) == Z_OK ? this : nullptr;
}

int gzstreambuf::read_compressed(char* into, unsigned size) {
    int count = gzread(file, into, size);
    if (count > 0)
        return count;
    /* the end of sound data is the end of input; anything else (corrupt
       or truncated data, a failed read) must not look like it */
    int error_number = Z_OK;
    const char* description = gzerror(file, &error_number);
    if (count < 0 || error_number != Z_OK) {
        read_error_text = description ? description : "";
        throw gz_read_failure(read_error_text);
    }
    return 0;
}

gzstreambuf::int_type gzstreambuf::underflow() {
    if (gptr() && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!(mode & std::ios_base::in) || !is_open())
        return traits_type::eof();

    /* keep up to four characters before the current position for putting back */
    std::ptrdiff_t kept = gptr() - eback();
    if (kept > putback_size)
        kept = putback_size;
    std::memmove(buffer + (putback_size - kept), gptr() - kept, kept);

    int count = read_compressed(buffer + putback_size, buffer_size - putback_size);
    if (count == 0)
        return traits_type::eof();
    setg(buffer + (putback_size - kept), buffer + putback_size, buffer + putback_size + count);
    return traits_type::to_int_type(*gptr());
}

std::streamsize gzstreambuf::xsgetn(char* s, std::streamsize n) {
    /* what the get area holds */
    std::streamsize done = 0;
    if (gptr() && gptr() < egptr()) {
        done = std::min<std::streamsize>(n, egptr() - gptr());
        std::memcpy(s, gptr(), static_cast<std::size_t>(done));
        gbump(static_cast<int>(done));
    }

    /* large remainders straight from zlib */
    bool direct = false;
    while (n - done > buffer_size && (mode & std::ios_base::in) && is_open()) {
        unsigned chunk = static_cast<unsigned>(std::min<std::streamsize>(n - done, 1 << 30));
        int count = read_compressed(s + done, chunk);
        if (count == 0)
            break;
        done += count;
        direct = true;
    }
    if (direct) {
        /* the last characters stay available for putting back */
        std::streamsize kept = std::min<std::streamsize>(done, putback_size);
        std::memcpy(buffer + (putback_size - kept), s + done - kept,
                    static_cast<std::size_t>(kept));
        setg(buffer + (putback_size - kept), buffer + putback_size, buffer + putback_size);
    }

    /* the rest through the buffer */
    if (done < n)
        done += std::streambuf::xsgetn(s + done, n - done);
    return done;
}

gzstreambuf::int_type gzstreambuf::overflow(int_type c) {
    if (!(mode & std::ios_base::out) || !is_open())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    if (flush_buffer() == traits_type::eof())
        return traits_type::eof();
    return c;
}

int gzstreambuf::flush_buffer() {
    int pending = static_cast<int>(pptr() - pbase());
    if (gzwrite(file, pbase(), pending) != pending)
        return traits_type::eof();
    pbump(-pending);
    return pending;
}

int gzstreambuf::sync() {
    if (pptr() && pptr() > pbase() && flush_buffer() == traits_type::eof())
        return -1;
    return 0;
}

gzstreambase::gzstreambase(const char* name, std::ios_base::openmode mode) {
    init(&buf);
    open(name, mode);
}

gzstreambase::~gzstreambase() { buf.close(); }

void gzstreambase::open(const char* name, std::ios_base::openmode mode) {
    if (!buf.open(name, mode))
        clear(rdstate() | std::ios_base::badbit);
}

void gzstreambase::close() {
    if (buf.is_open() && !buf.close())
        clear(rdstate() | std::ios_base::badbit);
}
