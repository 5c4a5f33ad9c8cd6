#include "viewer/camera.h"

#include <algorithm>

namespace camera {

namespace {

double Limit(double value, double low, double high)
{
    // First the upper limit, then the lower one, as the handlers do.
    value = std::min(value, high);
    return std::max(value, low);
}

}  // namespace

float DragAngle(float Angle, int Last, int Now)
{
    // Wide enough that no two screen coordinates overflow it.
    const long long moved = static_cast<long long>(Last) - Now;
    return static_cast<float>(Limit(Angle - moved * 0.3, MinAngle, MaxAngle));
}

float WheelDistance(float Distance, int WheelDelta)
{
    const int steps = WheelDelta / 30;
    return static_cast<float>(Limit(double(Distance) + steps, MinDistance, MaxDistance));
}

float LimitAngle(double Angle)
{
    return static_cast<float>(Limit(Angle, MinAngle, MaxAngle));
}

float LimitDistance(double Distance)
{
    return static_cast<float>(Limit(Distance, MinDistance, MaxDistance));
}

int LimitTilt(long long Position)
{
    return static_cast<int>(std::clamp<long long>(Position, MinTilt, MaxTilt));
}

int LimitTurn(long long Position)
{
    return static_cast<int>(std::clamp<long long>(Position, MinTurn, MaxTurn));
}

}  // namespace camera
