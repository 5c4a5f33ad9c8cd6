#pragma once
// Waiting for a condition in a test without an event loop (a window suite's WaitUntil in ui.h runs
// the loop meanwhile): the condition is checked again every few milliseconds until it holds.
//
//   ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(folder / "x.bmp"); }));

#include <chrono>
#include <functional>

namespace testsupport {

// True as soon as `done` holds; false when `timeout` passed first.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace testsupport
