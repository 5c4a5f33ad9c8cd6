#include "generator/randomscan.h"

#include "generator/numbertext.h"
#include "generator/randomsource.h"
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
constexpr long double CountLimit = 2147483648.0L;  // 2^31

platform::Exception TooDense()
{
    return platform::Exception("'Liczba' is too large for the region: its positions would lie closer than a "
                               "hundredth of a degree");
}

// Four roundings of a 32-bit float of the magnitude `largest`, the largest on its axis.
double Roundings(double largest)
{
    const float value = static_cast<float>(largest);
    return 4 * (double(std::nextafter(value, std::numeric_limits<float>::infinity())) - double(value));
}

// The most positions that fit in the region LeastSpacing apart: the caps of half that angle about
// them do not overlap, and lie within that angle of the region's directions.
double MostPositions(const TRegionSky& sky)
{
    const double r = LeastSpacing / 2 * Degree;
    double room = 0;
    for (const TSkyCell& band : sky.Bands()) {
        const double from = std::max(0.0, band.ThetaFrom - r), to = band.ThetaTo + r;
        // Within r of the band, the azimuth strays at most asin(sin r / sin theta) from it.
        double width = 2 * std::numbers::pi;
        if (from > 0)
            width = std::min(width, band.PsiWidth + 2 * std::asin(std::min(1.0, std::sin(r) / std::sin(from))));
        room += width * (std::cos(from) - std::cos(to));
    }
    return room / (2 * std::numbers::pi * (1 - std::cos(r)));
}

// What the file's reader takes a step to be: the 32-bit float of its text.
float AsRead(float step)
{
    char text[NumberTextCapacity];
    return ReadFloat({text, FormatNumber(step, '.', text)}, '.');
}

// One axis's position, as the file's reader may add up the steps: in 32-bit floats, as the
// apparatus's software may, and in doubles, as --check does.
struct TRunningSum {
    float single = 0;
    double wide = 0;

    // The step that takes both sums to the 32-bit float nearest `target`. The 32-bit sum lands on
    // that float; the double sum, whose distance from it is the rounding the 32-bit sums have
    // made, is brought back by up to almost half a float's rounding each step (the step is
    // aimed from that much past the 32-bit sum, which then rounds by as much the other way), so
    // the two never drift apart.
    float StepTo(double target)
    {
        const float goal = static_cast<float>(target);
        constexpr float infinity = std::numeric_limits<float>::infinity();
        const double half = 0.45 * std::min(double(std::nextafter(goal, infinity)) - double(goal),
                                            double(goal) - double(std::nextafter(goal, -infinity)));
        const double from = double(single) + std::clamp(wide - double(single), -half, half);
        const float step = AsRead(static_cast<float>(double(goal) - from));
        single += step;
        wide += step;
        return step;
    }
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
// `size` of a direction are found among the 27 cubes about it. Position k is the one of cell k.
class TPlacedDirections {
public:
    static constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

    TPlacedDirections(double size, std::uint64_t n) : size(size)
    {
        directions.reserve(n);
        next.reserve(n);
        heads.reserve(n);
    }

    void Add(const TVector& d)
    {
        directions.push_back(d);
        next.push_back(None);
        Link(static_cast<std::uint32_t>(directions.size() - 1));
    }

    // Puts position `index` at `d` instead.
    void Move(std::uint32_t index, const TVector& d)
    {
        const auto head = heads.find(KeyOf(directions[index]));
        if (head->second == index) {
            head->second = next[index];
        } else {
            std::uint32_t i = head->second;
            while (next[i] != index)
                i = next[i];
            next[i] = next[index];
        }
        if (head->second == None)
            heads.erase(head);
        directions[index] = d;
        Link(index);
    }

    // The cosine of the angle from `d` to the nearest position within `size` (chord), leaving
    // out position `skip`, or the cosine that `size` stands for when there is none so near.
    double NearestCosine(const TVector& d, std::uint32_t skip = None) const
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
                        if (i != skip)
                            nearest = std::max(nearest, Dot(d, directions[i]));
                }
        return nearest;
    }

    const TVector& operator[](std::uint32_t index) const { return directions[index]; }

private:
    std::int64_t Cube(double coordinate) const { return static_cast<std::int64_t>(std::floor(coordinate / size)); }
    static std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z)
    {
        const auto part = [](std::int64_t v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
        return part(x) << 42 | part(y) << 21 | part(z);
    }
    std::uint64_t KeyOf(const TVector& d) const { return Key(Cube(d[0]), Cube(d[1]), Cube(d[2])); }

    void Link(std::uint32_t index)
    {
        auto [head, fresh] = heads.try_emplace(KeyOf(directions[index]), index);
        next[index] = fresh ? None : head->second;
        head->second = index;
    }

    double size;
    std::vector<TVector> directions;
    std::vector<std::uint32_t> next;  // the next position in the same cube
    std::unordered_map<std::uint64_t, std::uint32_t> heads;
};

}  // namespace

std::uint64_t RandomCount(const TRandomFields& Fields)
{
    if (!(Fields.Count >= 1 && Fields.Count < CountLimit))
        throw platform::Exception("'Liczba' must be from 1 to 2147483647");
    if (const char* fault = RegionFault(Fields.Region))
        throw platform::Exception(fault);
    const auto n = static_cast<std::uint64_t>(Fields.Count);
    if (n > 1 && double(n) > MostPositions(TRegionSky(InnerRegion(Fields.Region))))
        throw TooDense();
    return n;
}

TArmRegion InnerRegion(const TArmRegion& Region)
{
    const double tilt = 180 * Roundings(std::max(Region.TiltFrom, Region.TiltTo) / 180 + 0.5);
    const double turn = 360 * Roundings(std::max(std::fabs(Region.TurnFrom), std::fabs(Region.TurnTo)) / 360);
    return {std::min(Region.TiltFrom, Region.TiltTo) + tilt, std::max(Region.TiltFrom, Region.TiltTo) - tilt,
            std::min(Region.TurnFrom, Region.TurnTo) + turn, std::max(Region.TurnFrom, Region.TurnTo) - turn};
}

std::vector<TArmPosition> RandomPositions(const TArmRegion& Region, std::uint64_t N, const TProgress& Progress)
{
    const TRegionSky sky(InnerRegion(Region));
    if (N == 1)
        return {sky.Centre()};
    const std::vector<TSkyCell> cells = sky.Cells(N);
    // Neighbours are looked for within about two cells' width, and at least as far as the least
    // spacing: farther ones never decide.
    const double spacing = std::sqrt(sky.SolidAngle() / double(N));
    const double least = std::cos(LeastSpacing * Degree);
    TPlacedDirections placed(std::min(2.0, std::max(2 * spacing, 1.5 * LeastSpacing * Degree)), N);
    const auto tell = [&](double done) {
        if (Progress)
            Progress(done);
    };

    TRandomSource random(0);
    // Of RandomCandidates random directions of the cell, uniform in solid angle (the azimuth and
    // the cosine of theta are uniform), the one farthest from the other positions, if it is
    // farther than `bound` (a cosine).
    struct TChoice {
        double cosine, theta, psi;
        TVector direction;
    };
    const auto farthest = [&](const TSkyCell& cell, double bound, std::uint32_t self) {
        const double cosFrom = std::cos(cell.ThetaFrom), cosTo = std::cos(cell.ThetaTo);
        TChoice best{bound, 0, 0, {}};
        for (int k = 0; k < RandomCandidates; ++k) {
            const double psi = cell.PsiFrom + cell.PsiWidth * random.Next();
            const double theta = std::acos(std::clamp(cosFrom - (cosFrom - cosTo) * random.Next(), -1.0, 1.0));
            const TVector d = Direction(theta, psi);
            const double cosine = placed.NearestCosine(d, self);
            if (cosine < best.cosine)
                best = {cosine, theta, psi, d};
        }
        return best;
    };

    // Cell by cell, each position keeps away from those placed before it.
    std::vector<TArmPosition> positions;
    positions.reserve(N);
    for (const TSkyCell& cell : cells) {
        if (positions.size() % 4096 == 0)
            tell(0.5 * double(positions.size()) / double(N));
        TChoice choice = farthest(cell, 2, TPlacedDirections::None);
        for (int round = 1; choice.cosine > least && round < RandomCandidateRounds; ++round)
            if (const TChoice more = farthest(cell, choice.cosine, TPlacedDirections::None); more.cosine < choice.cosine)
                choice = more;
        if (choice.cosine > least)
            throw TooDense();
        placed.Add(choice.direction);
        positions.push_back(sky.ArmPosition(cell, choice.theta, choice.psi));
    }
    // Once more, now that the cells placed later have their positions too: a new candidate
    // takes a position's place where it lies farther from all the others.
    for (std::uint32_t k = 0; k < N; ++k) {
        if (k % 4096 == 0)
            tell(0.5 + 0.5 * double(k) / double(N));
        const double current = placed.NearestCosine(placed[k], k);
        const TChoice choice = farthest(cells[k], current, k);
        if (choice.cosine < current) {
            placed.Move(k, choice.direction);
            positions[k] = sky.ArmPosition(cells[k], choice.theta, choice.psi);
        }
    }
    return positions;
}

TLicz RandomSteps(const std::vector<TArmPosition>& Positions, const std::vector<std::uint32_t>& Order)
{
    TLicz steps;
    steps.reserve(Order.size());
    TRunningSum tilt, turn;
    for (const std::uint32_t i : Order)
        steps.push_back({tilt.StepTo((Positions[i].Tilt + 90.0) / 180.0), turn.StepTo(Positions[i].Turn / 360.0)});
    return steps;
}

void BuildRandomScan(TLicz& Scan, const TRandomFields& Fields, const TProgress& Progress)
{
    const std::uint64_t n = RandomCount(Fields);
    // On Linux a too large allocation may succeed and the process be killed on first touch, so
    // the size is checked against what the process can really take before allocating.
    if (n > platform::AvailableMemory() / RandomBytesPerPosition)
        throw platform::EOutOfMemory();

    TLicz steps;
    try {
        // Placing the positions takes about a third of the time, ordering them the rest.
        const std::vector<TArmPosition> positions = RandomPositions(Fields.Region, n, ProgressPart(Progress, 0, 0.3));
        std::vector<TPoint> points(n);
        for (std::uint64_t i = 0; i < n; ++i)
            points[i] = {positions[i].Tilt, positions[i].Turn};
        const std::vector<std::uint32_t> order =
            ShortTour(points, NearestPoint(points, {Fields.Region.TiltFrom, Fields.Region.TurnFrom}),
                      ProgressPart(Progress, 0.3, 1));
        steps = RandomSteps(positions, order);
    } catch (const std::bad_alloc&) {
        throw platform::EOutOfMemory();
    }
    if (Progress)
        Progress(1);
    Scan.swap(steps);
}
