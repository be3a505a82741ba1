// The project's pseudo-random numbers: one generator, reproducible after a
// seed on every platform.
#include <random>

#include "util/util.h"

namespace {

std::minstd_rand& generator() {
    static std::minstd_rand engine(1);
    return engine;
}

} // namespace

void util_srandom(unsigned long seed) {
    /* the engine refuses a seed that is 0 modulo its modulus */
    unsigned long folded = seed % 2147483647ul;
    generator().seed(folded ? folded : 1);
}

long util_random() { return (long)(generator()() - 1); }
