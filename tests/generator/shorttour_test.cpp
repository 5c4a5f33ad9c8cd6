/*
 * Checks the order in which ShortTour visits a set of points. The order is a list of indices that
 * begins at a chosen point and does not return to it. The tests check that no point is missed or
 * repeated, and then measure the travel against known lengths: a straight line, and the spanning
 * tree. NearestPoint, which finds the start for a place, is checked for ties.
 */
#include "generator/shorttour.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

std::vector<TPoint> Uniform(size_t n, double width, double height, unsigned seed)
{
    // The standard fixes this generator's output for a seed, unlike that of its distributions, so
    // the clouds are the same with every library.
    std::mt19937 random(seed);
    std::vector<TPoint> points(n);
    // Dividing by 2^32 gives values from 0 up to but not including 1.
    for (TPoint& p : points)
        p = {width * (random() / 4294967296.0), height * (random() / 4294967296.0)};
    return points;
}

// Whether `order` holds every point once and begins at `start`.
void ExpectTourOf(const std::vector<std::uint32_t>& order, size_t n, std::uint32_t start)
{
    // The size comes first, since order[0] needs an element. A failed assertion leaves this
    // helper, not the calling test.
    ASSERT_EQ(order.size(), n);
    ASSERT_EQ(order[0], start);
    // With n entries, any repeated index pushes another out, so the sorted copy matches 0 to n - 1
    // only for a full tour.
    std::vector<std::uint32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::uint32_t i = 0; i < n; ++i)
        ASSERT_EQ(sorted[i], i);
}

TEST(ShortTour, VisitsEveryPointOnceFromTheStart)
{
    // Includes sets too small to rearrange and 40 equal points, where each distance is zero and
    // gives no direction to prefer.
    struct Case {
        const char* what;
        std::vector<TPoint> points;
        std::uint32_t start;
    } cases[] = {
        {"one point", {{3, 4}}, 0},
        {"two points", {{3, 4}, {0, 0}}, 1},
        {"three points", {{0, 0}, {5, 5}, {1, 1}}, 2},
        {"all in one place", std::vector<TPoint>(40, TPoint{7, 7}), 13},
        {"on a line", {{0, 5}, {0, 1}, {0, 9}, {0, 2}, {0, 7}}, 4},
        {"a cloud", Uniform(500, 180, 180, 1), 123},
        {"a long narrow strip", Uniform(2000, 1000, 0.5, 2), 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectTourOf(ShortTour(c.points, c.start), c.points.size(), c.start);
    }
}

TEST(ShortTour, FromTheEndOfALineGoesStraightAlong)
{
    std::vector<TPoint> points;
    // 37 and 300 share no factor, so each x from 0 to 299 comes up once, in mixed order.
    for (int i = 0; i < 300; ++i)
        points.push_back({double((i * 37) % 300), 2.0});
    const std::uint32_t start = NearestPoint(points, {-1, 0});
    EXPECT_EQ(points[start].x, 0);
    // 299 moves of length 1; any doubling back would add to it.
    EXPECT_DOUBLE_EQ(TourTravel(points, ShortTour(points, start)), 299);
}

TEST(ShortTour, TravelsLittleMoreThanTheSpanningTree)
{
    // The nearest-neighbour tour alone comes to 1.29 to 1.39 times the tree on such clouds; the
    // moves bring it to 1.12 to 1.19.
    struct Case {
        const char* what;
        std::vector<TPoint> points;
    } cases[] = {
        {"200 in a square", Uniform(200, 180, 180, 3)},
        {"1000 in a square", Uniform(1000, 180, 180, 4)},
        {"1000 in a wide strip", Uniform(1000, 180, 30, 5)},
    };
    // Two far clusters: the tour finishes one before it crosses to the other.
    std::vector<TPoint> clusters = Uniform(300, 20, 20, 6);
    // Moving each second point mixes the clusters in index order. The gap is over 480 wide, so
    // needless crossings are costly.
    for (size_t i = 0; i < clusters.size(); i += 2)
        clusters[i].x += 500;
    for (const Case& c : {cases[0], cases[1], cases[2], Case{"two clusters", clusters}}) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> order = ShortTour(c.points, 0);
        ExpectTourOf(order, c.points.size(), 0);
        // A path through all points is itself a spanning tree, so the ratio cannot fall below 1
        // beyond rounding.
        EXPECT_LT(TourTravel(c.points, order) / SpanningTreeTravel(c.points), 1.25);
    }
}

TEST(ShortTour, NearestPointIsTheFirstOfEquals)
{
    const std::vector<TPoint> points{{5, 5}, {1, 0}, {0, 1}, {-1, 0}};
    // Points 1, 2 and 3 all lie at distance 1; the lowest index wins.
    EXPECT_EQ(NearestPoint(points, {0, 0}), 1u);
    EXPECT_EQ(NearestPoint(points, {-2, 0}), 3u);
    EXPECT_EQ(NearestPoint(points, {9, 9}), 0u);
}

}  // namespace
