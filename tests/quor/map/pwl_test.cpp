// Piecewise-linear functions of the load: the envelopes, sums and shifts of
// small cases, lookup and printing, and pointwise agreement with the
// definitions over random functions.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "map_delay_test_support.h"

namespace {

using namespace map_delay_test;

// Checks piecewise-linear functions first against points worked out by hand, then against their
// definitions on a grid of loads. A point holds a start x, the value y there, a slope and a tag;
// its piece runs to the start of the next point, and the last piece has no end. Tags are bare
// addresses compared by identity, so a result shows which argument or line each piece came from.
// The random tests build continuous functions or sets of lines, apply the operations and compare
// both sides through lookup and evaluation.
int tag_f = 0, tag_g = 0, tag_h = 0;
void* const F = &tag_f;
void* const G = &tag_g;
void* const H = &tag_h;

pwl_ptr make(const std::vector<pwl_point_t>& points) { return make_pwl(points); }

// The points of a function, tags included.
std::vector<pwl_point_t> points_of(pwl_t* f) {
    return std::vector<pwl_point_t>(f->points, f->points + f->npoints);
}

// Needs a function with at least one point: pwl_lookup gives null for an empty one, and that
// result goes straight into the evaluation.
double eval(pwl_t* f, double L) { return pwl_point_eval(pwl_lookup(f, L), L); }

TEST(Pwl, EnvelopesSumAndShiftOfSmallCases) {
    pwl_ptr f = make({{0, 1, 1, F}}); // 1 + L
    pwl_ptr g = make({{0, 3, 0, G}}); // 3
    // The functions cross where 1 + L = 3, so at L = 2 the minimum passes from f to g and the
    // maximum from g to f. The maximum's second piece starts at the crossing with value 3, not at
    // f's own start.
    expect_points(owned_pwl(pwl_min(f.get(), g.get())).get(), {{0, 1, 1, F}, {2, 3, 0, G}});
    expect_points(owned_pwl(pwl_max(f.get(), g.get())).get(), {{0, 3, 0, G}, {2, 3, 1, F}});
    /* the arguments come back unchanged */
    expect_points(f.get(), {{0, 1, 1, F}});
    expect_points(g.get(), {{0, 3, 0, G}});

    /* equal functions: the first argument's points and tags */
    pwl_ptr two = make({{0, 0, 1, F}, {4, 4, 0, F}});
    pwl_ptr same = make({{0, 0, 1, G}, {4, 4, 0, G}});
    expect_points(owned_pwl(pwl_min(two.get(), same.get())).get(), {{0, 0, 1, F}, {4, 4, 0, F}});

    pwl_ptr constant = make({{0, 2, 0, G}});
    // Adding the constant 2 raises both values, 0 to 2 and 4 to 6, and leaves starts and slopes
    // alone. The tags are those of the first argument.
    expect_points(owned_pwl(pwl_sum(two.get(), constant.get())).get(),
                  {{0, 2, 1, F}, {4, 6, 0, F}});
    expect_points(owned_pwl(pwl_shift(f.get(), 3)).get(), {{0, 4, 1, F}});
    // A shift by d gives f(L + d). With d = 1 the first piece is cut at its new left end, so it
    // starts at 0 with value 1, and the break at 4 moves to 3 with its value unchanged.
    expect_points(owned_pwl(pwl_shift(two.get(), 1)).get(), {{0, 1, 1, F}, {3, 4, 0, F}});

    /* an empty argument gives a copy of the other */
    pwl_ptr empty = owned_pwl(pwl_create_empty());
    expect_points(owned_pwl(pwl_min(empty.get(), f.get())).get(), {{0, 1, 1, F}});
    expect_points(owned_pwl(pwl_max(f.get(), empty.get())).get(), {{0, 1, 1, F}});
    expect_points(owned_pwl(pwl_sum(empty.get(), g.get())).get(), {{0, 3, 0, G}});
}

TEST(Pwl, UpperEnvelopeOfLines) {
    struct Case {
        const char* what;
        std::vector<pwl_point_t> lines;
        std::vector<pwl_point_t> expected;
    } cases[] = {
        {"a line that never leads",
         {{0, 5, 0, F}, {0, 1, 1, G}, {0, 0, 2, H}},
         {{0, 5, 0, F}, {2.5, 5, 2, H}}},
        {"equal values: the steeper", {{0, 1, 0, F}, {0, 1, 1, G}}, {{0, 1, 1, G}}},
        {"a full tie: the earlier", {{0, 1, 1, F}, {0, 1, 1, G}}, {{0, 1, 1, F}}},
        {"each line in turn",
         {{0, 3, 0, F}, {0, 2, 1, G}, {0, 0, 2, H}},
         {{0, 3, 0, F}, {1, 3, 1, G}, {2, 4, 2, H}}},
        {"no lines", {}, {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_points(owned_pwl(pwl_create_linear_max((int)c.lines.size(), c.lines.data())).get(),
                      c.expected);
    }
}

TEST(Pwl, LookupCreationAndPrinting) {
    pwl_ptr empty = owned_pwl(pwl_create_empty());
    EXPECT_EQ(pwl_lookup(empty.get(), 1.0), nullptr);
    EXPECT_EQ(owned_pwl(pwl_create(nullptr))->npoints, 0);

    /* pwl_create sorts, pwl_extract keeps the order */
    std::vector<pwl_point_t> unsorted = {{4, 1, 0, G}, {0, 0, 1, F}, {2, 5, 0, H}};
    expect_points(make(unsorted).get(), {{0, 0, 1, F}, {2, 5, 0, H}, {4, 1, 0, G}});
    array_t* array = array_make(pwl_point_t, 0);
    for (const pwl_point_t& p : unsorted)
        array_store_last(pwl_point_t, array, p);
    expect_points(owned_pwl(pwl_extract(array)).get(), unsorted);
    array_free(array);

    /* the piece covering a load: before, at, between and after the starts */
    pwl_ptr f = make({{1, 0, 1, F}, {2, 5, 0, G}, {4, 1, 0, H}, {8, 1, 2, F}});
    // A start belongs to the piece it opens, so load 2 gives piece 1. A load before the first
    // start falls back to piece 0, and one past the last start stays in the last piece.
    struct {
        double load;
        int piece;
    } lookups[] = {{0, 0}, {1, 0}, {1.5, 0}, {2, 1}, {3.9, 1}, {4, 2}, {7, 2}, {8, 3}, {100, 3}};
    for (const auto& l : lookups)
        EXPECT_EQ(pwl_lookup(f.get(), l.load), &f->points[l.piece]) << l.load;
    EXPECT_EQ(pwl_select(f.get(), 5.0), H);
    // Load 0 lies before the first start at 1, so the first piece is extended backwards: 0 + 1 *
    // (0 - 1) = -1.
    EXPECT_DOUBLE_EQ(eval(f.get(), 0.0), -1.0);
    EXPECT_EQ(pwl_point_data(&f->points[1]), G);

    pwl_ptr copy = owned_pwl(pwl_dup(f.get()));
    // Setting the data retags the whole copy. The check of f afterwards shows that the copy has
    // points of its own.
    pwl_set_data(copy.get(), G);
    for (const pwl_point_t& p : points_of(copy.get()))
        EXPECT_EQ(p.data, G);
    EXPECT_EQ(f->points[0].data, F);

    pwl_ptr g = make({{0, 1, 0.5, F}, {2.5, 2.25, 0.1, G}});
    std::string text = quor_test::quor_streams_of([&] {
                           pwl_print(quorout, g.get(), [](FILE* file, void* data) {
                               fprintf(file, "<%s>", data == F ? "f" : "g");
                           });
                       }).first;
    EXPECT_EQ(text, "0.00 1.00 0.50 <f>\n2.50 2.25 0.10 <g>\n");
}

// A random continuous function of 1 to 6 pieces starting at load 0,
// tagged with `tag`.
pwl_ptr random_pwl(std::mt19937& random, void* tag) {
    std::uniform_int_distribution<int> pieces(1, 6), small(-4, 8);
    int n = pieces(random);
    std::vector<pwl_point_t> points;
    double x = 0.0, y = small(random);
    for (int i = 0; i < n; i++) {
        // Slopes run from -2 to 4 in halves and lengths from 1 to 13. A length of at least 1 keeps
        // the starts strictly increasing, and advancing y by slope * length makes the next piece
        // begin where this one ends.
        double slope = small(random) / 2.0, length = 1 + small(random) + 4;
        points.push_back({x, y, slope, tag});
        x += length;
        y += slope * length;
    }
    return make(points);
}

TEST(Pwl, OperationsAgreeWithTheirDefinitionsPointwise) {
    std::mt19937 random(61);
    for (int round = 0; round < 300; round++) {
        pwl_ptr f = random_pwl(random, F), g = random_pwl(random, G);
        pwl_ptr low = owned_pwl(pwl_min(f.get(), g.get()));
        pwl_ptr high = owned_pwl(pwl_max(f.get(), g.get()));
        pwl_ptr sum = owned_pwl(pwl_sum(f.get(), g.get()));
        // Shifts run from 0 to 6, so the shift by nothing is covered too.
        double d = round % 7;
        pwl_ptr shifted = owned_pwl(pwl_shift(f.get(), d));
        for (double L = 0.0; L <= 40.0; L += 0.25) {
            SCOPED_TRACE(std::to_string(round) + " at " + std::to_string(L));
            double a = eval(f.get(), L), b = eval(g.get(), L);
            ASSERT_NEAR(eval(low.get(), L), std::fmin(a, b), 1e-9);
            ASSERT_NEAR(eval(high.get(), L), std::fmax(a, b), 1e-9);
            ASSERT_NEAR(eval(sum.get(), L), a + b, 1e-9);
            ASSERT_NEAR(eval(shifted.get(), L), eval(f.get(), L + d), 1e-9);
        }
        /* the pieces of an envelope carry the tag of the function they follow */
        for (const pwl_point_t& p : points_of(low.get())) {
            // At a crossing both functions have the same value and either tag would pass, so the
            // check looks slightly inside the piece, where the tagged function has to be the lower
            // one.
            double mid = p.x + 1e-3;
            ASSERT_NEAR(eval(p.data == F ? f.get() : g.get(), mid), eval(low.get(), mid), 1e-6);
        }
    }
}

} // namespace

namespace {

TEST(Pwl, UpperEnvelopeOfRandomLinesIsTheirPointwiseMaximum) {
    std::mt19937 random(610);
    std::uniform_int_distribution<int> count(1, 6), small(-4, 8);
    for (int round = 0; round < 300; round++) {
        std::vector<pwl_point_t> lines;
        // Sized for the largest count at once and not resized, so the element addresses used as
        // tags stay valid for the whole round.
        std::vector<int> tags(6);
        int n = count(random);
        for (int i = 0; i < n; i++)
            lines.push_back({0.0, (double)small(random), small(random) / 4.0, &tags[i]});
        pwl_ptr envelope = owned_pwl(pwl_create_linear_max(n, lines.data()));
        for (double L = 0.0; L <= 40.0; L += 0.25) {
            SCOPED_TRACE(std::to_string(round) + " at " + std::to_string(L));
            double highest = -PWL_INFINITY;
            for (const pwl_point_t& line : lines)
                highest = std::fmax(highest, line.y + line.slope * L);
            // The tag's distance from the start of tags is the index of the line. Values are
            // compared rather than indices, because lines that tie at a load are equally right.
            pwl_point_t* piece = pwl_lookup(envelope.get(), L);
            ASSERT_NEAR(pwl_point_eval(piece, L), highest, 1e-9);
            /* the piece is the line it is tagged with */
            const pwl_point_t& line = lines[(int*)piece->data - tags.data()];
            ASSERT_NEAR(line.y + line.slope * L, highest, 1e-9);
        }
    }
}

} // namespace
