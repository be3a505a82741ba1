// The option records of the speed-up and buffering operations: defaults,
// every option's effect, clamping of out-of-range values and the messages of
// the parse errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../quor_streams.h"
#include "error/error.h"
#include "quor.h"
#include "speed/speed.h"
#include "util/util.h"

namespace {

// Parses a command line (the command name first) into a record.
struct parsed_speed {
    // Value-initialised, so a field that parsing leaves alone reads as zero and not as garbage.
    speed_options_t options{};
    int status;
    std::string out, err;
    // The words are taken by value because argv points into their own character buffers, which
    // must be writable and live until parsing ends.
    explicit parsed_speed(std::vector<std::string> words, int interactive = 1) {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        // Set before parsing: the defaults leave this field alone, and it decides whether notes
        // such as the one on the LIBRARY model are printed.
        options.interactive = interactive;
        auto texts = quor_test::quor_streams_of([&] {
            // The option scanner keeps its position in global state, so without the reset a second
            // record would start where the previous parse stopped.
            util_getopt_reset();
            status = speed_fill_options(&options, (int)argv.size(), argv.data());
        });
        out = texts.first;
        err = texts.second;
    }
};

TEST(SpeedOptions, DefaultsAndUntouchedFields) {
    speed_options_t options{};
    // Marker values that differ from zero and from the defaults. The first three must survive the
    // call, while pin_load must be overwritten with 0.0, which shows that the record is neither
    // cleared as a whole nor left as it was.
    options.interactive = 7;
    options.crit_slack = 3.5;
    options.inv_pin.load = 2.0;
    options.pin_load = 9.0;
    array_t* selection = speed_set_default_options(&options);
    EXPECT_NE(selection, nullptr);
    EXPECT_EQ(options.local_trans, selection);
    // The record and the global hold the same array, not equal copies. A later record gets that
    // array too, so no single record may free it.
    EXPECT_EQ(current_speedup_alg, selection);
    EXPECT_EQ(options.interactive, 7);
    EXPECT_EQ(options.crit_slack, 3.5);
    EXPECT_EQ(options.inv_pin.load, 2.0);
    EXPECT_EQ(options.pin_load, 0.0);
    EXPECT_EQ(options.do_reduce, 1);
    EXPECT_EQ(options.del_crit_cubes, 1);
    EXPECT_EQ(options.num_tries, 1);
    EXPECT_EQ(options.thresh, 0.5);
    EXPECT_EQ(options.coeff, 0.0);
    EXPECT_EQ(options.dist, 3);
    EXPECT_EQ(options.do_script, 1);
    EXPECT_EQ(options.speed_repeat, 1);
    EXPECT_EQ(options.model, DELAY_MODEL_UNIT);
    EXPECT_EQ(options.max_recur, 1);
    EXPECT_EQ(options.timeout, 1073741824);
    EXPECT_EQ(options.new_mode, 1);
    EXPECT_EQ(options.num_cuts, 50);
    // Ten flags are checked through their sum; a failure says that some flag is set but not which
    // one.
    EXPECT_EQ(options.trace + options.debug + options.add_inv + options.only_init_decomp +
                  options.library_accl + options.req_times_set + options.region_flag +
                  options.transform_flag + options.red_removal + options.objective,
              0);
    // a second record shares the selection
    speed_options_t other{};
    EXPECT_EQ(speed_set_default_options(&other), selection);
    // without arguments only the defaults are set
    EXPECT_EQ(speed_fill_options(&other, 0, nullptr), 0);
}

// Reads one field of the record.
using field_t = double (*)(const speed_options_t&);

TEST(SpeedOptions, EachOptionSetsItsField) {
    // One row is an option as typed, a reader for the field it touches and the value expected
    // there. do_script stands apart because several options switch it off besides setting their
    // own field.
    struct option_case {
        std::vector<std::string> words;
        field_t field;
        // A double holds the small integers and enum values exactly, so one type serves for
        // counts, flags, models and real numbers, and the comparison may be exact.
        double expected;
        int do_script;
    };
    // Out-of-range values are handled in two ways. Some go to the nearest bound: -w 7 becomes 1.0,
    // -w -1 becomes 0.0 and -D -3 becomes 0. Others fall back to the default: -d -2 gives 3 and -C
    // 0 gives 50. Text that is no number reads as 0, which -d accepts, so -d x stores 0. The
    // threshold of -t is not limited and keeps -2.5. In this table -d, -t, -c and -i clear
    // do_script, even where the value given was refused.
    const std::vector<option_case> cases = {
        {{"-a", "4"}, [](const speed_options_t& o) { return (double)o.num_tries; }, 4, 1},
        {{"-a", "0"}, [](const speed_options_t& o) { return (double)o.num_tries; }, 1, 1},
        {{"-d", "0"}, [](const speed_options_t& o) { return (double)o.dist; }, 0, 0},
        {{"-d", "-2"}, [](const speed_options_t& o) { return (double)o.dist; }, 3, 0},
        {{"-d", "x"}, [](const speed_options_t& o) { return (double)o.dist; }, 0, 0},
        {{"-l", "0"}, [](const speed_options_t& o) { return (double)o.max_recur; }, 1, 1},
        {{"-l", "3"}, [](const speed_options_t& o) { return (double)o.max_recur; }, 3, 1},
        {{"-m", "mapped"}, [](const speed_options_t& o) { return (double)o.model; }, 3, 1},
        {{"-m", "unit-fanout"}, [](const speed_options_t& o) { return (double)o.model; }, 2, 1},
        {{"-s", "tree"}, [](const speed_options_t& o) { return (double)o.region_flag; }, 3, 1},
        {{"-s", "compromise"},
         [](const speed_options_t& o) { return (double)o.region_flag; },
         2,
         1},
        {{"-w", "7"}, [](const speed_options_t& o) { return o.coeff; }, 1.0, 1},
        {{"-w", "-1"}, [](const speed_options_t& o) { return o.coeff; }, 0.0, 1},
        {{"-w", "0.25"}, [](const speed_options_t& o) { return o.coeff; }, 0.25, 1},
        {{"-t", "-2.5"}, [](const speed_options_t& o) { return o.thresh; }, -2.5, 0},
        {{"-C", "0"}, [](const speed_options_t& o) { return (double)o.num_cuts; }, 50, 1},
        {{"-C", "9"}, [](const speed_options_t& o) { return (double)o.num_cuts; }, 9, 1},
        {{"-D", "-3"}, [](const speed_options_t& o) { return (double)o.debug; }, 0, 1},
        {{"-D", "12"}, [](const speed_options_t& o) { return (double)o.debug; }, 12, 1},
        {{"-A"}, [](const speed_options_t& o) { return (double)o.del_crit_cubes; }, 0, 1},
        {{"-B"}, [](const speed_options_t& o) { return (double)o.transform_flag; }, 1, 1},
        {{"-R"}, [](const speed_options_t& o) { return (double)o.red_removal; }, 1, 1},
        {{"-T"}, [](const speed_options_t& o) { return (double)o.trace; }, 1, 1},
        {{"-c"}, [](const speed_options_t& o) { return (double)o.speed_repeat; }, 0, 0},
        {{"-n"}, [](const speed_options_t& o) { return (double)o.objective; }, 1, 1},
        {{"-f"}, [](const speed_options_t& o) { return (double)o.new_mode; }, 0, 1},
        {{"-i"}, [](const speed_options_t& o) { return (double)o.only_init_decomp; }, 1, 0},
        {{"-p"}, [](const speed_options_t& o) { return (double)o.add_inv; }, 1, 1},
        {{"-v"}, [](const speed_options_t& o) { return (double)o.debug; }, 1, 1},
        {{"-r"}, [](const speed_options_t& o) { return (double)o.do_reduce; }, 0, 1},
    };
    for (const option_case& c : cases) {
        // The command name fills argv[0], which option scanning skips; without it the option
        // itself would be passed over.
        std::vector<std::string> words = {"speed_up"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        parsed_speed parsed(words);
        SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
        EXPECT_EQ(parsed.status, 0);
        EXPECT_EQ(c.field(parsed.options), c.expected);
        EXPECT_EQ(parsed.options.do_script, c.do_script);
        // Interactive mode is on here, so the empty output shows that out-of-range values are
        // corrected without a word and still count as success.
        EXPECT_EQ(parsed.out + parsed.err, "");
    }
}

TEST(SpeedOptions, MessagesAndFailures) {
    // A row fixes the stream as well as the text, since the messages are split between the two.
    struct message_case {
        std::vector<std::string> words;
        int interactive;
        int status;
        std::string out, err;
    };
    // The LIBRARY note appears only in interactive mode, yet the parse succeeds either way. An
    // unknown model or option reports on the error stream, while a bad -s argument reports on the
    // output stream; all three return 1.
    const std::vector<message_case> cases = {
        {{"-m", "library"}, 1, 0, "Using MAPPED model instead of LIBRARY\n", ""},
        {{"-m", "library"}, 0, 0, "", ""},
        {{"-m", "fast"}, 1, 1, "", "Unknown delay model fast\n"},
        {{"-s", "Crit"}, 1, 1, "Illegal argument to the -s flag\n", ""},
        {{"-s", "crit2"}, 1, 1, "Illegal argument to the -s flag\n", ""},
        {{"-I", "20"}, 1, 0, "INFO: optimization limit = 20 seconds\n", ""},
        {{"-x"}, 1, 1, "", "ERROR: Unknown option\n"},
    };
    for (const message_case& c : cases) {
        std::vector<std::string> words = {"speed_up"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        parsed_speed parsed(words, c.interactive);
        SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
        EXPECT_EQ(parsed.status, c.status);
        EXPECT_EQ(parsed.out, c.out);
        EXPECT_EQ(parsed.err, c.err);
    }
    // The table compares only status and texts, so the model actually stored is checked here.
    parsed_speed library({"speed_up", "-m", "library"});
    EXPECT_EQ(library.options.model, DELAY_MODEL_MAPPED);
    // A negative limit is neither clamped nor refused; it is stored as given.
    parsed_speed limit({"speed_up", "-I", "-5"});
    EXPECT_EQ(limit.options.timeout, -5);
}

// Parses a buffering command line into a record.
struct parsed_buffer {
    buf_options_t options{};
    int status;
    std::string errors;
    // Unlike the speed_up parser, this one leaves its messages in the error package. The streams
    // are captured only to keep the test quiet, and their text is dropped.
    explicit parsed_buffer(std::vector<std::string> words) {
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        quor_test::quor_streams_of([&] {
            // Empties the collected error text first, so that errors holds the messages of this
            // parse alone.
            error_init();
            util_getopt_reset();
            status = buffer_fill_options(&options, (int)argv.size(), argv.data());
        });
        // Copied into a string of its own, so the text outlasts the next parse, which clears the
        // shared one.
        errors = error_string();
    }
};

TEST(BufferOptions, DefaultsOptionsAndErrors) {
    parsed_buffer defaults({"buffer_opt"});
    const buf_options_t& d = defaults.options;
    EXPECT_EQ(defaults.status, 0);
    EXPECT_EQ(d.epsilon, 2e-6);
    EXPECT_EQ(d.fanout_limit, 2);
    // The default is the top of the range 1 to 7 that -f accepts.
    EXPECT_EQ(d.transformations, 7);
    EXPECT_EQ(d.trace + d.one_node + d.decompose + d.debug + d.max_load_only + d.warn_defaults, 0);

    // Four plain flags and two options with values on one line, to show that they do not disturb
    // each other. Zero is a valid limit for -l and is not replaced by the default 2.
    parsed_buffer all({"buffer_opt", "-c", "-d", "-L", "-T", "-f", "3", "-l", "0"});
    EXPECT_EQ(all.status, 0);
    // Each of the four flags adds 1, so the sum is 4.
    EXPECT_EQ(all.options.one_node + all.options.decompose + all.options.max_load_only +
                  all.options.trace,
              4);
    EXPECT_EQ(all.options.transformations, 3);
    EXPECT_EQ(all.options.fanout_limit, 0);
    EXPECT_EQ(parsed_buffer({"buffer_opt", "-D"}).options.debug, 1);
    // Both options write the debug field; -v comes later on the line and its 14 replaces the 1 of
    // -D.
    EXPECT_EQ(parsed_buffer({"buffer_opt", "-D", "-v", "14"}).options.debug, 14);

    struct error_case {
        std::vector<std::string> words;
        std::string errors;
    };
    // The values 8 and 0 lie just outside the two ends of the range 1 to 7, so an error of one in
    // either bound shows up.
    const std::vector<error_case> cases = {
        {{"buffer_opt", "-f", "8"}, "ERROR: Valid range of -f option is 1 to 7\n"},
        {{"buffer_opt", "-f", "0"}, "ERROR: Valid range of -f option is 1 to 7\n"},
        {{"buffer_opt", "-q"}, "buffering: Unknown option\n"},
    };
    for (const error_case& c : cases) {
        parsed_buffer parsed(c.words);
        EXPECT_EQ(parsed.status, 1) << c.words[1];
        EXPECT_EQ(parsed.errors, c.errors) << c.words[1];
    }
}

} // namespace
