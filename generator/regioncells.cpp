#include "generator/regioncells.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double Degree = Pi / 180;

// Bands are cut from the vertical outwards. A collar of a band that holds a cap starts where
// the cap ends.
void CutBand(const TSkyCell& band, std::uint64_t n, std::vector<TSkyCell>& cells)
{
    if (n == 0)
        return;
    const double area = SolidAngle(band);
    const bool roundTheVertical = band.PsiWidth >= 2 * Pi && band.ThetaFrom == 0;
    TSkyCell rest = band;
    if (roundTheVertical && n >= 2) {
        // The cap: one cell of the same solid angle as the others.
        const double capTheta = std::acos(1 - area / double(n) / (2 * Pi));
        cells.push_back({0, capTheta, band.PsiFrom, 2 * Pi, band.Side});
        rest.ThetaFrom = capTheta;
        --n;
    } else if (n == 1) {
        cells.push_back(band);
        return;
    }

    // Collars about as tall as a cell is wide; each collar takes the cells its solid angle is
    // worth, the fractions carried over to the next, and is then cut to hold exactly them.
    const double restArea = SolidAngle(rest);
    const double cellArea = restArea / double(n);
    const double side = std::sqrt(cellArea);
    const double height = rest.ThetaTo - rest.ThetaFrom;
    const std::uint64_t collars = std::max<std::uint64_t>(1, std::llround(height / side));
    const double cosFrom = std::cos(rest.ThetaFrom), cosTo = std::cos(rest.ThetaTo);

    std::uint64_t placed = 0;
    double carried = 0;
    double theta = rest.ThetaFrom;
    for (std::uint64_t k = 0; k < collars; ++k) {
        std::uint64_t count;
        if (k + 1 == collars) {
            count = n - placed;
        } else {
            const double top = rest.ThetaFrom + height * double(k) / double(collars);
            const double bottom = rest.ThetaFrom + height * double(k + 1) / double(collars);
            const double ideal = rest.PsiWidth * (std::cos(top) - std::cos(bottom)) / cellArea + carried;
            count = std::min<std::uint64_t>(n - placed, static_cast<std::uint64_t>(std::max(0.0, std::round(ideal))));
            carried = ideal - double(count);
        }
        if (count == 0)
            continue;  // too thin for a cell: its solid angle goes to the next collar
        placed += count;
        const double next = placed == n ? rest.ThetaTo
                                        : std::acos(cosFrom - (cosFrom - cosTo) * double(placed) / double(n));
        const double width = rest.PsiWidth / double(count);
        for (std::uint64_t j = 0; j < count; ++j)
            cells.push_back({theta, next, rest.PsiFrom + width * double(j), width, rest.Side});
        theta = next;
    }
}

}  // namespace

double SolidAngle(const TSkyCell& Cell)
{
    return Cell.PsiWidth * (std::cos(Cell.ThetaFrom) - std::cos(Cell.ThetaTo));
}

const char* RegionFault(const TArmRegion& Region)
{
    const auto within = [](double value, double limit) { return value >= -limit && value <= limit; };
    if (!within(Region.TiltFrom, 90) || !within(Region.TiltTo, 90))
        return "The tilts of a random scheme ('od', 'do') must be from -90 to 90";
    if (!within(Region.TurnFrom, 720) || !within(Region.TurnTo, 720))
        return "The turns of a random scheme ('od', 'do') must be from -720 to 720";
    // The fields' 32-bit floats may make a span typed as the least one a rounding short of it.
    const double least = LeastRegionSpan - 1e-4;
    if (!(std::fabs(Region.TiltTo - Region.TiltFrom) >= least && std::fabs(Region.TurnTo - Region.TurnFrom) >= least))
        return "A random scheme needs a region: 'od' and 'do' must differ by at least 0.001 degrees for the tilt "
               "and for the turn";
    return nullptr;
}

TRegionSky::TRegionSky(const TArmRegion& Region)
    : region{std::min(Region.TiltFrom, Region.TiltTo), std::max(Region.TiltFrom, Region.TiltTo),
             std::min(Region.TurnFrom, Region.TurnTo), std::max(Region.TurnFrom, Region.TurnTo)},
      turnFrom(region.TurnFrom * Degree),
      turnSpan(std::min(2 * Pi, (region.TurnTo - region.TurnFrom) * Degree))
{
    const double low = region.TiltFrom * Degree, high = region.TiltTo * Degree;
    using enum TArmSide;
    // The positive tilts reach their turns, the negative ones the turns half a turn on.
    const auto positive = [&](double from, double to) { return TSkyCell{from, to, turnFrom, turnSpan, Positive}; };
    const auto negative = [&](double from, double to) {
        return TSkyCell{from, to, turnFrom + Pi, turnSpan, Negative};
    };
    if (low >= 0) {
        bands.push_back(positive(low, high));
    } else if (high <= 0) {
        bands.push_back(negative(-high, -low));
    } else if (turnSpan < Pi) {
        // The two sides reach azimuths apart from each other; they meet only at the vertical.
        bands.push_back(positive(0, high));
        bands.push_back(negative(0, -low));
    } else {
        // Half a turn or more: near the vertical the two sides reach every azimuth between
        // them, and beyond the shorter side's tilt the longer side goes on alone.
        const double common = std::min(high, -low);
        bands.push_back({0, common, turnFrom, 2 * Pi, ByTurn});
        if (high > common)
            bands.push_back(positive(common, high));
        else if (-low > common)
            bands.push_back(negative(common, -low));
    }
}

double TRegionSky::SolidAngle() const
{
    double sum = 0;
    for (const TSkyCell& band : bands)
        sum += ::SolidAngle(band);
    return sum;
}

std::vector<TSkyCell> TRegionSky::Cells(std::uint64_t N) const
{
    // The bands share the cells by the largest remainders of their exact shares.
    const double total = SolidAngle();
    std::vector<std::uint64_t> counts(bands.size());
    std::vector<double> remainders(bands.size());
    std::uint64_t given = 0;
    for (size_t i = 0; i < bands.size(); ++i) {
        const double share = double(N) * ::SolidAngle(bands[i]) / total;
        counts[i] = std::min<std::uint64_t>(N - given, static_cast<std::uint64_t>(share));
        remainders[i] = share - double(counts[i]);
        given += counts[i];
    }
    while (given < N) {
        const size_t most = static_cast<size_t>(std::max_element(remainders.begin(), remainders.end()) - remainders.begin());
        ++counts[most];
        remainders[most] = -1;
        ++given;
    }

    std::vector<TSkyCell> cells;
    cells.reserve(N);
    for (size_t i = 0; i < bands.size(); ++i)
        CutBand(bands[i], counts[i], cells);
    return cells;
}

TArmPosition TRegionSky::ArmPosition(const TSkyCell& Cell, double Theta, double Psi) const
{
    bool positive = Cell.Side == TArmSide::Positive;
    if (Cell.Side == TArmSide::ByTurn)
        positive = Psi - turnFrom <= turnSpan;
    const double tilt = (positive ? Theta : -Theta) / Degree;
    const double turn = (positive ? Psi : Psi - Pi) / Degree;
    // Rounding in the change of units may not carry a position past the region's edge.
    return {std::clamp(tilt, region.TiltFrom, region.TiltTo), std::clamp(turn, region.TurnFrom, region.TurnTo)};
}

TArmPosition TRegionSky::Centre() const
{
    // The mean direction, from each band's integral of (sin t cos p, sin t sin p, cos t) over
    // its solid angle.
    double x = 0, y = 0, z = 0;
    for (const TSkyCell& band : bands) {
        const auto sine2 = [](double t) { return (t - std::sin(t) * std::cos(t)) / 2; };  // of sin^2
        const double across = sine2(band.ThetaTo) - sine2(band.ThetaFrom);
        x += across * (std::sin(band.PsiFrom + band.PsiWidth) - std::sin(band.PsiFrom));
        y += across * (std::cos(band.PsiFrom) - std::cos(band.PsiFrom + band.PsiWidth));
        const double s1 = std::sin(band.ThetaFrom), s2 = std::sin(band.ThetaTo);
        z += band.PsiWidth * (s2 * s2 - s1 * s1) / 2;
    }
    const double across = std::hypot(x, y);
    const double thetaMean = std::atan2(across, z);
    // A mean about the vertical has no azimuth of its own: the middle of the turns is taken.
    const double psiMean = across > 1e-12 * z ? std::atan2(y, x) : turnFrom + turnSpan / 2;

    // On each side of the arm, the turn nearest to the mean's azimuth, then the tilt nearest to
    // the mean at that turn: along a meridian the angle to the mean has one least value.
    TArmPosition best{};
    double bestCosine = -2;
    const auto side = [&](double from, double to, double azimuth, double sign) {
        double offset = std::fmod(psiMean - azimuth, 2 * Pi);
        if (offset < 0)
            offset += 2 * Pi;
        if (offset > turnSpan)
            offset = offset - turnSpan < 2 * Pi - offset ? turnSpan : 0;
        const double apart = std::cos(azimuth + offset - psiMean);
        const double theta = std::clamp(std::atan2(std::sin(thetaMean) * apart, std::cos(thetaMean)), from, to);
        const double cosine = std::sin(theta) * std::sin(thetaMean) * apart + std::cos(theta) * std::cos(thetaMean);
        if (cosine > bestCosine) {
            bestCosine = cosine;
            best = {sign * theta / Degree, region.TurnFrom + offset / Degree};
        }
    };
    const double low = region.TiltFrom * Degree, high = region.TiltTo * Degree;
    if (high >= 0)
        side(std::max(low, 0.0), high, turnFrom, 1);
    if (low < 0)
        side(std::max(-high, 0.0), -low, turnFrom + Pi, -1);
    return {std::clamp(best.Tilt, region.TiltFrom, region.TiltTo), std::clamp(best.Turn, region.TurnFrom, region.TurnTo)};
}
