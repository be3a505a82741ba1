// Memory allocation with its out-of-memory hook, string utilities and the
// fatal stop for internal inconsistencies.
#pragma once

#include <cstddef>

// The hook called with the (adjusted) size when an allocation fails; the
// default ends the process. It may be replaced or set to null.
extern void (*MMoutOfMemory)(int size);
void MMout_of_memory(int size);

void* MMalloc(int size);
void* MMrealloc(void* block, int size);
void MMfree(void* block);

// Typed helpers in the environment's style: ALLOC(type, n), REALLOC(type,
// block, n), FREE(block). Sizes are computed in size_t without overflow; a
// size beyond what MMalloc takes is treated as exhausted memory, and the
// message gives the size that was asked for.
void* MMalloc_checked(std::size_t count, std::size_t item_size);
void* MMrealloc_checked(void* block, std::size_t count, std::size_t item_size);
#define ALLOC(type, count) ((type*)MMalloc_checked((std::size_t)(count), sizeof(type)))
#define REALLOC(type, block, count)                                                              \
    ((type*)MMrealloc_checked((void*)(block), (std::size_t)(count), sizeof(type)))
#define FREE(block) ((block) ? (MMfree((void*)(block)), (block) = 0) : 0)

// Names what is being built while it lives (innermost scope wins), so that
// running out of memory on the way says so: "... for the complement of a
// cover (N cubes so far)". `what` must outlive the scope.
class MMbuilding {
  public:
    explicit MMbuilding(const char* what);
    ~MMbuilding();
    MMbuilding(const MMbuilding&) = delete;
    MMbuilding& operator=(const MMbuilding&) = delete;

  private:
    const char* outer;
};
// REALLOC of a block that grows with what is being built, which holds
// `so_far` items (`unit`, such as "cubes") when the block is requested.
void* MMgrow(void* block, std::size_t count, std::size_t item_size, long long so_far,
             const char* unit);

char* util_strsav(const char* s);
char* util_inttostr(int n);
char* util_strcat3(const char* a, const char* b, const char* c);
char* util_strcat4(const char* a, const char* b, const char* c, const char* d);
char* util_tilde_expand(const char* name);
// Replaces every `from` of s by `to`, in place; s.
char* util_strchch(char* s, char from, char to);
// The name as the FPGA vendor tools accept it: a leading "*" becomes "e_",
// any other name gets the prefix "z_"; then "[", "]", "{", "}" and backslash
// become "_", "<" and ">" become "b", "/" becomes "o", "*" becomes "e" and
// "$" becomes "S". The result is held until the next call, which overwrites
// it: copy it before mapping a second name.
char* util_map_pathname(const char* name);

// Internal inconsistency: "Fatal error: file %s, line %d\n%s\n" on standard
// error, standard output flushed, process aborted.
[[noreturn]] void fail(const char* file, int line, const char* message);

// ---- Option parsing, file search, processor time, temporary files ----

#include <cstdio>

// Option parser state: index of the next word to examine (0 before the first
// call) and the argument of the last option that takes one.
extern int util_optind;
extern char* util_optarg;
// Starts a new parse: no argument, index 0, no pending option letters.
void util_getopt_reset();
// The next option letter of argv, -1 when the options are over (util_optind
// then indexes the first operand), '?' after a message on standard error.
// A letter followed by ':' in options takes an argument.
int util_getopt(int argc, char** argv, const char* options);

// A new copy of the first name along the colon-separated path (null or empty:
// ".") under which the file exists and is accessible in the fopen mode ("x"
// counts as "r"), or null. Nothing is opened, created or truncated.
char* util_file_search(const char* file, const char* path, const char* mode);
// util_file_search(program, null, "x").
char* util_path_search(const char* program);

// Processor time used by the process so far, in milliseconds.
int util_cpu_time();
// "%ld.%02ld sec" of a time in milliseconds, in a static buffer that the next
// call overwrites.
char* util_print_time(int milliseconds);
void util_print_cpu_stats(FILE* file);

// A new name of an empty file made for the caller alone (created exclusively,
// mode 0600) in $TMPDIR, else dir, else "/tmp". The name holds the prefix, a
// three-letter code that changes with every call, the process number and a
// random part. When the directory refuses the file, the name is returned
// without a file, so that the caller's own open of it fails.
char* util_tempnam(const char* dir, const char* prefix);
// An anonymous scratch stream ("w+") made exclusively in the current
// directory and unlinked at once; null when it cannot be made.
FILE* util_tmpfile();
// The list of temporary files: a registered file is removed when it is
// released with `remove` 1, or at the latest when the process exits (the
// first registration installs the exit hook). Names are copied.
void util_temp_register(const char* name);
void util_temp_release(const char* name, int remove);

// ---- Outside programs ----

// Runs the program at `path` (never looked up) with the argument vector
// (null-terminated, argv[0] the program's name) without a shell: standard
// input read from `in_path`, standard output written to `out_path` (an
// existing file, truncated, never created), either left inherited when null,
// standard error inherited; every signal at its default and none blocked in
// the program. Output streams are flushed first. 0 when the program exited
// with status 0; otherwise -1 and, when `failure` is given, a new string
// (freed by the caller): "cannot be started", "killed by signal N" or
// "exit status N".
int util_run_program(const char* path, char* const argv[], const char* in_path,
                     const char* out_path, char** failure);
// A new copy of the first "dir/name" along $PATH (an empty entry is the
// current directory; no $PATH: "/usr/bin:/bin") that is a regular file with
// execute permission, or null; a name holding "/" is itself the candidate.
char* util_find_program(const char* name);

// A new copy of a file name that the shell reads back as that one word:
// unchanged when it is made only of letters, digits and "@%+=:,./_-",
// else in single quotes (an empty name gives '').
char* util_shell_quote(const char* name);

// ---- Time limits and the project's random numbers ----

#include <csignal>

// Set once the running time limit has expired (by SIGALRM, or at once by the
// test hook); 0 whenever no limit runs. Long computations poll it through
// util_time_limit_expired and give up, returning no result.
extern volatile sig_atomic_t util_time_limit_flag;
// Polls left before the armed test hook expires the running limit; 0 when
// no such hook runs.
extern long util_time_limit_polls_left;
inline int util_time_limit_expired() {
    if (util_time_limit_polls_left > 0 && --util_time_limit_polls_left == 0)
        util_time_limit_flag = 1;
    return util_time_limit_flag != 0;
}
// Starts a limit of `seconds` (> 0): SIGALRM, caught by a handler that only
// sets the flag, arrives after that many seconds. The flag starts clear, or
// set when the test hook is armed (the hook is then used up). An alarm
// pending at the start is put aside until the limit stops.
void util_time_limit_start(unsigned int seconds);
// What a caller runs on expiry besides setting the flag (from the signal
// handler: it may only set flags of type volatile sig_atomic_t).
typedef void (*util_time_limit_notify_t)();
// The same, and expiry (or the armed test hook) also runs `on_expiry`
// (null for nothing).
void util_time_limit_start_notify(unsigned int seconds, util_time_limit_notify_t on_expiry);
// Ends the limit: the alarm is cancelled, the previous SIGALRM disposition
// restored and the flag cleared. An alarm that was pending when it started
// is armed again with the time it has left, or delivered at once when it
// fell due meanwhile.
void util_time_limit_stop();
// Test hook: the next limit started reports its budget expired at its first
// poll.
void util_time_limit_expire_next();
// Test hook: the next limit started expires at its `polls`-th poll (1 is
// the first), so that a test can stop a command at any point of its work.
void util_time_limit_expire_after(long polls);

// The project's pseudo-random numbers: one generator for the whole process,
// giving the same sequence after the same seed.
void util_srandom(unsigned long seed);
// The next number, 0 to 2^31 - 1.
long util_random();
