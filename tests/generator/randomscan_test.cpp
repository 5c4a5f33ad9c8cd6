#include "generator/randomscan.h"

#include "generator/directive.h"
#include "generator/numbertext.h"
#include "generator/randomsource.h"
#include "generator/scangrid.h"
#include "generator/scanplan.h"
#include "generator/shorttour.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180;

// The texts of a tab in mode "Losowy": the count and the grid's fields, of which the counts are
// not read.
TLicz Random(const std::string& count, const TScanTexts& grid, char separator = '.')
{
    TLicz scan;
    PlanScan(true, count, grid, separator).Build(scan);
    return scan;
}

// The arm positions a scan visits, in degrees: the running sums of its 32-bit steps.
std::vector<TArmPosition> Visited(const TLicz& scan)
{
    std::vector<TArmPosition> positions;
    float v = 0, h = 0;
    for (const TScanStep& step : scan) {
        v += step.Vertical;
        h += step.Horizontal;
        positions.push_back({double(v) * 180 - 90, double(h) * 360});
    }
    return positions;
}

// The direction an arm position points along: angle from the vertical and azimuth, radians.
std::pair<double, double> Direction(const TArmPosition& p)
{
    return {std::fabs(p.Tilt) * Degree, (p.Tilt >= 0 ? p.Turn : p.Turn + 180) * Degree};
}

double Angle(const TArmPosition& a, const TArmPosition& b)
{
    const auto vector = [](const TArmPosition& p) {
        const double t = p.Tilt * Degree, f = p.Turn * Degree;
        return std::array<double, 3>{std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
    };
    const auto u = vector(a), w = vector(b);
    return std::acos(std::clamp(u[0] * w[0] + u[1] * w[1] + u[2] * w[2], -1.0, 1.0)) / Degree;
}

const TArmRegion Regions[] = {
    {-90, 90, 0, 180},    // the hemisphere
    {-80, 80, 0, 180},    // the starting grid's region
    {20, 70, 0, 90},      // away from the vertical
    {-45, 30, 0, 120},    // both sides, apart
    {-60, 30, 10, 300},   // both sides, round the vertical
    {0, 45, 0, 360},      // a cap
};

TEST(RandomScan, SameFieldsMakeTheSameBytes)
{
    const TScanTexts grid{"20", "-80", "80", "10", "0", "180"};
    const std::string first = DirectiveText(Random("200", grid), Random("200", grid), '.');
    EXPECT_EQ(DirectiveText(Random("200", grid), Random("200", grid), '.'), first);

    // The same numbers typed with the other separator give the same file, but for it.
    const TScanTexts halves{"x", "-12.5", "80.25", "x", "0.5", "180"};
    const TScanTexts halvesComma{"x", "-12,5", "80,25", "x", "0,5", "180"};
    std::string comma = DirectiveText(Random("200", halvesComma, ','), Random("1000,5", halvesComma, ','), ',');
    std::replace(comma.begin(), comma.end(), ',', '.');
    EXPECT_EQ(comma, DirectiveText(Random("200", halves), Random("1000.5", halves), '.'));

    // And every build of the program makes this file of the starting region: a change here is a
    // change of every random scheme users have made.
    EXPECT_EQ(first.size(), 10395u);
    std::uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (const unsigned char c : first)
        hash = (hash ^ c) * 1099511628211u;
    EXPECT_EQ(hash, 3347621407768666437u);
}

TEST(RandomScan, OnePositionInEachCell)
{
    for (const TArmRegion& region : Regions) {
        for (const std::uint64_t n : {2, 7, 200, 1000}) {
            SCOPED_TRACE(testing::Message() << region.TiltFrom << ".." << region.TiltTo << " x " << region.TurnFrom
                                            << ".." << region.TurnTo << ", N = " << n);
            const std::vector<TSkyCell> cells = TRegionSky(InnerRegion(region)).Cells(n);
            const std::vector<TArmPosition> positions = RandomPositions(region, n);
            ASSERT_EQ(positions.size(), n);
            for (size_t i = 0; i < n; ++i) {
                const auto [theta, psi] = Direction(positions[i]);
                const auto inside = [&](const TSkyCell& cell) {
                    const double offset = std::fmod(psi - cell.PsiFrom + 8 * Pi, 2 * Pi);
                    return theta >= cell.ThetaFrom - 1e-12 && theta <= cell.ThetaTo + 1e-12 &&
                           (cell.PsiWidth >= 2 * Pi || theta < 1e-12 || offset <= cell.PsiWidth + 1e-12 ||
                            offset >= 2 * Pi - 1e-12);
                };
                EXPECT_TRUE(inside(cells[i])) << "position " << i;
                EXPECT_EQ(std::count_if(cells.begin(), cells.end(), inside), 1) << "position " << i;
            }
        }
    }
}

TEST(RandomScan, VisitsEveryPositionOnceFromTheOneNearestTheClassicStart)
{
    for (const TArmRegion& region : Regions) {
        SCOPED_TRACE(testing::Message() << region.TiltFrom << ".." << region.TiltTo << " x " << region.TurnFrom << ".."
                                        << region.TurnTo);
        const std::uint64_t n = 500;
        TLicz scan;
        BuildRandomScan(scan, {float(n), region});
        ASSERT_EQ(scan.size(), n);
        const std::vector<TArmPosition> visited = Visited(scan);
        std::vector<TArmPosition> placed = RandomPositions(region, n);

        // The first position is the one nearest (in travel) to the classic scan's first.
        const auto travel = [&](const TArmPosition& p) {
            return std::fabs(p.Tilt - region.TiltFrom) + std::fabs(p.Turn - region.TurnFrom);
        };
        const auto nearest = std::min_element(placed.begin(), placed.end(),
                                              [&](const auto& a, const auto& b) { return travel(a) < travel(b); });
        EXPECT_NEAR(visited[0].Tilt, nearest->Tilt, 1e-4);
        EXPECT_NEAR(visited[0].Turn, nearest->Turn, 1e-4);

        // Every placed position is visited once; the running sums stay on the positions to the
        // last step.
        std::vector<char> seen(n, 0);
        for (const TArmPosition& p : placed) {
            const auto at = std::find_if(visited.begin(), visited.end(), [&](const TArmPosition& q) {
                return std::fabs(q.Tilt - p.Tilt) < 1e-4 && std::fabs(q.Turn - p.Turn) < 1e-4;
            });
            ASSERT_NE(at, visited.end()) << p.Tilt << " " << p.Turn;
            EXPECT_FALSE(seen[at - visited.begin()]);
            seen[at - visited.begin()] = 1;
        }

        // --check's travel is the tour's.
        std::vector<TPoint> points;
        for (const TArmPosition& p : visited)
            points.push_back({p.Tilt, p.Turn});
        std::vector<std::uint32_t> inOrder(n);
        for (std::uint32_t i = 0; i < n; ++i)
            inOrder[i] = i;
        const TScanCover cover = ScanCover(scan);
        EXPECT_NEAR(cover.TiltTravel + cover.TurnTravel, TourTravel(points, inOrder), 1e-2);
    }
}

TEST(RandomScan, NoTwoPositionsPointTheSameWay)
{
    // Not merely apart: the candidates keep the positions a good part of a cell's width apart,
    // also across the vertical and where the two sides of the arm meet.
    for (const TArmRegion& region : Regions) {
        SCOPED_TRACE(testing::Message() << region.TiltFrom << ".." << region.TiltTo << " x " << region.TurnFrom << ".."
                                        << region.TurnTo);
        const std::uint64_t n = 1000;
        const std::vector<TArmPosition> visited = Visited(Random(std::to_string(n), {"", std::to_string(region.TiltFrom),
                                                                                    std::to_string(region.TiltTo), "",
                                                                                    std::to_string(region.TurnFrom),
                                                                                    std::to_string(region.TurnTo)}));
        const double cellWidth = std::sqrt(TRegionSky(region).SolidAngle() / double(n)) / Degree;
        double closest = 180;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                closest = std::min(closest, Angle(visited[i], visited[j]));
        EXPECT_GT(closest, 0.4 * cellWidth);
    }
}

// Where the arm stands after each step, as a reader of the file may add the steps up: in 32-bit
// floats, as the apparatus's software may, or in doubles, as --check does.
template <typename Sum>
std::vector<TArmPosition> AddedUp(const TLicz& scan)
{
    std::vector<TArmPosition> positions;
    Sum v = 0, h = 0;
    for (const TScanStep& step : scan) {
        v += step.Vertical;
        h += step.Horizontal;
        positions.push_back({double(v) * 180 - 90, double(h) * 360});
    }
    return positions;
}

TEST(RandomScan, EitherWayOfAddingUpTheStepsStaysInTheRegion)
{
    const struct {
        TArmRegion region;
        std::uint64_t n;
    } cases[] = {
        {{-90, 90, 0, 180}, 1000000},  // the hemisphere, both tilt edges
        {{80, 90, 0, 360}, 10000},      // the edge at the horizon, all the way round
        {{-90, -89, -720, 720}, 2000},  // the far turns, where the floats are coarsest
        {{10, 11, 0, 1}, 1000},         // small and crowded
    };
    for (const auto& c : cases) {
        const TArmRegion& r = c.region;
        SCOPED_TRACE(testing::Message() << r.TiltFrom << ".." << r.TiltTo << " x " << r.TurnFrom << ".." << r.TurnTo
                                        << ", N = " << c.n);
        TLicz scan;
        BuildRandomScan(scan, {static_cast<long double>(c.n), r});
        ASSERT_EQ(scan.size(), c.n);
        const std::vector<TArmPosition> single = AddedUp<float>(scan), wide = AddedUp<double>(scan);
        std::uint64_t outside = 0;
        double apart = 0;
        for (size_t k = 0; k < c.n; ++k) {
            for (const TArmPosition& p : {single[k], wide[k]})
                outside += !(p.Tilt >= r.TiltFrom && p.Tilt <= r.TiltTo && p.Turn >= r.TurnFrom && p.Turn <= r.TurnTo);
            apart = std::max({apart, std::fabs(single[k].Tilt - wide[k].Tilt), std::fabs(single[k].Turn - wide[k].Turn)});
        }
        EXPECT_EQ(outside, 0u);
        // The two ways agree to a rounding of the 32-bit numbers.
        EXPECT_LT(apart, 2e-5);
    }
}

TEST(RandomScan, StepsStayOnThePositionsHoweverTheyJump)
{
    // A million moves, harder on the sums than a tour's: short ones in every direction with a jump
    // anywhere in the whole range of tilts and turns every tenth move, and runs of moves far below
    // the floats' rounding at the far end.
    std::vector<TArmPosition> positions;
    TRandomSource random(7);
    for (int k = 0; k < 1000000; ++k) {
        if (k % 1000 >= 500) {
            positions.push_back({89.99 + 0.01 * random.Next(), 719.99 + 0.01 * random.Next()});
        } else if (k % 10 == 0) {
            positions.push_back({-90 + 180 * random.Next(), -720 + 1440 * random.Next()});
        } else {
            const TArmPosition& last = positions.back();
            positions.push_back({std::clamp(last.Tilt + 0.1 * random.Next() - 0.05, -90.0, 90.0),
                                 std::clamp(last.Turn + 0.1 * random.Next() - 0.05, -720.0, 720.0)});
        }
    }
    std::vector<std::uint32_t> order(positions.size());
    for (std::uint32_t k = 0; k < order.size(); ++k)
        order[k] = k;
    const TLicz scan = RandomSteps(positions, order);
    const std::vector<TArmPosition> single = AddedUp<float>(scan), wide = AddedUp<double>(scan);
    double tilt = 0, turn = 0;
    for (size_t k = 0; k < positions.size(); ++k)
        for (const TArmPosition& p : {single[k], wide[k]}) {
            tilt = std::max(tilt, std::fabs(p.Tilt - positions[k].Tilt));
            turn = std::max(turn, std::fabs(p.Turn - positions[k].Turn));
        }
    // Within two roundings of a 32-bit float: 2^-23 of 180 and 2^-22 of 360 degrees.
    EXPECT_LT(tilt, 180.0 / (1 << 23) * 2);
    EXPECT_LT(turn, 360.0 / (1 << 22) * 2);
    // Each step is what the file's reader reads from its text.
    for (size_t k = 0; k < scan.size(); k += 997) {
        EXPECT_EQ(ReadFloat(NumberText(scan[k].Vertical, '.'), '.'), scan[k].Vertical);
        EXPECT_EQ(ReadFloat(NumberText(scan[k].Horizontal, '.'), '.'), scan[k].Horizontal);
    }
}

// Whether some arm position of the region points along the direction (theta, psi), radians.
bool Reaches(const TArmRegion& r, double theta, double psi)
{
    const auto turnIn = [&](double turn) {
        turn /= Degree;
        return turn + 360 * std::ceil((r.TurnFrom - turn) / 360) <= r.TurnTo;
    };
    return (theta / Degree <= r.TiltTo && theta / Degree >= r.TiltFrom && turnIn(psi)) ||
           (-theta / Degree >= r.TiltFrom && -theta / Degree <= r.TiltTo && turnIn(psi - Pi));
}

TEST(RandomScan, OnePositionStandsAtTheCentreOfTheRegionsDirections)
{
    const TArmRegion regions[] = {
        {-90, 90, 0, 180}, {20, 70, 0, 90}, {-45, 30, 0, 120}, {-60, 30, 10, 300},
        {80, 90, 0, 360},  // a ring about the vertical: its mean, the vertical, is out of reach
        {80, 90, 0, 270}, {-30, -10, 100, 110},
    };
    const auto vector = [](const TArmPosition& p) {
        const double t = p.Tilt * Degree, f = p.Turn * Degree;
        return std::array<double, 3>{std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
    };
    for (const TArmRegion& r : regions) {
        SCOPED_TRACE(testing::Message() << r.TiltFrom << ".." << r.TiltTo << " x " << r.TurnFrom << ".." << r.TurnTo);
        // The mean of the region's directions, each counted once, over a fine net of the sky.
        std::array<double, 3> mean{};
        const int steps = 720;
        for (int i = 0; i < steps / 2; ++i)
            for (int j = 0; j < 2 * steps; ++j) {
                const double theta = (i + 0.5) * Pi / steps, psi = (j + 0.5) * Pi / steps;
                if (Reaches(r, theta, psi)) {
                    const auto d = vector({theta / Degree, psi / Degree});
                    for (int a = 0; a < 3; ++a)
                        mean[a] += d[a] * std::sin(theta);
                }
            }
        const auto toMean = [&](const TArmPosition& p) {
            const auto d = vector(p);
            const double length = std::hypot(mean[0], mean[1], mean[2]);
            return std::acos(std::clamp((d[0] * mean[0] + d[1] * mean[1] + d[2] * mean[2]) / length, -1.0, 1.0)) / Degree;
        };
        // No position of the region lies nearer to it.
        double nearest = 180;
        for (double tilt = r.TiltFrom; tilt <= r.TiltTo; tilt += 0.25)
            for (double turn = r.TurnFrom; turn <= r.TurnTo; turn += 0.25)
                nearest = std::min(nearest, toMean({tilt, turn}));

        TLicz scan;
        BuildRandomScan(scan, {1, r});
        ASSERT_EQ(scan.size(), 1u);
        const TArmPosition p = Visited(scan)[0];
        EXPECT_TRUE(p.Tilt >= r.TiltFrom && p.Tilt <= r.TiltTo && p.Turn >= r.TurnFrom && p.Turn <= r.TurnTo)
            << p.Tilt << " " << p.Turn;
        EXPECT_LE(toMean(p), nearest + 0.01) << p.Tilt << " " << p.Turn;
    }
    // Over the hemisphere that is straight up: no direction lies more than 90 degrees from it.
    EXPECT_NEAR(Visited(Random("1", {"", "-90", "90", "", "0", "180"}))[0].Tilt, 0, 1e-6);
}

TEST(RandomScan, NoTwoPositionsLieCloserThanAHundredthOfADegree)
{
    // Half a degree square at tilt 30: about 1,250 cells a hundredth of a degree wide. A count is
    // refused exactly when its positions could not be kept that far apart; counts whose cells are
    // a third wider than that (700) still make schemes, and the cells of 1259 are too narrow.
    const TArmRegion region{30, 30.5, 40, 40.5};
    for (const std::uint64_t n : {2, 100, 500, 700, 800, 900, 1000, 1259, 2000}) {
        SCOPED_TRACE(n);
        std::vector<TArmPosition> placed;
        try {
            RandomCount({static_cast<long double>(n), region});
            placed = RandomPositions(region, n);
        } catch (const platform::Exception& error) {
            EXPECT_STREQ(error.what(), "'Liczba' is too large for the region: its positions would lie closer than a "
                                       "hundredth of a degree");
            EXPECT_GT(n, 700u);
            continue;
        }
        EXPECT_LT(n, 1259u);
        double closest = 180;
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                closest = std::min(closest, Angle(placed[i], placed[j]));
        EXPECT_GE(closest, LeastSpacing);
    }
}

TEST(RandomScan, SmallSchemesWorkedOutByHand)
{
    // Tilts -60 to 30, turns 0 to 90: the negative side reaches 60 degrees from the vertical at
    // turns 180 to 270, solid angle (pi/2)(1 - cos 60) = 0.7854; the positive side 30 degrees,
    // (pi/2)(1 - cos 30) = 0.2104. Five cells: 1.057 and 3.943 by share, 1 and 4 by the largest
    // remainders. The negative side's four: a collar from the vertical to 28.955 degrees
    // (cos = 1 - 0.5 / 4) with one cell, and one to 60 degrees with three, a third of the turns
    // each.
    {
        const std::vector<TArmPosition> p = Visited(Random("5", {"", "-60", "30", "", "0", "90"}));
        ASSERT_EQ(p.size(), 5u);
        int positive = 0, nearVertical = 0;
        std::array<int, 3> thirds{};
        for (const TArmPosition& q : p) {
            EXPECT_GE(q.Tilt, -60);
            EXPECT_LE(q.Tilt, 30);
            EXPECT_GE(q.Turn, 0);
            EXPECT_LE(q.Turn, 90);
            if (q.Tilt > 0) {
                ++positive;
            } else if (q.Tilt > -28.955) {
                ++nearVertical;
            } else {
                ++thirds[std::min(2, static_cast<int>(q.Turn / 30))];
            }
        }
        EXPECT_EQ(positive, 1);
        EXPECT_EQ(nearVertical, 1);
        EXPECT_EQ(thirds, (std::array<int, 3>{1, 1, 1}));
    }
    // The cap to 90 degrees all the way round in four cells: a cap to 41.41 degrees
    // (cos = 1 - 1/4) and one collar of three 120-degree pieces.
    {
        const std::vector<TArmPosition> p = Visited(Random("4", {"", "0", "90", "", "0", "360"}));
        ASSERT_EQ(p.size(), 4u);
        int cap = 0;
        std::array<int, 3> thirds{};
        for (const TArmPosition& q : p) {
            EXPECT_GE(q.Tilt, 0);
            if (q.Tilt < 41.41)
                ++cap;
            else
                ++thirds[std::min(2, static_cast<int>(q.Turn / 120))];
        }
        EXPECT_EQ(cap, 1);
        EXPECT_EQ(thirds, (std::array<int, 3>{1, 1, 1}));
    }
    // One position: the start step alone, within the region.
    {
        const TLicz scan = Random("1,9", {"", "10", "20", "", "30", "40"}, ',');
        ASSERT_EQ(scan.size(), 1u);
        const TArmPosition q = Visited(scan)[0];
        EXPECT_TRUE(q.Tilt >= 10 && q.Tilt <= 20 && q.Turn >= 30 && q.Turn <= 40) << q.Tilt << " " << q.Turn;
    }
}

TEST(RandomScan, MovesMayChangeBothTiltAndTurn)
{
    const TLicz scan = Random("200", {"", "-80", "80", "", "0", "180"});
    const auto both = std::count_if(scan.begin() + 1, scan.end(),
                                    [](const TScanStep& s) { return s.Vertical != 0 && s.Horizontal != 0; });
    EXPECT_GT(both, 190);
}

TEST(RandomScan, RefusedTextsLeaveTheScanAsItWas)
{
    const std::string count = "'Liczba' must be from 1 to 2147483647";
    const std::string dense = "'Liczba' is too large for the region: its positions would lie closer than a hundredth "
                              "of a degree";
    struct Case {
        std::string count;
        TScanTexts grid;
        std::string message;
    } cases[] = {
        {"abc", {"", "-80", "80", "", "0", "180"}, "'abc' is not a valid floating point value"},
        {" 200 ", {"", "-80", "80", "", "0", "180"}, ""},
        {"200,5", {"", "-80", "80", "", "0", "180"}, "'200,5' is not a valid floating point value"},
        {"", {"", "-80", "80", "", "0", "180"}, "'' is not a valid floating point value"},
        {"0", {"", "-80", "80", "", "0", "180"}, count},
        {"0.99", {"", "-80", "80", "", "0", "180"}, count},
        {"-5", {"", "-80", "80", "", "0", "180"}, count},
        {"2147483648", {"", "-80", "80", "", "0", "180"}, count},
        // The count is the number typed, not the 32-bit float nearest to it (2^31 for these).
        {"2147483584", {"", "-80", "80", "", "0", "180"}, dense},
        {"2147483647", {"", "-80", "80", "", "0", "180"}, dense},
        {"2147483521", {"", "-80", "80", "", "0", "180"}, dense},
        {"1e39", {"", "-80", "80", "", "0", "180"}, count},
        // The count first, then the tilts and turns in the order of the grid; the grid's counts
        // are not read.
        {"x", {"", "y", "80", "", "0", "180"}, "'x' is not a valid floating point value"},
        {"200", {"", "-80", "y", "", "z", "180"}, "'y' is not a valid floating point value"},
        {"200", {"q", "-80", "80", "q", "0", "180"}, ""},
        {"200", {"", "-80", "80", "", "0", "180 "}, ""},
        {"200", {"", "-100", "80", "", "0", "180"}, "The tilts of a random scheme ('od', 'do') must be from -90 to 90"},
        {"200", {"", "-80", "80", "", "0", "1e3"}, "The turns of a random scheme ('od', 'do') must be from -720 to 720"},
        {"200", {"", "5", "5", "", "0", "180"},
         "A random scheme needs a region: 'od' and 'do' must differ by at least 0.001 degrees for the tilt and for "
         "the turn"},
        // More than fit a hundredth of a degree apart, however they were placed.
        {"1000000", {"", "10", "11", "", "0", "1"}, dense},
        {"1000", {"", "10", "11", "", "0", "1"}, ""},
        // One position has no neighbour to keep away from.
        {"1", {"", "30", "30.002", "", "40", "40.002"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count + " | " + c.grid[1] + " " + c.grid[2] + " " + c.grid[4] + " " + c.grid[5]);
        TLicz scan{{0.25f, 0.5f}};
        try {
            PlanScan(true, c.count, c.grid, '.').Build(scan);
            EXPECT_EQ(c.message, "");
            EXPECT_EQ(scan.size(), static_cast<size_t>(std::stof(c.count)));
        } catch (const platform::Exception& error) {
            EXPECT_EQ(error.what(), c.message);
            ASSERT_EQ(scan.size(), 1u);
            EXPECT_EQ(scan[0].Vertical, 0.25f);
        }
    }
}

}  // namespace
