#include "generator/randomscan.h"

#include "generator/shorttour.h"
#include "platform/errors.h"
#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>
#include <unordered_map>

namespace {

constexpr double Degree = std::numbers::pi / 180;
constexpr float CountLimit = 2147483648.0f;  // 2^31
// Positions closer than this cannot be told apart reliably once written as 32-bit steps.
constexpr double NearestSpacing = 0.01;  // degrees

// The fixed random source (SplitMix64), started from the same state for every scheme.
class TRandomSource {
public:
    // A number in [0, 1) with 53 random bits.
    double Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        z ^= z >> 31;
        return double(z >> 11) * 0x1p-53;
    }

private:
    std::uint64_t state = 0;
};

using TVector = std::array<double, 3>;

TVector Direction(double theta, double psi)
{
    const double s = std::sin(theta);
    return {s * std::cos(psi), s * std::sin(psi), std::cos(theta)};
}

double Dot(const TVector& a, const TVector& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The positions placed so far, bucketed in space by cubes of side `size`, so that those within
// `size` of a direction are found among the 27 cubes about it.
class TPlacedDirections {
public:
    TPlacedDirections(double size, std::uint64_t n) : size(size)
    {
        directions.reserve(n);
        next.reserve(n);
        heads.reserve(n);
    }

    void Add(const TVector& d)
    {
        const std::uint32_t index = static_cast<std::uint32_t>(directions.size());
        directions.push_back(d);
        auto [head, fresh] = heads.try_emplace(Key(Cube(d[0]), Cube(d[1]), Cube(d[2])), index);
        next.push_back(fresh ? None : head->second);
        head->second = index;
    }

    // The cosine of the angle to the nearest direction within `size` (chord), or the cosine
    // that `size` stands for when there is none so near.
    double NearestCosine(const TVector& d) const
    {
        double nearest = 1 - size * size / 2;
        const std::int64_t cx = Cube(d[0]), cy = Cube(d[1]), cz = Cube(d[2]);
        for (std::int64_t x = cx - 1; x <= cx + 1; ++x)
            for (std::int64_t y = cy - 1; y <= cy + 1; ++y)
                for (std::int64_t z = cz - 1; z <= cz + 1; ++z) {
                    const auto head = heads.find(Key(x, y, z));
                    if (head == heads.end())
                        continue;
                    for (std::uint32_t i = head->second; i != None; i = next[i])
                        nearest = std::max(nearest, Dot(d, directions[i]));
                }
        return nearest;
    }

private:
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
    std::int64_t Cube(double coordinate) const { return static_cast<std::int64_t>(std::floor(coordinate / size)); }
    static std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        const auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
        return part(x) << 42 | part(y) << 21 | part(z);
    }

    double size;
    std::vector<TVector> directions;
    std::vector<std::uint32_t> next;  // the next direction in the same cube
    std::unordered_map<std::uint64_t, std::uint32_t> heads;
};

}  // namespace

std::uint64_t RandomCount(const TRandomFields& Fields)
{
    if (!(Fields.Count >= 1.0f && Fields.Count < CountLimit))
        throw platform::Exception("'Liczba' must be from 1 to 2147483520");
    if (const char* fault = RegionFault(Fields.Region))
        throw platform::Exception(fault);
    const auto n = static_cast<std::uint64_t>(Fields.Count);
    const double spacing = std::sqrt(TRegionSky(Fields.Region).SolidAngle() / double(n)) / Degree;
    if (spacing < NearestSpacing)
        throw platform::Exception("'Liczba' is too large for the region: its positions would lie closer than a "
                                  "hundredth of a degree");
    return n;
}

std::vector<TArmPosition> RandomPositions(const TArmRegion& Region, std::uint64_t N)
{
    const TRegionSky sky(Region);
    const std::vector<TSkyCell> cells = sky.Cells(N);
    // Neighbours are looked for within about two cells' width: farther ones never decide.
    const double spacing = std::sqrt(sky.SolidAngle() / double(N));
    TPlacedDirections placed(std::min(2.0, 2 * spacing), N);

    TRandomSource random;
    std::vector<TArmPosition> positions;
    positions.reserve(N);
    for (const TSkyCell& cell : cells) {
        const double cosFrom = std::cos(cell.ThetaFrom), cosTo = std::cos(cell.ThetaTo);
        double bestCosine = 2, bestTheta = 0, bestPsi = 0;
        TVector best{};
        for (int k = 0; k < RandomCandidates; ++k) {
            // Uniform in solid angle: the azimuth and the cosine of theta are uniform.
            const double psi = cell.PsiFrom + cell.PsiWidth * random.Next();
            const double theta = std::acos(std::clamp(cosFrom - (cosFrom - cosTo) * random.Next(), -1.0, 1.0));
            const TVector d = Direction(theta, psi);
            const double cosine = placed.NearestCosine(d);
            if (cosine < bestCosine) {
                bestCosine = cosine;
                bestTheta = theta;
                bestPsi = psi;
                best = d;
            }
        }
        placed.Add(best);
        positions.push_back(sky.ArmPosition(cell, bestTheta, bestPsi));
    }
    return positions;
}

void BuildRandomScan(TLicz& Scan, const TRandomFields& Fields)
{
    const std::uint64_t n = RandomCount(Fields);
    // On Linux a too large allocation may succeed and the process be killed on first touch, so
    // the size is checked against what the process can really take before allocating.
    if (n > platform::AvailableMemory() / RandomBytesPerPosition)
        throw platform::EOutOfMemory();

    TLicz steps;
    try {
        const std::vector<TArmPosition> positions = RandomPositions(Fields.Region, n);
        std::vector<TPoint> points(n);
        for (std::uint64_t i = 0; i < n; ++i)
            points[i] = {positions[i].Tilt, positions[i].Turn};
        const std::vector<std::uint32_t> order =
            ShortTour(points, NearestPoint(points, {Fields.Region.TiltFrom, Fields.Region.TurnFrom}));

        // Each move is taken from the running sums of the steps before it, as the preview and
        // the apparatus add them up, so that rounding does not pile up along the tour.
        steps.reserve(n);
        float tilt = 0, turn = 0;
        for (const std::uint32_t i : order) {
            const double v = (positions[i].Tilt + 90.0) / 180.0, h = positions[i].Turn / 360.0;
            const TScanStep step{static_cast<float>(v - double(tilt)), static_cast<float>(h - double(turn))};
            steps.push_back(step);
            tilt += step.Vertical;
            turn += step.Horizontal;
        }
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfMemory();
    }
    Scan.swap(steps);
}
