// Start-up and shut-down of the whole environment, its streams, its version
// text and library directory, and the (empty) graphics package.
#include "quor.h"

#include <csignal>
#include <cstring>

#include "astg/astg.h"
#include "atpg/atpg.h"
#include "clock/clock.h"
#include "command/command.h"
#include "decomp/decomp.h"
#include "delay/delay.h"
#include "espresso/espresso.h"
#include "extract/extract.h"
#include "factor/factor.h"
#include "gcd/gcd.h"
#include "genlib/genlib.h"
#include "graph/graph.h"
#include "io/io.h"
#include "latch/latch.h"
#include "map/map.h"
#include "maxflow/maxflow.h"
#include "network/network.h"
#include "node/node.h"
#include "ntbdd/ntbdd.h"
#include "phase/phase.h"
#include "pld/pld.h"
#include "resub/resub.h"
#include "retime/retime.h"
#include "seqbdd/seqbdd.h"
#include "sim/sim.h"
#include "simplify/simplify.h"
#include "speed/speed.h"
#include "stg/stg.h"
#include "util/util.h"

FILE* quorout = nullptr;
FILE* quorerr = nullptr;
FILE* quorhist = nullptr;

namespace {
const char library_directory[] = ".";
const char compile_date[] = "<compile date not supplied>";
} // namespace

int init_quor(int graphics) {
    /* a write past the file-size limit fails with EFBIG, which the writers
       report (removing their partial files), instead of ending the process */
    signal(SIGXFSZ, SIG_IGN);

    /* unbuffered standard streams */
    setvbuf(stdout, nullptr, _IONBF, 0);
    setvbuf(stderr, nullptr, _IONBF, 0);

    quorhist = nullptr;
    quorout = stdout;
    quorerr = stderr;

    /* every package, command interpreter first, node package second */
    init_command(graphics);
    init_node();
    init_network();
    init_io();
    init_extract();
    init_factor();
    init_decomp();
    init_resub();
    init_delay();
    init_map();
    init_genlib();
    init_phase();
    init_pld();
    init_sim();
    init_simplify();
    init_gcd();
    init_ntbdd();
    init_maxflow();
    init_speed();
    init_atpg();
    init_graphics();
    init_latch();
    init_retime();
    init_graph();
    init_seqbdd();
    init_stg();
    init_clock();
    init_astg();

    com_graphics_help();
    return 0;
}

int end_quor() {
    /* every package; the command package before the node package */
    end_astg();
    end_clock();
    end_stg();
    end_seqbdd();
    end_graph();
    end_retime();
    end_latch();
    end_graphics();
    end_atpg();
    end_speed();
    end_maxflow();
    end_ntbdd();
    end_gcd();
    end_simplify();
    end_sim();
    end_phase();
    end_pld();
    end_genlib();
    end_map();
    end_delay();
    end_resub();
    end_decomp();
    end_factor();
    end_extract();
    end_io();
    end_network();
    end_command();
    end_node();

    /* close redirected streams and reset them */
    if (quorout && quorout != stdout)
        fclose(quorout);
    if (quorerr && quorerr != stderr)
        fclose(quorerr);
    /* a history written to standard output ("-") leaves it open */
    if (quorhist && quorhist != stdout)
        fclose(quorhist);
    quorhist = nullptr;
    quorout = stdout;
    quorerr = stderr;

    sf_cleanup();
    return 0;
}

char* quor_version() {
    static char version[1024];
    static char date[25];
    const char* shown_date = compile_date;
    char weekday[32], month[32], zone[32];
    int day, hour, minute, second, year;

    if (sscanf(compile_date, "%31s %31s %2d %2d:%2d:%2d %31s %4d", weekday, month, &day, &hour,
               &minute, &second, zone, &year) == 8) {
        int shown_hour = hour % 12 == 0 ? 12 : hour % 12;
        // the date is cut to the buffer's 25 bytes
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
        snprintf(date, sizeof date, "%d-%3s-%02d at %d:%02d %s", day, month, year % 100, shown_hour,
                 minute, hour < 12 ? "AM" : "PM");
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
        shown_date = date;
    }
    snprintf(version, sizeof version, "%s (compiled %s)", "QUOR 1.2", shown_date);
    return version;
}

char* quor_library() { return util_strsav(library_directory); }

void init_graphics() {}

void end_graphics() {}
