#pragma once
// OpenGL objects (display lists, framebuffers) belong to the rendering context they were made
// in. TContextObjects ties an owner's objects to that context: their release runs once, either
// when the owner lets them go (Release, or the owner's end) or when the context ends first.
// It runs with that context current (Current true) and deletes the objects; where the context
// cannot be made current any more (Current false) it only forgets their names. Either way the
// names are never used in another context. Whatever context was current before a release is
// current again after it. The tie cannot be copied, so neither can an owner that holds one.
//
//   Lists.Tie(panel.DC(), [this](bool Current) {
//       if (Current)
//           glDeleteLists(ListBase, 255);
//       ListBase = 0;
//   });

#include <functional>

namespace platform {
class TRenderingContext;
}
struct TPanelDC;

class TContextObjects {
public:
    TContextObjects() = default;
    ~TContextObjects() { Release(); }
    TContextObjects(const TContextObjects&) = delete;
    TContextObjects& operator=(const TContextObjects&) = delete;

    // Ties `release` to the panel's context (made current now, so the objects can be made
    // after this). False, and nothing tied, when the panel has no context or it cannot be made
    // current. A release tied before is run first.
    bool Tie(const TPanelDC& DC, std::function<void(bool Current)> release);
    // Ties `release` to the context current now; false when none is.
    bool TieToCurrent(std::function<void(bool Current)> release);

    // Runs the release now, with its context current. Nothing when nothing is tied.
    void Release();

    // Whether a release is waiting (objects exist in a living context).
    bool Tied() const { return bool(m_release); }
    // The context the objects live in; null when nothing is tied.
    platform::TRenderingContext* Context() const { return m_release ? m_context : nullptr; }

private:
    bool TieTo(platform::TRenderingContext* context, std::function<void(bool Current)> release);

    platform::TRenderingContext* m_context = nullptr;  // cleared when it ends
    int m_ending = 0;                                   // the wish to hear of its end
    std::function<void(bool Current)> m_release;
};
