// Gzip streams: standard input and output streams over the gzip file
// functions of zlib, for reading and writing compressed (.gz) files.
#pragma once

#include <istream>
#include <ostream>
#include <stdexcept>
#include <streambuf>
#include <string>

#include <zlib.h>

// A stream buffer over one gzip file, opened for reading or for writing;
// no seeking.
class gzstreambuf : public std::streambuf {
  public:
    gzstreambuf();
    ~gzstreambuf() override;
    gzstreambuf(const gzstreambuf&) = delete;
    gzstreambuf& operator=(const gzstreambuf&) = delete;

    // Opens `name` for input ("rb") or output ("wb"); null when it is
    // already open, the mode asks for appending, positioning at the end or
    // input and output together, or zlib cannot open the file.
    gzstreambuf* open(const char* name, std::ios_base::openmode mode);
    // Flushes and closes; null when not open or when the close failed.
    gzstreambuf* close();
    bool is_open() const { return opened != 0; }

    // Writes the put area; the number of bytes written, or end-of-file.
    int flush_buffer();

    // zlib's description of the error that ended the input, empty while
    // the data read so far was sound.
    const std::string& read_error() const { return read_error_text; }

  protected:
    int sync() override;
    int_type underflow() override;
    int_type overflow(int_type c) override;
    // Large reads go from zlib straight into the caller's memory instead of
    // through the small buffer; what a read delivers is the same.
    std::streamsize xsgetn(char* s, std::streamsize n) override;

  private:
    // Up to `size` decompressed bytes into `into`: their count, 0 at the
    // end of sound data; damaged data or a failed read throws
    // gz_read_failure with zlib's description kept in read_error_text.
    int read_compressed(char* into, unsigned size);

    static constexpr int buffer_size = 303;
    static constexpr int putback_size = 4;

    gzFile file = nullptr;
    char buffer[buffer_size];
    char opened = 0;
    std::ios_base::openmode mode = std::ios_base::openmode();
    std::string read_error_text;
};

// The error a gzstreambuf raises when the compressed data cannot be read
// (corrupt or truncated data, a failed read). An input stream catches it and
// sets its bad bit; code that uses the buffer directly receives it.
struct gz_read_failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The stream state and the buffer shared by igzstream and ogzstream.
class gzstreambase : virtual public std::ios {
  public:
    gzstreambase() { init(&buf); }
    gzstreambase(const char* name, std::ios_base::openmode mode);
    ~gzstreambase() override;

    // gzstreambuf::open; a failure adds the bad bit.
    void open(const char* name, std::ios_base::openmode mode);
    // gzstreambuf::close when open; a failure adds the bad bit.
    void close();
    gzstreambuf* rdbuf() { return &buf; }

  protected:
    gzstreambuf buf;
};

// An input stream reading a gzip file (or, unchanged, a file that is not
// compressed).
class igzstream : public gzstreambase, public std::istream {
  public:
    igzstream() : std::istream(&buf) {}
    // Opened after the istream part is made, whose set-up would clear a
    // bad bit set by a failed open.
    explicit igzstream(const char* name, std::ios_base::openmode mode = std::ios_base::in)
        : std::istream(&buf) {
        open(name, mode);
    }
    gzstreambuf* rdbuf() { return gzstreambase::rdbuf(); }
    void open(const char* name, std::ios_base::openmode mode = std::ios_base::in) {
        gzstreambase::open(name, mode);
    }
};

// An output stream writing a gzip file at zlib's default compression level.
class ogzstream : public gzstreambase, public std::ostream {
  public:
    ogzstream() : std::ostream(&buf) {}
    explicit ogzstream(const char* name, std::ios_base::openmode mode = std::ios_base::out)
        : std::ostream(&buf) {
        open(name, mode);
    }
    gzstreambuf* rdbuf() { return gzstreambase::rdbuf(); }
    void open(const char* name, std::ios_base::openmode mode = std::ios_base::out) {
        gzstreambase::open(name, mode);
    }
};
