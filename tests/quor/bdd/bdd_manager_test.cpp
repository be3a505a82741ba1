// Managers of the BDD engine: independence, client hooks, variables and
// levels, reference counting with garbage collection, exhaustion.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "bdd/bdd_internal.h"
#include "bdd_oracles.h"
#include "bdd_test_support.h"

namespace {

// Three managers of 4, 5 and 6 variables take turns, 20 conjunctions each. Each manager is checked
// against truth tables computed outside the engine, so state leaking between managers would show
// as a wrong table or a leftover reference.
TEST(BddManager, ManagersLiveSideBySide) {
    std::mt19937 rng(5);
    const int count = 3;
    dd_manager_t* managers[count];
    int hooks[count];
    for (int i = 0; i < count; i++) {
        managers[i] = dd_manager_new(4 + i);
        EXPECT_EQ(dd_client_hook(managers[i]), nullptr);
        // Only the address of hooks[i] matters: it gives each manager a distinct pointer to hand
        // back, and the integers are never read.
        dd_set_client_hook(managers[i], &hooks[i]);
    }
    // interleaved work: each manager keeps its own functions and results
    std::vector<TruthTable> tables[count];
    std::vector<dd_edge_t> edges[count];
    for (int step = 0; step < 60; step++) {
        int i = step % count;
        dd_manager_t* m = managers[i];
        int n = dd_var_count(m);
        TruthTable a = tt_random(rng, n), b = tt_random(rng, n);
        dd_edge_t fa = bdd_of(m, a), fb = bdd_of(m, b);
        edges[i].push_back(dd_and(m, fa, fb));
        tables[i].push_back(tt_and(a, b));
        dd_deref(m, fa);
        dd_deref(m, fb);
    }
    // end the middle manager first; the others are untouched
    dd_manager_free(managers[1]);
    // Manager 1 was freed with its results still referenced, so its edges are skipped from here
    // on: an edge means something only together with its own manager.
    for (int i : {0, 2}) {
        EXPECT_EQ(dd_client_hook(managers[i]), &hooks[i]);
        for (size_t k = 0; k < edges[i].size(); k++) {
            EXPECT_EQ(tt_of(managers[i], edges[i][k], dd_var_count(managers[i])), tables[i][k]);
            dd_deref(managers[i], edges[i][k]);
        }
        EXPECT_EQ(leftover_after_collection(managers[i]), "");
        dd_manager_free(managers[i]);
    }
}

// Index and level are separate here: an index is given in order of creation and stays, while
// inserting a variable at a level moves those from that level down by one.
TEST(BddManager, VariablesByIndexWithALevelOrder) {
    dd_manager_t* m = dd_manager_new(0);
    EXPECT_EQ(dd_var_count(m), 0);
    EXPECT_EQ(dd_var(m, 0), DD_NO_EDGE);
    dd_edge_t x0 = dd_new_var(m);
    dd_edge_t x1 = dd_new_var(m);
    // dd_not adds no reference of its own: its result goes straight into dd_and without a
    // dd_deref, and the check at the end still expects nothing left over.
    dd_edge_t f = dd_and(m, x0, dd_not(x1));
    // x2 goes between x0 and x1, x3 on top
    dd_edge_t x2 = dd_new_var_at_level(m, 1);
    // The order from the top goes x0 x1, then x0 x2 x1, then x3 x0 x2 x1, which is what the table
    // below spells out as index and level pairs.
    dd_edge_t x3 = dd_new_var_at_level(m, 0);
    EXPECT_EQ(dd_var_count(m), 4);
    struct {
        int index, level;
    } order[] = {{3, 0}, {0, 1}, {2, 2}, {1, 3}};
    for (const auto& o : order) {
        EXPECT_EQ(dd_level_of_index(m, o.index), o.level);
        EXPECT_EQ(dd_index_at_level(m, o.level), o.index);
    }
    EXPECT_EQ(dd_index(m, x2), 2);
    EXPECT_EQ(dd_level(m, x2), 2);
    EXPECT_EQ(dd_level(m, x1), 3);
    // the older function is intact, found again when rebuilt, and works
    // with the new variables
    EXPECT_EQ(tt_of(m, f, 4), tt_and(tt_var(4, 0), tt_not(tt_var(4, 1))));
    dd_edge_t again = dd_and(m, x0, dd_not(x1));
    // Diagrams are canonical within a manager, so comparing edges compares functions. The rebuilt
    // edge carries a reference of its own and is released separately from f.
    EXPECT_EQ(again, f);
    dd_deref(m, again);
    dd_edge_t x3_and_x2 = dd_and(m, x3, x2);
    dd_edge_t g = dd_or(m, f, x3_and_x2);
    EXPECT_EQ(tt_of(m, g, 4), tt_or(tt_and(tt_var(4, 0), tt_not(tt_var(4, 1))),
                                    tt_and(tt_var(4, 3), tt_var(4, 2))));
    dd_deref(m, g);
    dd_deref(m, x3_and_x2);
    EXPECT_EQ(manager_violation(m), "");
    // out of range
    EXPECT_EQ(dd_new_var_at_level(m, 5), DD_NO_EDGE);
    EXPECT_EQ(dd_new_var_at_level(m, -1), DD_NO_EDGE);
    // Four variables have the indices 0 to 3, so 4 is the first one out of range. The call gives
    // no edge instead of creating the variable.
    EXPECT_EQ(dd_var(m, 4), DD_NO_EDGE);
    EXPECT_EQ(dd_compose(m, f, x0, 4), DD_NO_EDGE);
    int bad_index = 9;
    EXPECT_EQ(dd_cube(m, &bad_index, 1), DD_NO_EDGE);
    for (dd_edge_t e : {x0, x1, x2, x3, f})
        dd_deref(m, e);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

TEST(BddManager, HoldsAtMost65534Variables) {
    EXPECT_EQ(dd_manager_new(DD_MAX_VARS + 1), nullptr);
    EXPECT_EQ(dd_manager_new(-1), nullptr);
    // One short of the limit, so the next variable takes the last free index: 65533 variables use
    // 0 to 65532, and the new one gets 65533. After that both ways of adding a variable must
    // refuse.
    dd_manager_t* m = dd_manager_new(DD_MAX_VARS - 1);
    dd_edge_t last = dd_new_var(m);
    EXPECT_EQ(dd_index(m, last), 65533);
    EXPECT_EQ(dd_new_var(m), DD_NO_EDGE);
    EXPECT_EQ(dd_new_var_at_level(m, 0), DD_NO_EDGE);
    dd_edge_t first = dd_var(m, 0);
    dd_edge_t both = dd_and(m, first, last);
    // One node for each of the two variables plus the constant. The 65532 variables between them
    // are not tested by the function and take no nodes.
    EXPECT_EQ(dd_dag_size(m, both), 3);
    // Counted over two variables, one assignment of four satisfies the conjunction. Over all 65534
    // variables the count would be 2^65532, far more than a double can hold.
    EXPECT_EQ(dd_count_minterm(m, both, 2), 1.0);
    for (dd_edge_t e : {first, last, both})
        dd_deref(m, e);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// The count covers nodes that clients need, directly or through a parent. A fresh manager reports
// 0 although it already has its three variables, and releasing the last edge brings the count back
// to 0.
TEST(BddManager, LiveNodesCountWhatFunctionsNeed) {
    dd_manager_t* m = dd_manager_new(3);
    EXPECT_EQ(dd_live_node_count(m), 0);
    dd_edge_t a = dd_var(m, 0), b = dd_var(m, 1);
    EXPECT_EQ(dd_live_node_count(m), 2); // projections now held by a client
    dd_deref(m, a);
    dd_deref(m, b);
    EXPECT_EQ(dd_live_node_count(m), 0);
    a = dd_var(m, 0);
    b = dd_var(m, 1);
    dd_edge_t f = dd_and(m, a, b);
    dd_deref(m, a);
    dd_deref(m, b);
    EXPECT_EQ(dd_live_node_count(m), 2); // f's top node and the projection of b below it
    dd_deref(m, f);
    EXPECT_EQ(dd_live_node_count(m), 0);
    // Clients held at most three nodes at once here: a, b and the top node of f. A peak above 3
    // therefore expects this figure to include nodes that the live count leaves out.
    EXPECT_GT(dd_peak_live_node_count(m), 3);
    EXPECT_GT(dd_memory_in_use(m), 0);
    EXPECT_GE(dd_peak_memory(m), dd_memory_in_use(m));
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// A released function's nodes stay findable until a collection: building
// it again revives them, and the counts stay right.
TEST(BddManager, DeadNodesAreRevivedOrCollected) {
    // The fixed seed makes each run build the same 50 pairs of functions.
    std::mt19937 rng(9);
    dd_manager_t* m = dd_manager_new(8);
    for (int trial = 0; trial < 50; trial++) {
        TruthTable table = tt_random(rng, 8);
        dd_edge_t f = bdd_of(m, table);
        dd_edge_t g = bdd_of(m, tt_random(rng, 8));
        dd_edge_t h = dd_xor(m, f, g);
        // h keeps what is needed to get f back without its table, since (f xor g) xor g is f. That
        // gives a second, independent route to the same edge after f is released.
        dd_deref(m, f);
        EXPECT_EQ(manager_violation(m), "");
        // One trial in three collects first, so f is rebuilt after its unshared nodes are gone. In
        // the other two the dead nodes may still be present and have to be brought back to life.
        if (trial % 3 == 0) dd_collect_garbage(m);
        dd_edge_t again = bdd_of(m, table);
        EXPECT_EQ(tt_of(m, again, 8), table);
        dd_edge_t f_back = dd_xor(m, h, g);
        // again and f_back are the same edge reached by two calls, each with its own reference, so
        // both are released at the end of the trial.
        EXPECT_EQ(f_back, again);
        EXPECT_EQ(manager_violation(m), "");
        for (dd_edge_t e : {g, h, again, f_back})
            dd_deref(m, e);
    }
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// With storage capped, collections run inside operations; results stay
// right and storage never exceeds the cap.
TEST(BddManager, CollectsGarbageInsideOperations) {
    std::mt19937 rng(13);
    dd_manager_t* m = dd_manager_new(9);
    // With the limit equal to the present capacity, storage cannot grow. Operations that run out
    // of free nodes have to collect dead ones and go on with their partial results intact.
    m->node_limit = m->node_capacity;
    for (int trial = 0; trial < 400; trial++) {
        TruthTable a = tt_random(rng, 9), b = tt_random(rng, 9), c = tt_random(rng, 9);
        dd_edge_t fa = bdd_of(m, a), fb = bdd_of(m, b), fc = bdd_of(m, c);
        // The assertions end the test at once on a missing edge, so DD_NO_EDGE is never passed on
        // as an operand.
        ASSERT_NE(fa, DD_NO_EDGE);
        ASSERT_NE(fb, DD_NO_EDGE);
        ASSERT_NE(fc, DD_NO_EDGE);
        dd_edge_t r = dd_ite(m, fa, fb, fc);
        ASSERT_NE(r, DD_NO_EDGE);
        EXPECT_EQ(tt_of(m, r, 9), tt_ite(a, b, c));
        int vars[] = {1, 4, 6};
        dd_edge_t cube = dd_cube(m, vars, 3);
        // Conjunction and quantification run as one operation, while the oracle does them one
        // after the other. Both must arrive at the same function of the six variables that remain.
        dd_edge_t image = dd_and_exist(m, fa, fb, cube);
        EXPECT_EQ(tt_of(m, image, 9), tt_exist(tt_and(a, b), {1, 4, 6}));
        for (dd_edge_t e : {fa, fb, fc, r, cube, image})
            dd_deref(m, e);
    }
    // The test body has asked for no collection up to here, so a count above 10 shows that the
    // capped storage really forced them during the work.
    EXPECT_GT(m->collections, 10);
    EXPECT_EQ(m->node_capacity, m->node_limit);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// Fills storage with live random functions of n variables until one more
// does not fit; their edges and tables in kept and tables.
void fill_storage(dd_manager_t* m, std::mt19937& rng, int n, std::vector<dd_edge_t>* kept,
                  std::vector<TruthTable>* tables) {
    // Ends only when bdd_of returns no edge, so the caller must set a node_limit that can be
    // reached. The table that did not fit is dropped, which keeps kept[k] and tables[k] describing
    // the same function; the caller owns a reference on each kept edge.
    while (true) {
        TruthTable t = tt_random(rng, n);
        dd_edge_t f = bdd_of(m, t);
        if (f == DD_NO_EDGE) break;
        kept->push_back(f);
        tables->push_back(t);
    }
}

// Storage grows to a limit between two powers of two, short of doubling at
// the last step: the unique table still finds every node.
TEST(BddManager, StorageGrowsToALimitBetweenPowersOfTwo) {
    std::mt19937 rng(21);
    const int n = 10;
    dd_manager_t* m = dd_manager_new(n);
    uint32_t start = m->node_capacity;
    // Doubling goes from start to 2 * start, and the next doubling to 4 * start would pass the
    // limit. The last step has to stop at 3 * start + 5, which is no power of two.
    m->node_limit = 3 * start + 5;
    std::vector<dd_edge_t> kept;
    std::vector<TruthTable> tables;
    fill_storage(m, rng, n, &kept, &tables);
    EXPECT_EQ(m->node_capacity, 3 * start + 5);
    EXPECT_EQ(manager_violation(m), "");
    for (size_t k = 0; k < kept.size(); k++) {
        EXPECT_EQ(tt_of(m, kept[k], n), tables[k]);
        // Storage is full of live nodes at first, so the rebuild depends on the unique table
        // finding the existing ones. A node missed by the lookup would give a different edge or
        // none.
        dd_edge_t again = bdd_of(m, tables[k]);
        EXPECT_EQ(again, kept[k]);
        dd_deref(m, again);
        dd_deref(m, kept[k]);
    }
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// The computed cache keeps the sixteen operation codes apart, whatever the
// operands, up to the largest edge: an entry of one operation placed where
// another looks does not answer it.
TEST(BddManager, CacheEntriesAnswerOnlyTheirOwnOperation) {
    // Sixteen variables, because projections[stored] below supplies a distinct result for each of
    // the operation codes 0 to 15.
    dd_manager_t* m = dd_manager_new(16);
    const uint32_t largest = 2 * DD_MAX_NODES - 1;
    struct {
        uint32_t f, g, h;
    } operands[] = {{4, 6, 0}, {largest, largest, largest}, {largest - 1, 2, 3}, {5, largest, 0}};
    for (const auto& o : operands) {
        // The slot is the hash of the key shifted right by cache_shift. This has to be the same
        // computation as in the cache's insert and lookup, or the entries would be planted where
        // nobody looks.
        auto entry_of = [&](uint32_t op) {
            return &m->cache[dd_cache_hash(dd_cache_key(op, o.f, o.g, o.h)) >> m->cache_shift];
        };
        for (uint32_t stored = 0; stored < 16; stored++) {
            for (uint32_t asked = 0; asked < 16; asked++) {
                // Clearing before each pair leaves the planted entry as the only possible answer,
                // so a hit cannot come from an earlier round.
                memset(m->cache, 0, m->cache_entries * sizeof(dd_cache_entry_t));
                dd_edge_t result = m->projections[stored];
                dd_cache_insert(m, stored, o.f, o.g, o.h, result);
                *entry_of(asked) = *entry_of(stored);
                // The entry now sits exactly where the asked operation looks, even if the two
                // codes hash to different slots. Only the comparison of the key can reject it, so
                // all 16 * 16 pairs test the key and not the luck of the hash.
                EXPECT_EQ(dd_cache_lookup(m, asked, o.f, o.g, o.h),
                          asked == stored ? result : DD_NO_EDGE)
                    << "stored " << stored << ", asked " << asked << ", operands " << o.f << " "
                    << o.g << " " << o.h;
            }
        }
    }
    /* the operands name no nodes: no collection may see them */
    memset(m->cache, 0, m->cache_entries * sizeof(dd_cache_entry_t));
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

// Arithmetic on interleaved operands a_i = x_2i, b_i = x_2i+1 (i < bits),
// output bits least significant first.
struct Arithmetic {
    // Created by the constructor and freed by the destructor, so every edge made through this
    // object ends with it.
    dd_manager_t* m;
    // a[i] and b[i] are bit i of the operands, least significant first. Each holds one reference
    // until the destructor.
    std::vector<dd_edge_t> a, b;

    // For two bits the order is a0, b0, a1, b1. Keeping bits of equal weight next to each other
    // lets the diagrams of a sum grow linearly with the width instead of exponentially.
    explicit Arithmetic(int bits) : m(dd_manager_new(2 * bits)) {
        for (int i = 0; i < bits; i++) {
            a.push_back(dd_var(m, 2 * i));
            b.push_back(dd_var(m, 2 * i + 1));
        }
    }
    // Results must be released before the object goes out of scope, since the check here reports
    // any reference beyond those of a and b.
    ~Arithmetic() {
        for (size_t i = 0; i < a.size(); i++) {
            dd_deref(m, a[i]);
            dd_deref(m, b[i]);
        }
        EXPECT_EQ(leftover_after_collection(m), "");
        dd_manager_free(m);
    }
    // x + y, both of the result's width, ripple carry; releases x and y.
    std::vector<dd_edge_t> add(std::vector<dd_edge_t> x, std::vector<dd_edge_t> y) {
        std::vector<dd_edge_t> sum;
        dd_edge_t carry = DD_ZERO;
        for (size_t i = 0; i < x.size(); i++) {
            // A full adder: the sum bit is x xor y xor carry. For x = 1, y = 0 and carry = 1, half
            // is 1, the sum bit 0 and the next carry 1.
            dd_edge_t half = dd_xor(m, x[i], y[i]);
            sum.push_back(dd_xor(m, half, carry));
            // If half is 0 the two bits are equal and either one is the carry out; if half is 1
            // exactly one is set and the incoming carry passes through. One ite thus gives the
            // majority of three.
            dd_edge_t majority = dd_ite(m, half, carry, x[i]);
            // The old carry goes only after both its uses. In the first round it is the constant
            // DD_ZERO, and product passes constant rows too, so this relies on dd_deref accepting
            // constants.
            for (dd_edge_t e : {half, carry, x[i], y[i]})
                dd_deref(m, e);
            carry = majority;
        }
        // The carry out of the top bit is dropped, so the result is the sum modulo 2^width.
        dd_deref(m, carry);
        return sum;
    }
    // add consumes a reference on each operand bit, so one more is taken first; otherwise a and b
    // would lose the references the destructor gives back. The result is modulo 2^bits.
    std::vector<dd_edge_t> sum() {
        std::vector<dd_edge_t> x(a), y(b);
        for (size_t i = 0; i < a.size(); i++) {
            dd_ref(m, a[i]);
            dd_ref(m, b[i]);
        }
        return add(x, y);
    }
    // Schoolbook multiplication: row i is a shifted up by i places and masked with bit b[i], and
    // add consumes both the running total and the row. Twice the operand width suffices: for 8
    // bits, 255 * 255 = 65025 is below 65536, so no carry is lost.
    std::vector<dd_edge_t> product() {
        size_t width = 2 * a.size();
        std::vector<dd_edge_t> total(width, DD_ZERO);
        for (size_t i = 0; i < a.size(); i++) {
            std::vector<dd_edge_t> row(width, DD_ZERO);
            for (size_t j = 0; j < a.size(); j++)
                row[i + j] = dd_and(m, a[j], b[i]);
            total = add(total, row);
        }
        return total;
    }
    // The low 64 output bits at operand values x and y (higher operand bits
    // 0), as a number.
    uint64_t value(const std::vector<dd_edge_t>& bits, uint64_t x, uint64_t y) {
        // Each output bit is evaluated by walking its diagram from the top to a constant. The
        // edges met on the way are borrowed and need no release.
        uint64_t result = 0;
        for (size_t k = 0; k < bits.size() && k < 64; k++) {
            dd_edge_t e = bits[k];
            while (!dd_is_constant(e)) {
                int index = dd_index(m, e);
                // Even indices belong to x and odd ones to y, with index / 2 as the bit: index 5
                // reads bit 2 of y. The test against 64 is needed because shifting a 64-bit value
                // by 64 or more is undefined.
                uint64_t operand = index / 2 < 64 ? (index % 2 ? y : x) >> (index / 2) : 0;
                e = operand & 1 ? dd_then(m, e) : dd_else(m, e);
            }
            result |= (uint64_t)(e == DD_ONE) << k;
        }
        return result;
    }
    void release(const std::vector<dd_edge_t>& bits) {
        for (dd_edge_t e : bits)
            dd_deref(m, e);
    }
};

// The computed cache grows inside operations while its sampled hits say
// that more entries pay, and only then: a multiplier, whose partial results
// recur, grows it and comes out right; an adder, whose results are never
// asked for twice, leaves it at its smallest.
TEST(BddManager, CacheGrowsOnlyWhenItsHitsPay) {
    std::mt19937 rng(31);
    {
        Arithmetic multiplier(8);
        uint32_t start = multiplier.m->cache_entries;
        std::vector<dd_edge_t> product = multiplier.product();
        // The growth must have happened inside dd_and, dd_xor and dd_ite while building the
        // product, as nothing here calls for a review.
        EXPECT_GT(multiplier.m->cache_entries, start);
        for (int trial = 0; trial < 64; trial++) {
            uint64_t x = rng() % 256, y = rng() % 256;
            EXPECT_EQ(multiplier.value(product, x, y), x * y) << x << " * " << y;
        }
        EXPECT_EQ(manager_violation(multiplier.m), "");
        multiplier.release(product);
    }
    {
        Arithmetic adder(512);
        uint32_t start = adder.m->cache_entries;
        std::vector<dd_edge_t> sum = adder.sum();
        // Without enough lookups an unchanged size would prove nothing, since the cache might
        // simply never have been reviewed.
        EXPECT_GT(adder.m->cache_lookups, 4 * 16 * (uint64_t)start); // several reviews
        EXPECT_EQ(adder.m->cache_entries, start);
        // Each pair of hexadecimal digits adds up to f, so the sum is 64 one bits and fits the
        // uint64_t it is compared in.
        uint64_t x = 0x0123456789abcdefull, y = 0xfedcba9876543210ull;
        EXPECT_EQ(adder.value(sum, x, y), x + y);
        adder.release(sum);
    }
}

// A review that finds a doubling paying grows the cache only up to the live
// nodes, or up to the entries per live node the manager allows; the
// functions built stay the same.
TEST(BddManager, CacheGrowsPastTheLiveNodesOnlyWhereAllowed) {
    Arithmetic plain(5), roomy(5);
    dd_set_cache_entries_per_node(roomy.m, 16);
    std::vector<dd_edge_t> expected = plain.product(), product = roomy.product();
    // Edges of different managers cannot be compared, but both use the same variable order, so
    // equal functions must have diagrams of equal size.
    for (size_t k = 0; k < product.size(); k++)
        EXPECT_EQ(dd_dag_size(roomy.m, product[k]), dd_dag_size(plain.m, expected[k])) << k;
    // Pointers, because each object owns its manager and a copy would free it a second time.
    for (Arithmetic* a : {&plain, &roomy}) {
        dd_manager_t* m = a->m;
        long live = (long)m->keys - (long)m->dead;
        uint32_t entries = m->cache_entries;
        // These two bounds set the stage: the cache already covers the live nodes, so the plain
        // manager has no room left to grow, while 16 entries per node still leave room for the
        // other.
        EXPECT_GE((long)entries, live);
        EXPECT_LT((long)entries, 16 * live);
        /* sampled hits: twice the entries would have hit every miss */
        m->shadow_samples = 1000;
        m->shadow_hits[0] = m->shadow_hits[1] = 0;
        m->shadow_hits[2] = 1000;
        dd_cache_review(m);
        // With 50 live nodes and 64 entries, say, the plain manager stays at 64 because that is
        // already above 50, while the roomy one may go to 128, as 64 is still below 16 * 50 = 800.
        EXPECT_EQ(m->cache_entries, a == &roomy ? 2 * entries : entries);
        EXPECT_EQ(manager_violation(m), "");
    }
    plain.release(expected);
    roomy.release(product);
}

// A manager allowing several cache entries per live node keeps at least half
// that many, the cache growing with storage in the middle of operations:
// every result is still its function, with the diagram a plain manager
// builds.
TEST(BddManager, CacheFloorFollowsTheLiveNodes) {
    std::mt19937 rng(47);
    const int n = 10;
    dd_manager_t* managers[2] = {dd_manager_new(n), dd_manager_new(n)};
    dd_manager_t *plain = managers[0], *roomy = managers[1];
    dd_set_cache_entries_per_node(roomy, 4);
    uint32_t start_capacity = roomy->node_capacity;
    // All 600 results stay referenced until the end, so the live nodes keep increasing and force
    // storage to grow during the run.
    std::vector<dd_edge_t> kept[2];
    for (int step = 0; step < 600; step++) {
        TruthTable a = tt_random(rng, n), b = tt_random(rng, n), c = tt_random(rng, n);
        int op = step % 3;
        TruthTable expected = op == 0 ? tt_and(a, b) : op == 1 ? tt_xor(a, b) : tt_ite(a, b, c);
        // Both managers get the same calls in the same order, including fc where the operation
        // does not use it, so only the cache setting differs between them.
        for (int k = 0; k < 2; k++) {
            dd_manager_t* m = managers[k];
            dd_edge_t fa = bdd_of(m, a), fb = bdd_of(m, b), fc = bdd_of(m, c);
            kept[k].push_back(op == 0   ? dd_and(m, fa, fb)
                              : op == 1 ? dd_xor(m, fa, fb)
                                        : dd_ite(m, fa, fb, fc));
            for (dd_edge_t f : {fa, fb, fc})
                dd_deref(m, f);
        }
        ASSERT_EQ(tt_of(roomy, kept[1].back(), n), expected) << step;
        // Checking the plain manager by size alone is enough for the comparison; the roomy one has
        // just been checked against the oracle.
        ASSERT_EQ(dd_dag_size(roomy, kept[1].back()), dd_dag_size(plain, kept[0].back())) << step;
    }
    /* at the last growth of storage and at every review since */
    EXPECT_GE(roomy->node_capacity, 4 * start_capacity);
    dd_cache_review(roomy);
    EXPECT_GT((long)roomy->cache_entries, (long)roomy->keys - (long)roomy->dead);
    for (int k = 0; k < 2; k++) {
        EXPECT_EQ(manager_violation(managers[k]), "");
        for (dd_edge_t f : kept[k])
            dd_deref(managers[k], f);
        EXPECT_EQ(leftover_after_collection(managers[k]), "");
        dd_manager_free(managers[k]);
    }
}

// Exhausted storage: every operation either gives the right result or no
// edge, leaves the manager consistent, and works again once there is room.
struct ExhaustibleOperation {
    const char* name;
    // Borrows its three operands and returns an edge with a reference for the caller, or
    // DD_NO_EDGE. An operation ignores the operands it has no use for.
    std::function<dd_edge_t(dd_manager_t*, dd_edge_t, dd_edge_t, dd_edge_t)> run;
    // Computes the same function on truth tables, so it must treat the operands exactly as run
    // does, including which ones it ignores.
    std::function<TruthTable(const TruthTable&, const TruthTable&, const TruthTable&)> oracle;
};

const int quantified[] = {1, 2, 5, 7};
// The same indices in the form the oracles take. It is built from the array, so cube and oracle
// cannot drift apart.
const std::vector<int> quantified_vars(std::begin(quantified), std::end(quantified));

// conjoin takes precedence over universal, and g matters only with conjoin.
dd_edge_t with_cube(dd_manager_t* m, dd_edge_t f, dd_edge_t g, bool conjoin, bool universal) {
    dd_edge_t cube = dd_cube(m, quantified, 4);
    // Building the cube needs nodes too, so with full storage the failure may come here, before
    // the operation starts.
    if (cube == DD_NO_EDGE) return DD_NO_EDGE;
    dd_edge_t r = conjoin     ? dd_and_exist(m, f, g, cube)
                  : universal ? dd_forall(m, f, cube)
                              : dd_exist(m, f, cube);
    // The cube is released even when r is no edge; a failed attempt would otherwise leave a
    // reference behind.
    dd_deref(m, cube);
    return r;
}

const ExhaustibleOperation exhaustible[] = {
    {"and", [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) { return dd_and(m, f, g); },
     [](const TruthTable& f, const TruthTable& g, const TruthTable&) { return tt_and(f, g); }},
    {"xor", [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) { return dd_xor(m, f, g); },
     [](const TruthTable& f, const TruthTable& g, const TruthTable&) { return tt_xor(f, g); }},
    {"ite",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t h) { return dd_ite(m, f, g, h); },
     [](const TruthTable& f, const TruthTable& g, const TruthTable& h) { return tt_ite(f, g, h); }},
    {"exist",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) {
         return with_cube(m, f, g, false, false);
     },
     [](const TruthTable& f, const TruthTable&, const TruthTable&) {
         return tt_exist(f, quantified_vars);
     }},
    {"forall",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) {
         return with_cube(m, f, g, false, true);
     },
     [](const TruthTable& f, const TruthTable&, const TruthTable&) {
         return tt_forall(f, quantified_vars);
     }},
    {"and_exist",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) {
         return with_cube(m, f, g, true, false);
     },
     [](const TruthTable& f, const TruthTable& g, const TruthTable&) {
         return tt_exist(tt_and(f, g), quantified_vars);
     }},
    {"constrain",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) { return dd_constrain(m, f, g); },
     [](const TruthTable& f, const TruthTable& g, const TruthTable&) {
         // The result of constrain depends on the variable order, so the oracle needs it. No
         // variable was inserted at a level here, hence level i holds index i.
         std::vector<int> identity{0, 1, 2, 3, 4, 5, 6, 7};
         return tt_constrain(f, g, identity);
     }},
    {"compose",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) { return dd_compose(m, f, g, 3); },
     [](const TruthTable& f, const TruthTable& g, const TruthTable&) {
         return tt_compose(f, 3, g);
     }},
    {"permute",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t, dd_edge_t) {
         // Reversal maps i to 7 - i and is its own inverse, so the result is the same whichever
         // way the map is read.
         int reversed[] = {7, 6, 5, 4, 3, 2, 1, 0};
         return dd_permute(m, f, reversed);
     },
     [](const TruthTable& f, const TruthTable&, const TruthTable&) {
         return tt_permute(f, {7, 6, 5, 4, 3, 2, 1, 0});
     }},
    {"xor_exist",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) {
         dd_edge_t cube = dd_cube(m, quantified, 4);
         // Testing the edge as a condition relies on DD_NO_EDGE being zero.
         dd_edge_t r = cube ? dd_xor_exist(m, f, g, cube) : DD_NO_EDGE;
         if (cube) dd_deref(m, cube);
         return r;
     },
     [](const TruthTable& f, const TruthTable& g, const TruthTable&) {
         return tt_exist(tt_xor(f, g), quantified_vars);
     }},
    {"clipping_and_exist deep enough to be exact",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t) {
         dd_edge_t cube = dd_cube(m, quantified, 4);
         // A recursion over eight variables descends at most eight levels, so a depth of 9 never
         // cuts it short and the result can be compared with the exact oracle.
         dd_edge_t r = cube ? dd_clipping_and_exist(m, f, g, cube, 9, 0) : DD_NO_EDGE;
         if (cube) dd_deref(m, cube);
         return r;
     },
     [](const TruthTable& f, const TruthTable& g, const TruthTable&) {
         return tt_exist(tt_and(f, g), quantified_vars);
     }},
    {"cprojection",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t, dd_edge_t) {
         dd_edge_t cube = dd_cube(m, quantified, 4);
         dd_edge_t r = cube ? dd_cprojection(m, f, cube) : DD_NO_EDGE;
         if (cube) dd_deref(m, cube);
         return r;
     },
     [](const TruthTable& f, const TruthTable&, const TruthTable&) {
         return tt_cprojection(f, quantified_vars, {1, 1, 1, 1}, {0, 1, 2, 3, 4, 5, 6, 7});
     }},
    {"boolean_diff",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t, dd_edge_t) { return dd_boolean_diff(m, f, 3); },
     [](const TruthTable& f, const TruthTable&, const TruthTable&) {
         // The Boolean difference is true where flipping x3 changes f, which is the xor of the two
         // cofactors.
         return tt_xor(tt_cofactor(f, 3, true), tt_cofactor(f, 3, false));
     }},
    {"vector_compose",
     [](dd_manager_t* m, dd_edge_t f, dd_edge_t g, dd_edge_t h) {
         std::vector<dd_edge_t> functions;
         for (int i = 0; i < 8; i++)
             functions.push_back(m->projections[i]);
         // Only x1 and x4 are replaced; the other positions keep their own projection, which
         // leaves those variables as they are. The list borrows its edges, so nothing is released
         // afterwards.
         functions[1] = g;
         functions[4] = h;
         return dd_vector_compose(m, f, functions.data());
     },
     [](const TruthTable& f, const TruthTable& g, const TruthTable& h) {
         std::vector<TruthTable> functions;
         for (int i = 0; i < 8; i++)
             functions.push_back(i == 1 ? g : i == 4 ? h : tt_var(8, i));
         return tt_vector_compose(f, functions);
     }},
};

TEST(BddManager, ExhaustionGivesNoEdgeAndRecovers) {
    const int n = 8;
    for (const ExhaustibleOperation& op : exhaustible) {
        // Seeding anew for each operation gives them all the same sequence of functions to fill
        // storage with.
        std::mt19937 rng(17);
        dd_manager_t* m = dd_manager_new(n);
        m->node_limit = m->node_capacity;
        std::vector<dd_edge_t> kept;
        std::vector<TruthTable> tables;
        /* fill storage with live functions until one more does not fit */
        fill_storage(m, rng, n, &kept, &tables);
        /* then keep the operation's results until it runs out of room */
        int failures = 0, successes = 0;
        // Each success stays referenced and takes up room, so failures become more likely as the
        // loop goes on. It stops after ten of them, or after 300 attempts if the results mostly
        // share existing nodes.
        for (int attempt = 0; attempt < 300 && failures < 10; attempt++) {
            size_t i = rng() % kept.size(), j = rng() % kept.size(), k = rng() % kept.size();
            TruthTable expected = op.oracle(tables[i], tables[j], tables[k]);
            dd_edge_t r = op.run(m, kept[i], kept[j], kept[k]);
            if (r == DD_NO_EDGE) {
                failures++;
                // Checked right after the failure, when partial results of the abandoned operation
                // would still show up as wrong counts.
                ASSERT_EQ(manager_violation(m), "") << op.name;
                continue;
            }
            successes++;
            ASSERT_EQ(tt_of(m, r, n), expected) << op.name;
            kept.push_back(r);
            tables.push_back(expected);
        }
        // Both outcomes must have occurred, or the loop would have tested only one side of the
        // promise.
        EXPECT_GT(failures, 0) << op.name;
        EXPECT_GT(successes, 0) << op.name;
        /* with room again the operation succeeds */
        m->node_limit = DD_MAX_NODES;
        dd_edge_t r = op.run(m, kept[0], kept[1], kept[2]);
        ASSERT_NE(r, DD_NO_EDGE) << op.name;
        EXPECT_EQ(tt_of(m, r, n), op.oracle(tables[0], tables[1], tables[2])) << op.name;
        dd_deref(m, r);
        // Covers the functions from the filling as well as the results added later, so neither the
        // failures nor the growth may have disturbed a held function.
        for (size_t k = 0; k < kept.size(); k++) {
            EXPECT_EQ(tt_of(m, kept[k], n), tables[k]) << op.name;
            dd_deref(m, kept[k]);
        }
        EXPECT_EQ(leftover_after_collection(m), "") << op.name;
        dd_manager_free(m);
    }
}

// Each generator must hold its own reference on f: all client references are dropped and a
// collection runs before the first step of either one.
TEST(BddManager, GeneratorsKeepTheirFunctionAlive) {
    dd_manager_t* m = dd_manager_new(4);
    dd_edge_t a = dd_var(m, 0), b = dd_var(m, 2);
    dd_edge_t f = dd_or(m, a, b);
    dd_cube_gen_t* cubes = dd_cube_gen_start(m, f);
    dd_node_gen_t* nodes = dd_node_gen_start(m, f);
    for (dd_edge_t e : {a, b, f})
        dd_deref(m, e);
    dd_collect_garbage(m);
    // The two nodes of x0 or x2: the top one for x0 and below it the one for x2, alive only
    // through the generators.
    EXPECT_EQ(dd_live_node_count(m), 2);
    int cube_count = 0, node_count = 0;
    for (; dd_cube_gen_has_cube(cubes); dd_cube_gen_next(cubes))
        cube_count++;
    for (; dd_node_gen_has_node(nodes); dd_node_gen_next(nodes))
        node_count++;
    // Two paths lead to one: x0 = 1, and x0 = 0 with x2 = 1. The node generator also visits the
    // constant, which makes three.
    EXPECT_EQ(cube_count, 2);
    EXPECT_EQ(node_count, 3);
    // Freeing a generator gives back its reference, so both must go before the check for
    // leftovers.
    dd_cube_gen_free(cubes);
    dd_node_gen_free(nodes);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

TEST(BddManager, QuantifyingOverANonCubeGivesNoEdge) {
    dd_manager_t* m = dd_manager_new(3);
    dd_edge_t a = dd_var(m, 0), b = dd_var(m, 1);
    // A cube to quantify over is a conjunction of variables in positive form. The constant zero, a
    // negated variable, a disjunction and a conjunction with a negated variable all break that
    // rule in a different way.
    dd_edge_t not_cubes[] = {DD_ZERO, dd_not(a), dd_or(m, a, b), dd_and(m, a, dd_not(b))};
    for (dd_edge_t c : not_cubes) {
        EXPECT_EQ(dd_exist(m, a, c), DD_NO_EDGE);
        EXPECT_EQ(dd_forall(m, a, c), DD_NO_EDGE);
        EXPECT_EQ(dd_and_exist(m, a, b, c), DD_NO_EDGE);
    }
    // The first two entries are left out: one is a constant and the other is a with its sign
    // changed, so neither holds a reference of its own.
    for (dd_edge_t e : {a, b, not_cubes[2], not_cubes[3]})
        dd_deref(m, e);
    EXPECT_EQ(leftover_after_collection(m), "");
    dd_manager_free(m);
}

void release_twice() {
    dd_manager_t* m = dd_manager_new(2);
    dd_edge_t a = dd_var(m, 0);
    dd_edge_t b = dd_var(m, 1);
    // The top node of f is referenced by f alone, unlike a projection, which the manager keeps for
    // itself. The first release brings its count to zero and the second has nothing left to give
    // back.
    dd_edge_t f = dd_and(m, a, b);
    dd_deref(m, f);
    dd_deref(m, f);
}

// The statement runs in a child process, so the abort does not end the test program. The pattern
// leaves the line number open but fixes the message and the function that reports it.
TEST(BddManagerDeathTest, ReleasingAnUnreferencedNodeIsFatal) {
    EXPECT_DEATH(release_twice(),
                 "Fatal error: file bdd/unique, line [0-9]+\ndd_deref: node has no reference left");
}

} // namespace
