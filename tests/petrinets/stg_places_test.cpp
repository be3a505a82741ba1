// Removal of places with their arcs, and duplicate places of STGs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "petrinets/pn_stg_places.h"
#include "tests/petrinets/stg_fixtures.h"

namespace {

using namespace PetriNets;
using stg_fixtures::describe;
using stg_fixtures::names;
using stg_fixtures::read_fixture;

std::vector<STGplace*> places_named(const STGNet& net, const std::vector<std::string>& list) {
    std::vector<STGplace*> found;
    for (const std::string& name : list)
        for (STGplace* place : net.places)
            if (place->name == name)
                found.push_back(place);
    return found;
}

TEST(RemovePlaces, ArcsGoAndPlacesAreRenumbered) {
    /* as read: mid 0, loop 1; transitions a+ 0, a- 1 */
    const struct {
        std::vector<std::string> removed;
        const char* expected;
    } cases[] = {
        {{},
         "signals: a:out\n"
         "place mid 0: a+ -> a-\n"
         "place loop 1: a+ a- -> a+ a-\n"
         "trans a+ (a +): loop -> mid loop\n"
         "trans a- (a -): mid loop -> loop\n"},
        /* a place both before and after a+ loses both arcs */
        {{"loop"},
         "signals: a:out\n"
         "place mid 0: a+ -> a-\n"
         "trans a+ (a +):  -> mid\n"
         "trans a- (a -): mid -> \n"},
        /* the first place: the next one moves down, transitions keep their numbers */
        {{"mid"},
         "signals: a:out\n"
         "place loop 1: a+ a- -> a+ a-\n"
         "trans a+ (a +): loop -> loop\n"
         "trans a- (a -): loop -> loop\n"},
        {{"loop", "mid"},
         "signals: a:out\n"
         "trans a+ (a +):  -> \n"
         "trans a- (a -):  -> \n"},
    };
    for (const auto& c : cases) {
        std::unique_ptr<STGNet> net = read_fixture("self_loop.g");
        ASSERT_TRUE(net);
        net->remove_places(places_named(*net, c.removed));
        EXPECT_EQ(describe(*net), c.expected) << c.removed.size();
    }
}

TEST(RemovePlaces, EmptyListKeepsEvenTheNumbers) {
    std::unique_ptr<STGNet> net = read_fixture("self_loop.g");
    ASSERT_TRUE(net);
    net->places[0]->number = 7;
    net->remove_places({});
    EXPECT_EQ(net->places[0]->number, 7u);
    EXPECT_EQ(net->places[1]->number, 1u);
}

TEST(DuplicatePlaces, OneOfEachGroupStays) {
    /* name order: u p1 p2 p3 q1 q2 r1 r2 s1 s2 iso1 iso2 <b+,b->; of each group the
       first with the fewest tokens stays */
    const char* const expected = "p2 p1 q2 r2 s1 iso2";
    const struct {
        const char* title;
        bool shuffled; // node vectors and an arc array out of order first
    } cases[] = {{"as read", false}, {"shuffled", true}};
    for (const auto& c : cases) {
        std::unique_ptr<STGNet> net = read_fixture("duplicate_places.g");
        ASSERT_TRUE(net);
        if (c.shuffled) {
            std::reverse(net->places.begin(), net->places.end());
            std::reverse(net->transitions.begin(), net->transitions.end());
            STGplace* r2 = places_named(*net, {"r2"}).at(0);
            ASSERT_EQ(r2->postset.size(), 2u);
            std::swap(r2->postset[0], r2->postset[1]);
        }
        std::vector<STGplace*> duplicates = find_duplicate_places(*net);
        EXPECT_EQ(names(duplicates), expected) << c.title;
        EXPECT_EQ(names(net->places), "u p1 p2 p3 q1 q2 r1 r2 s1 s2 iso1 iso2 <b+,b->") << c.title;
    }
}

TEST(DuplicatePlaces, NoneFoundButTheNetIsSorted) {
    std::unique_ptr<STGNet> net = read_fixture("handshake_receiver.g");
    ASSERT_TRUE(net);
    const std::string as_read = describe(*net);
    std::reverse(net->places.begin(), net->places.end());
    std::reverse(net->transitions.begin(), net->transitions.end());
    for (STGtransition* t : net->transitions)
        std::reverse(t->preset.begin(), t->preset.end());
    EXPECT_TRUE(find_duplicate_places(*net).empty());
    EXPECT_EQ(describe(*net), as_read);
}

} // namespace
