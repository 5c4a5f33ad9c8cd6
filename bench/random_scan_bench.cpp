// Random schemes ("Losowy") against their yardsticks, on the hemisphere and smaller regions:
//   coverage   the covering radius (the largest angle from a test direction of the region to its
//              nearest position; test directions: at least 20,000 evenly spread ones) divided by
//              that of a spherical Fibonacci set of the same density (over the hemisphere: the
//              same N), and the smallest angle between two positions;
//   travel     the tour's travel (tilt plus turn moves, in degrees, as --check counts it) divided by
//              the minimum spanning tree of the positions under the same measure (no tour can be
//              shorter), and divided by the travel of the classic serpentine of about as many
//              positions, spaced alike along both axes;
//   time       making and ordering N positions, against building a classic scan of N steps.
//
//   random_scan_bench [rounds]   (rounds of each timing, the shortest kept; default 5)

#include "generator/randomscan.h"
#include "generator/shorttour.h"
#include "generator/scangrid.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180;

using TVector = std::array<double, 3>;

struct TRegionCase {
    const char* name;
    TArmRegion region;
};

TVector ArmDirection(double tilt, double turn)
{
    const double t = tilt * Degree, f = turn * Degree;
    return {std::sin(t) * std::cos(f), std::sin(t) * std::sin(f), std::cos(t)};
}

double Angle(const TVector& a, const TVector& b)
{
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::acos(std::clamp(dot, -1.0, 1.0)) / Degree;
}

// Whether some arm position of the region points along the upper-hemisphere direction d.
bool Reaches(const TArmRegion& r, const TVector& d)
{
    const double theta = std::acos(std::clamp(d[2], -1.0, 1.0)) / Degree;
    const double psi = std::atan2(d[1], d[0]) / Degree;
    const double tilt1 = std::min(r.TiltFrom, r.TiltTo), tilt2 = std::max(r.TiltFrom, r.TiltTo);
    const double turn1 = std::min(r.TurnFrom, r.TurnTo), turn2 = std::max(r.TurnFrom, r.TurnTo);
    const auto turnIn = [&](double turn) {
        const double k = std::ceil((turn1 - turn) / 360);  // turn + 360 k is the first at or past turn1
        return turn + 360 * k <= turn2;
    };
    return (theta >= tilt1 && theta <= tilt2 && turnIn(psi)) || (-theta >= tilt1 && -theta <= tilt2 && turnIn(psi + 180));
}

// M directions of a spherical Fibonacci set over the upper hemisphere.
std::vector<TVector> Fibonacci(size_t m)
{
    std::vector<TVector> set;
    const double golden = (1 + std::sqrt(5.0)) / 2;
    for (size_t i = 0; i < m; ++i) {
        const double z = 1 - (double(i) + 0.5) / double(m);
        const double r = std::sqrt(1 - z * z), f = 2 * Pi * double(i) / golden;
        set.push_back({r * std::cos(f), r * std::sin(f), z});
    }
    return set;
}

std::vector<TVector> Within(const TArmRegion& region, const std::vector<TVector>& set)
{
    std::vector<TVector> inside;
    for (const TVector& d : set)
        if (Reaches(region, d))
            inside.push_back(d);
    return inside;
}

double CoveringRadius(const std::vector<TVector>& tests, const std::vector<TVector>& positions)
{
    double radius = 0;
    for (const TVector& t : tests) {
        double nearest = 180;
        for (const TVector& p : positions)
            nearest = std::min(nearest, Angle(t, p));
        radius = std::max(radius, nearest);
    }
    return radius;
}

double SmallestAngle(const std::vector<TVector>& positions)
{
    double nearest = -1;
    for (size_t i = 0; i < positions.size(); ++i)
        for (size_t j = i + 1; j < positions.size(); ++j) {
            const TVector& a = positions[i];
            const TVector& b = positions[j];
            nearest = std::max(nearest, a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
        }
    // The cosine loses the small angles; the chord keeps them.
    for (size_t i = 0; i < positions.size(); ++i)
        for (size_t j = i + 1; j < positions.size(); ++j) {
            const TVector& a = positions[i];
            const TVector& b = positions[j];
            if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] == nearest)
                return 2 * std::asin(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) / 2) / Degree;
        }
    return 180;
}

// The positions of a scan, in degrees, from the running sums of its steps.
std::vector<std::array<double, 2>> ScanPositions(const TLicz& scan)
{
    std::vector<std::array<double, 2>> positions;
    double v = 0, h = 0;
    for (const TScanStep& step : scan) {
        v += step.Vertical;
        h += step.Horizontal;
        positions.push_back({v * 180 - 90, h * 360});
    }
    return positions;
}

double Travel(const TLicz& scan)
{
    const TScanCover cover = ScanCover(scan);
    return cover.TiltTravel + cover.TurnTravel;
}

// The classic grid over the region with about N positions, spaced alike in tilt and turn.
std::array<float, 6> ClassicGrid(const TArmRegion& r, std::uint64_t n)
{
    const double tilts = std::fabs(r.TiltTo - r.TiltFrom), turns = std::fabs(r.TurnTo - r.TurnFrom);
    const double vc = std::max(2.0, std::round(std::sqrt(double(n) * tilts / turns)));
    const double hc = std::max(1.0, std::round(double(n) / vc));
    return {float(vc), float(r.TiltFrom), float(r.TiltTo), float(hc), float(r.TurnFrom), float(r.TurnTo)};
}

// The shortest of `rounds` runs of f, in seconds.
double Shortest(int rounds, const std::function<void()>& f)
{
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k < rounds; ++k) {
        const auto start = std::chrono::steady_clock::now();
        f();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const TRegionCase regions[] = {
        {"hemisphere -90..90 x 0..180", {-90, 90, 0, 180}},
        {"cap 0..45 x 0..360", {0, 45, 0, 360}},
        {"patch 20..70 x 0..90", {20, 70, 0, 90}},
        {"two sides -45..30 x 0..120", {-45, 30, 0, 120}},
    };
    const double hemisphere = 2 * Pi;

    std::printf("coverage and travel\n");
    std::printf("%-28s %6s %9s %9s %7s %8s %6s %9s %9s %7s %9s %7s\n", "region", "N", "cover", "fib",
                "ratio", "closest", "/cell", "travel", "MST", "ratio", "grid", "ratio");
    for (const TRegionCase& c : regions) {
        const double solidAngle = TRegionSky(c.region).SolidAngle();
        // Test directions: a dense Fibonacci set, at least 20,000 of them inside the region.
        const std::vector<TVector> tests =
            Within(c.region, Fibonacci(static_cast<size_t>(std::ceil(25000 * hemisphere / solidAngle))));
        for (const std::uint64_t n : {50, 200, 1000}) {
            TLicz scan;
            BuildRandomScan(scan, {static_cast<long double>(n), c.region});
            const auto arm = ScanPositions(scan);
            std::vector<TVector> positions;
            for (const auto& p : arm)
                positions.push_back(ArmDirection(p[0], p[1]));
            const double cover = CoveringRadius(tests, positions);

            // The Fibonacci set of the same density: N over the hemisphere, as many within the
            // region as its share of the hemisphere.
            const std::vector<TVector> fib =
                Within(c.region, Fibonacci(static_cast<size_t>(std::llround(double(n) * hemisphere / solidAngle))));
            const double fibCover = CoveringRadius(tests, fib);

            const double travel = Travel(scan);
            std::vector<TPoint> armPoints;
            for (const auto& p : arm)
                armPoints.push_back({p[0], p[1]});
            const double tree = SpanningTreeTravel(armPoints);
            const std::array<float, 6> g = ClassicGrid(c.region, n);
            TLicz grid;
            BuildScan(grid, g[0], g[1], g[2], g[3], g[4], g[5]);
            const double gridTravel = Travel(grid);
            const double closest = SmallestAngle(positions);
            std::printf("%-28s %6llu %8.3f° %8.3f° %7.3f %7.3f° %6.3f %9.0f %9.0f %7.3f %9.0f %7.3f  (grid %gx%g, fib %zu)\n",
                        c.name, static_cast<unsigned long long>(n), cover, fibCover, cover / fibCover, closest,
                        closest / (std::sqrt(solidAngle / double(n)) / Degree), travel, tree, travel / tree, gridTravel, travel / gridTravel,
                        double(g[0]), double(g[3]), fib.size());
        }
    }

    // The closest two positions against a cell's width, over regions of every kind, and the
    // least spacing that holds whatever the region.
    std::printf("\nspacing: the closest two positions, in cell widths and in degrees\n");
    const TRegionCase more[] = {
        {"hemisphere -90..90 x 0..180", {-90, 90, 0, 180}}, {"band -5..5 x 0..180", {-5, 5, 0, 180}},
        {"cap 0..45 x 0..360", {0, 45, 0, 360}},           {"patch 20..70 x 0..90", {20, 70, 0, 90}},
        {"two sides -45..30 x 0..120", {-45, 30, 0, 120}}, {"round -60..30 x 10..300", {-60, 30, 10, 300}},
        {"ring 80..90 x 0..360", {80, 90, 0, 360}},        {"far side -90..-10 x 0..90", {-90, -10, 0, 90}},
        {"start grid -80..80 x 0..180", {-80, 80, 0, 180}}, {"thin 0..2 x 0..360", {0, 2, 0, 360}},
        {"wide turns 10..20 x -720..720", {10, 20, -720, 720}}, {"small 30..35 x 40..45", {30, 35, 40, 45}},
        {"tall -90..90 x 0..10", {-90, 90, 0, 10}},
    };
    std::printf("%-30s %18s %18s\n", "region", "N = 1000", "N = 10000");
    for (const TRegionCase& c : more) {
        std::printf("%-30s", c.name);
        for (const std::uint64_t n : {1000, 10000}) {
            const double solidAngle = TRegionSky(InnerRegion(c.region)).SolidAngle();
            std::vector<TVector> positions;
            for (const TArmPosition& p : RandomPositions(c.region, n))
                positions.push_back(ArmDirection(p.Tilt, p.Turn));
            const double closest = SmallestAngle(positions);
            std::printf("  %6.3f (%7.4f°)", closest / (std::sqrt(solidAngle / double(n)) / Degree), closest);
        }
        std::printf("\n");
    }

    std::printf("\ntime (shortest of %d runs)\n", rounds);
    std::printf("%-28s %7s %12s %12s %10s %14s\n", "region", "N", "random", "classic", "ratio", "per position");
    for (const TRegionCase& c : {regions[0], regions[2]}) {
        for (const std::uint64_t n : {50, 200, 1000, 10000, 100000}) {
            TLicz scan, grid;
            const double random = Shortest(n >= 100000 ? 1 : rounds,
                                           [&] { BuildRandomScan(scan, {static_cast<long double>(n), c.region}); });
            const double classic = Shortest(rounds, [&] { BuildScan(grid, float(n), c.region.TiltFrom, c.region.TiltTo, 1,
                                                                     c.region.TurnFrom, c.region.TurnTo); });
            std::printf("%-28s %7llu %10.3f ms %10.4f ms %10.0f %11.2f us\n", c.name,
                        static_cast<unsigned long long>(n), random * 1e3, classic * 1e3, random / classic,
                        random * 1e6 / double(n));
        }
    }
}
