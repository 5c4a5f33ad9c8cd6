#pragma once
// How far a long piece of work has come, for those who wait for it.

#include <functional>

// Told the share of the work done, from 0 to 1, now and then as it goes on; may be empty.
using TProgress = std::function<void(double Done)>;

// The progress of a part of the work, the share from `From` to `To` of the whole.
inline TProgress ProgressPart(const TProgress& Whole, double From, double To)
{
    if (!Whole)
        return {};
    return [Whole, From, To](double done) { Whole(From + (To - From) * done); };
}
