#pragma once
// The viewer's camera arithmetic: turning the scene by dragging the mouse, zooming by the wheel,
// and the ranges of the camera fields and of the arm sliders. Plain functions of plain values,
// so that the window's handlers only store what these return.

namespace camera {

// The limits the camera fields are kept within.
inline constexpr float MinAngle = -180, MaxAngle = 180;
inline constexpr float MinDistance = 5, MaxDistance = 30;

// The start view.
inline constexpr float StartDistance = 20, StartAngleZ = -45, StartAngleX = -45;

// One step of a drag along one axis: the angle turned by 0.3 degrees per pixel that the mouse
// moved from `Last` to `Now`, then limited to -180..180. The pixel difference is formed as an
// integer, the rest in double precision; the result is rounded to a float when stored.
float DragAngle(float Angle, int Last, int Now);

// A wheel turn: the delta divided by 30 as integers, truncated toward zero (a notch of 120 gives
// 4, less than 30 gives nothing), added to the distance, then limited to 5..30.
float WheelDistance(float Distance, int WheelDelta);

// Limits for the camera and sliders given from outside the window (the command line).
float LimitAngle(double Angle);
float LimitDistance(double Distance);

// The sliders' ranges: tilt -90..90, turn -360..360.
inline constexpr int MinTilt = -90, MaxTilt = 90;
inline constexpr int MinTurn = -360, MaxTurn = 360;
int LimitTilt(long long Position);
int LimitTurn(long long Position);

}  // namespace camera
