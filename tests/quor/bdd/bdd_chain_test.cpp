// Chained randomised runs of the BDD engine: every result joins a pool of
// functions that later operations take as operands, variables are added
// mid-run, and node storage is capped so that garbage collections run inside
// operations. Every result is compared with its truth table. Each case runs
// in a child process under a time limit, so that a hang ends as a failure
// naming the case.
//
// A longer run by hand (any number of cases, from any first seed):
//   BDD_CHAIN_CASES=5000 BDD_CHAIN_SEED=1 build-asan/tests/quor/bdd/bdd_chain_tests
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "bdd/bdd_internal.h"
#include "bdd_test_support.h"

namespace {

const int CASE_SECONDS = 20;
const int STEPS_PER_CASE = 300;
const size_t POOL_SIZE = 12;

struct Member {
    dd_edge_t edge;
    TruthTable table;
};

// One run: a capped manager and the pool of functions it has made.
struct Chain {
    std::mt19937 rng;
    dd_manager_t* m = nullptr;
    int n = 0;
    std::vector<Member> pool;
    int exhausted = 0;

    int below(int bound) { return (int)(rng() % (unsigned)bound); }
    // A pool member, complemented at random (no reference of its own).
    Member pick() {
        Member member = pool[below((int)pool.size())];
        if (rng() & 1)
            return {dd_not(member.edge), tt_not(member.table)};
        return member;
    }
    void drop(size_t i) {
        dd_deref(m, pool[i].edge);
        pool.erase(pool.begin() + (long)i);
    }
    // A result joins the pool, in place of a random member when it is full.
    void keep(dd_edge_t edge, const TruthTable& table) {
        if (pool.size() >= POOL_SIZE)
            drop((size_t)below((int)pool.size()));
        pool.push_back({edge, table});
    }
    std::vector<int> some_vars() {
        std::vector<int> vars;
        for (int i = 0; i < n; i++)
            if (below(3) == 0)
                vars.push_back(i);
        if (!vars.empty() && below(4) == 0)
            vars.push_back(vars[0]);
        return vars;
    }
    dd_edge_t cube(const std::vector<int>& vars) {
        return dd_cube(m, vars.data(), (int)vars.size());
    }
};

std::string bits_of(const TruthTable& t) {
    return t.bits.to_string().substr((1 << TT_MAX_VARS) - t.size());
}

// Checks a result that joins the pool. No edge is allowed when storage is
// exhausted: the manager must then be consistent, and a member goes to make
// room.
std::string settle(Chain& c, dd_edge_t r, const TruthTable& expected) {
    if (r == DD_NO_EDGE) {
        c.exhausted++;
        std::string violation = manager_violation(c.m);
        if (!violation.empty())
            return "after exhaustion: " + violation;
        if (!c.pool.empty())
            c.drop((size_t)c.below((int)c.pool.size()));
        return "";
    }
    TruthTable got = tt_of(c.m, r, c.n);
    if (got != expected) {
        dd_deref(c.m, r);
        return "got " + bits_of(got) + " expected " + bits_of(expected);
    }
    c.keep(r, expected);
    return "";
}

// Quantification with a fresh cube of some variables.
std::string quantify(Chain& c, bool conjoin, bool universal) {
    Member f = c.pick(), g = c.pick();
    std::vector<int> vars = c.some_vars();
    dd_edge_t cube = c.cube(vars);
    if (cube == DD_NO_EDGE)
        return settle(c, DD_NO_EDGE, f.table);
    dd_edge_t r = conjoin     ? dd_and_exist(c.m, f.edge, g.edge, cube)
                  : universal ? dd_forall(c.m, f.edge, cube)
                              : dd_exist(c.m, f.edge, cube);
    dd_deref(c.m, cube);
    TruthTable expected = conjoin     ? tt_exist(tt_and(f.table, g.table), vars)
                          : universal ? tt_forall(f.table, vars)
                                      : tt_exist(f.table, vars);
    return settle(c, r, expected);
}

// A variable added at a random level; the pool's tables gain it as a
// variable they do not depend on, and its projection joins the pool.
std::string add_variable(Chain& c) {
    if (c.n == TT_MAX_VARS)
        return "";
    dd_edge_t x = dd_new_var_at_level(c.m, c.below(c.n + 1));
    if (x == DD_NO_EDGE)
        return settle(c, x, TruthTable());
    int n = c.n + 1;
    for (Member& member : c.pool) {
        TruthTable wider = tt_const(n, false);
        for (int a = 0; a < (1 << n); a++)
            wider.bits[a] = member.table.bits[a & ((1 << c.n) - 1)];
        member.table = wider;
    }
    c.n = n;
    if (dd_index(c.m, x) != n - 1)
        return "new variable with index " + std::to_string(dd_index(c.m, x));
    return settle(c, x, tt_var(n, n - 1));
}

struct ChainedOperation {
    const char* name;
    std::function<std::string(Chain&)> step;
};

const ChainedOperation chained[] = {
    {"and",
     [](Chain& c) {
         Member f = c.pick(), g = c.pick();
         return settle(c, dd_and(c.m, f.edge, g.edge), tt_and(f.table, g.table));
     }},
    {"or",
     [](Chain& c) {
         Member f = c.pick(), g = c.pick();
         return settle(c, dd_or(c.m, f.edge, g.edge), tt_or(f.table, g.table));
     }},
    {"xor",
     [](Chain& c) {
         Member f = c.pick(), g = c.pick();
         return settle(c, dd_xor(c.m, f.edge, g.edge), tt_xor(f.table, g.table));
     }},
    {"xnor",
     [](Chain& c) {
         Member f = c.pick(), g = c.pick();
         return settle(c, dd_xnor(c.m, f.edge, g.edge), tt_not(tt_xor(f.table, g.table)));
     }},
    {"ite",
     [](Chain& c) {
         Member f = c.pick(), g = c.pick(), h = c.pick();
         return settle(c, dd_ite(c.m, f.edge, g.edge, h.edge), tt_ite(f.table, g.table, h.table));
     }},
    {"exist", [](Chain& c) { return quantify(c, false, false); }},
    {"forall", [](Chain& c) { return quantify(c, false, true); }},
    {"and_exist", [](Chain& c) { return quantify(c, true, false); }},
    {"constrain",
     [](Chain& c) {
         Member f = c.pick(), care = c.pick();
         return settle(c, dd_constrain(c.m, f.edge, care.edge),
                       tt_constrain(f.table, care.table, levels_of(c.m)));
     }},
    {"compose",
     [](Chain& c) {
         Member f = c.pick(), g = c.pick();
         int var = c.below(c.n);
         return settle(c, dd_compose(c.m, f.edge, g.edge, var), tt_compose(f.table, var, g.table));
     }},
    {"permute",
     [](Chain& c) {
         Member f = c.pick();
         std::vector<int> permutation(c.n);
         for (int i = 0; i < c.n; i++)
             permutation[i] = i;
         std::shuffle(permutation.begin(), permutation.end(), c.rng);
         if (c.below(3) == 0) // not a bijection: two variables merge
             permutation[c.below(c.n)] = permutation[c.below(c.n)];
         return settle(c, dd_permute(c.m, f.edge, permutation.data()),
                       tt_permute(f.table, permutation));
     }},
    {"leq",
     [](Chain& c) -> std::string {
         Member f = c.pick(), g = c.pick();
         bool expected = (f.table.bits & ~g.table.bits).none();
         if (dd_leq(c.m, f.edge, g.edge) != (int)expected)
             return "wrong implication";
         return "";
     }},
    {"count_minterm",
     [](Chain& c) -> std::string {
         Member f = c.pick();
         double count = dd_count_minterm(c.m, f.edge, c.n);
         if (count != (double)f.table.bits.count())
             return std::to_string(count) + " minterms for " + bits_of(f.table);
         return "";
     }},
    {"support",
     [](Chain& c) -> std::string {
         Member f = c.pick();
         std::vector<char> in_support(c.n);
         int size = dd_support(c.m, f.edge, in_support.data());
         int expected = 0;
         for (int i = 0; i < c.n; i++) {
             expected += tt_depends_on(f.table, i);
             if (in_support[i] != tt_depends_on(f.table, i))
                 return "variable " + std::to_string(i);
         }
         return size == expected ? "" : "support size " + std::to_string(size);
     }},
    {"dag_size",
     [](Chain& c) -> std::string {
         Member f = c.pick();
         int size = dd_dag_size(c.m, f.edge);
         int expected = tt_dag_size(f.table, levels_of(c.m));
         return size == expected
                    ? ""
                    : std::to_string(size) + " nodes, " + std::to_string(expected) + " expected";
     }},
    {"new variable", add_variable},
    {"new function",
     [](Chain& c) {
         TruthTable table = tt_random(c.rng, c.n);
         return settle(c, bdd_of(c.m, table), table);
     }},
};

// One case from its seed; "" when every result was right.
std::string run_case(unsigned seed) {
    Chain c;
    c.rng.seed(seed);
    c.n = 4 + c.below(4);
    c.m = manager_with_order(c.rng, c.n, c.below(2) == 1);
    c.m->node_limit = c.m->node_capacity;
    for (size_t i = 0; i < POOL_SIZE; i++) {
        TruthTable table = tt_random(c.rng, c.n);
        c.keep(bdd_of(c.m, table), table);
    }
    /* ballast of live functions leaves the run a few hundred nodes */
    std::vector<dd_edge_t> ballast;
    long room = 300 + c.below(1200);
    while (dd_live_node_count(c.m) + room < (long)c.m->node_capacity) {
        dd_edge_t f = bdd_of(c.m, tt_random(c.rng, c.n));
        if (f == DD_NO_EDGE)
            break;
        ballast.push_back(f);
    }
    const int operation_count = (int)(sizeof chained / sizeof chained[0]);
    for (int step = 0; step < STEPS_PER_CASE; step++) {
        const ChainedOperation& op = chained[c.below(operation_count)];
        if (c.pool.size() < 2)
            c.keep(bdd_of(c.m, tt_const(c.n, true)), tt_const(c.n, true));
        std::string failure = op.step(c);
        if (failure.empty() && step % 50 == 0)
            failure = manager_violation(c.m);
        if (!failure.empty()) {
            std::ostringstream where;
            where << "seed " << seed << ", step " << step << ", " << op.name << ", " << c.n
                  << " variables: " << failure;
            return where.str();
        }
    }
    for (const Member& member : c.pool)
        dd_deref(c.m, member.edge);
    for (dd_edge_t f : ballast)
        dd_deref(c.m, f);
    std::string leftover = leftover_after_collection(c.m);
    dd_manager_free(c.m);
    return leftover.empty() ? "" : "seed " + std::to_string(seed) + ": " + leftover;
}

// In the child process: the case, or a message when it outlives its time.
[[noreturn]] void run_case_in_time(unsigned seed) {
    static char late[96];
    snprintf(late, sizeof late, "seed %u: no result within %d s\n", seed, CASE_SECONDS);
    signal(SIGALRM, [](int) {
        ssize_t written = write(2, late, strlen(late));
        (void)written;
        _exit(2);
    });
    alarm(CASE_SECONDS);
    std::string failure = run_case(seed);
    if (!failure.empty())
        fprintf(stderr, "%s\n", failure.c_str());
    fflush(stderr);
    /* _exit: a leak check at exit would cost more than the case */
    _exit(failure.empty() ? 0 : 1);
}

unsigned setting(const char* name, unsigned fallback) {
    const char* text = getenv(name);
    return text ? (unsigned)strtoul(text, nullptr, 10) : fallback;
}

TEST(BddChain, ChainedResultsAgreeWithTruthTables) {
    unsigned first = setting("BDD_CHAIN_SEED", 1);
    unsigned cases = setting("BDD_CHAIN_CASES", 8);
    for (unsigned seed = first; seed < first + cases; seed++)
        EXPECT_EXIT(run_case_in_time(seed), ::testing::ExitedWithCode(0), "")
            << "chained case with seed " << seed;
}

} // namespace
