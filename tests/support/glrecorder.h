#pragma once
// Records the OpenGL calls that the code under test makes while recording is on: the calls a
// display list may hold and those that would change state inside one. Each call still goes on
// to the real OpenGL library. (The test program defines these functions itself, so the code
// linked into it calls them instead of the library's.)

#include <string>
#include <vector>

struct TGLCall {
    std::string Name;
    std::vector<double> Args;
    bool operator==(const TGLCall&) const = default;
};

namespace glrecorder {
void Start();
std::vector<TGLCall> Stop();
}  // namespace glrecorder
