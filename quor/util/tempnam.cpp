// util_tempnam and util_tmpfile: temporary files created exclusively under
// names that cannot be guessed in advance.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <unistd.h>

#include "util/util.h"

namespace {

// The three-letter code of the names of this process, first letter fastest.
char name_code[4] = "AAA";

void advance_name_code() {
    for (int i = 0; i < 3; i++) {
        if (name_code[i] != 'Z') {
            name_code[i]++;
            return;
        }
        name_code[i] = 'A';
    }
}

const char random_letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
const int random_part_length = 8;
const int creation_attempts = 100;

// Random bytes from the kernel; should that fail, a mix of the clock and a
// counter (the exclusive creation keeps the names safe even then).
void fill_random(unsigned char* bytes, int count) {
    if (getrandom(bytes, (std::size_t)count, 0) == count)
        return;
    static std::uint64_t counter = 0;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t state = (std::uint64_t)now.tv_nsec ^ ((std::uint64_t)now.tv_sec << 30) ^
                          ((std::uint64_t)getpid() << 16) ^ ++counter;
    for (int i = 0; i < count; i++) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        bytes[i] = (unsigned char)(state >> 56);
    }
}

// Creates a new file exclusively (mode 0600) under `stem` followed by a
// random part. Returns its descriptor (open for reading and writing) and
// the name in `name`, or -1 when the directory refuses the file; `name`
// then holds the last name tried.
int create_exclusively(const std::string& stem, std::string& name) {
    for (int attempt = 0; attempt < creation_attempts; attempt++) {
        unsigned char bytes[random_part_length];
        fill_random(bytes, random_part_length);
        name = stem;
        for (unsigned char byte : bytes)
            name += random_letters[byte % (sizeof random_letters - 1)];
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

char* util_tempnam(const char* dir, const char* prefix) {
    /* the directory and the separator */
    const char* tmpdir = getenv("TMPDIR");
    std::string directory = tmpdir ? tmpdir : dir ? dir : "/tmp";
    bool ends_with_slash = !directory.empty() && directory.back() == '/';

    /* prefix, the next code and the process number, then a random part */
    advance_name_code();
    std::string stem = directory + (ends_with_slash ? "" : "/") + (prefix ? prefix : "") +
                       name_code + std::to_string(getpid()) + "_";
    std::string name;
    int fd = create_exclusively(stem, name);
    if (fd >= 0)
        close(fd);
    return util_strsav(name.c_str());
}

FILE* util_tmpfile() {
    std::string name;
    int fd = create_exclusively("./utiltmp", name);
    if (fd < 0)
        return nullptr;
    FILE* stream = fdopen(fd, "w+");
    unlink(name.c_str());
    if (!stream)
        close(fd);
    return stream;
}
