/*
 * Turns a tab's texts into a plan that knows its size before anything is built, so Work can be
 * weighed before Build is called; ForArm names the arm in errors.
 */
#include "generator/scanplan.h"

#include "generator/numbertext.h"
#include "platform/errors.h"

std::uint64_t TScanPlan::Work() const
{
    // 600 random positions count as 600 * 2048 = 1,228,800 classic steps.
    return random ? steps * RandomWorkPerPosition : steps;
}

void TScanPlan::Build(TLicz& Scan, const TProgress& Progress) const
{
    if (random)
        BuildRandomScan(Scan, fields, Progress);
    else
        BuildScan(Scan, grid[0], grid[1], grid[2], grid[3], grid[4], grid[5]);
}

TScanPlan PlanScan(bool Random, const std::string& Count, const TScanTexts& Grid, char Separator)
{
    TScanPlan plan;
    plan.random = Random;
    if (Random) {
        const long double count = ReadNumber(Count, Separator);
        const float tiltFrom = ReadFloat(Grid[1], Separator);
        const float tiltTo = ReadFloat(Grid[2], Separator);
        const float turnFrom = ReadFloat(Grid[4], Separator);
        const float turnTo = ReadFloat(Grid[5], Separator);
        plan.fields = {count, {tiltFrom, tiltTo, turnFrom, turnTo}};
        plan.steps = RandomCount(plan.fields);
    } else {
        for (size_t i = 0; i < Grid.size(); ++i)
            plan.grid[i] = ReadFloat(Grid[i], Separator);
        // The length follows from the two position counts alone, not the angles.
        plan.steps = ScanLength(plan.grid[0], plan.grid[3]);
    }
    return plan;
}

void ForArm(const std::string& Arm, const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const platform::EOutOfMemory&) {
        // Caught ahead of the general handler, so the memory error keeps its type and text.
        throw;
    } catch (const platform::Exception& error) {
        // A more specific type becomes plain platform::Exception here; exceptions not derived from
        // it pass through without the prefix.
        throw platform::Exception(Arm + ": " + error.what());
    }
}
