/*
 * Holds a colour picture in an off-screen framebuffer with one renderbuffer, and copies it to and
 * from other framebuffers. Resize comes first: the copies rely on the framebuffer and size it
 * sets, so they need its last result to be true. The tie in buffers resets names and size together
 * when the objects go. On Windows the framebuffer calls go through a table of looked-up pointers,
 * which lets the code after the platform branches serve both.
 */
#include "glpanel/keptpicture.h"

#include <type_traits>

#ifdef _WIN32
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// Windows' own OpenGL library has OpenGL 1.1 only: the framebuffer calls are the driver's,
// looked up by name the first time a picture is made, with its context current.
struct TFramebufferCalls {
    PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
    PFNGLBLITFRAMEBUFFERPROC BlitFramebuffer = nullptr;
    PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
    bool looked = false, complete = false;
};

TFramebufferCalls& Calls()
{
    static TFramebufferCalls calls;
    return calls;
}

bool FramebufferCalls()
{
    TFramebufferCalls& c = Calls();
    // The first lookup settles the answer, found or not; later calls don't search again.
    if (c.looked)
        return c.complete;
    const auto find = [](auto& call, const char* name) {
        call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(reinterpret_cast<void*>(wglGetProcAddress(name)));
        return call != nullptr;
    };
    // A single & evaluates every operand, so each pointer is looked up even after a miss, and one
    // miss makes the result false.
    c.complete = find(c.BindFramebuffer, "glBindFramebuffer") & find(c.BlitFramebuffer, "glBlitFramebuffer") &
                 find(c.GenFramebuffers, "glGenFramebuffers") & find(c.DeleteFramebuffers, "glDeleteFramebuffers") &
                 find(c.CheckFramebufferStatus, "glCheckFramebufferStatus") &
                 find(c.FramebufferRenderbuffer, "glFramebufferRenderbuffer") &
                 find(c.GenRenderbuffers, "glGenRenderbuffers") & find(c.DeleteRenderbuffers, "glDeleteRenderbuffers") &
                 find(c.BindRenderbuffer, "glBindRenderbuffer") & find(c.RenderbufferStorage, "glRenderbufferStorage");
    c.looked = true;
    return c.complete;
}

}  // namespace

// From here on each of these names reads its pointer from the table, so FramebufferCalls must have
// returned true before one is used.
#define glBindFramebuffer Calls().BindFramebuffer
#define glBlitFramebuffer Calls().BlitFramebuffer
#define glGenFramebuffers Calls().GenFramebuffers
#define glDeleteFramebuffers Calls().DeleteFramebuffers
#define glCheckFramebufferStatus Calls().CheckFramebufferStatus
#define glFramebufferRenderbuffer Calls().FramebufferRenderbuffer
#define glGenRenderbuffers Calls().GenRenderbuffers
#define glDeleteRenderbuffers Calls().DeleteRenderbuffers
#define glBindRenderbuffer Calls().BindRenderbuffer
#define glRenderbufferStorage Calls().RenderbufferStorage
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// The system's OpenGL library has the framebuffer calls.
bool FramebufferCalls()
{
    return true;
}

}  // namespace
#endif

namespace {

// Copies a Width x Height area from one framebuffer to another, keeping the bindings.
void Blit(GLuint source, GLuint target, int width, int height)
{
    // Drawing and reading have separate bindings, and both are replaced below, so both are saved.
    GLint drawn = 0, read = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawn));
}

}  // namespace

bool TKeptPicture::Resize(int Width, int Height)
{
    if (failed)
        return false;
    if (!FramebufferCalls()) {
        failed = true;
        return false;
    }
    // An unchanged size keeps the storage and its picture. Any other size, such as 401 x 300 after
    // 400 x 300, gets new storage with undefined contents, though the result is true as well.
    if (framebuffer != 0 && width == Width && height == Height)
        return true;
    // A picture no framebuffer of the context could hold is not kept, and the old one is given
    // back rather than kept beside it.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    // This refusal doesn't set failed: with a limit of 16384, a width of 20000 gives false, yet a
    // later 800 can succeed.
    if (Width <= 0 || Height <= 0 || Width > largest || Height > largest) {
        buffers.Release();
        return false;
    }
    // Tied before the names are generated, so no object exists without a release. A change of size
    // reuses the names and the tie.
    if (framebuffer == 0) {
        if (!buffers.TieToCurrent([this](bool Current) {
                if (Current) {
                    glDeleteFramebuffers(1, &framebuffer);
                    glDeleteRenderbuffers(1, &colour);
                }
                framebuffer = colour = 0;
                width = height = 0;
            }))
            return false;
        glGenFramebuffers(1, &framebuffer);
        glGenRenderbuffers(1, &colour);
    }
    GLint drawn = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawn);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Put back before the outcome is acted on, so success and failure both leave the caller's draw
    // binding in place.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(drawn));
    if (!complete) {
        buffers.Release();
        // Later calls give up at once instead of building and failing again, until Forget.
        failed = true;
        return false;
    }
    width = Width;
    height = Height;
    return true;
}

// Target is a framebuffer name, 0 being the context's default one. The picture lands at its lower
// left corner, unscaled.
void TKeptPicture::CopyTo(unsigned Target) const
{
    Blit(framebuffer, Target, width, height);
}

void TKeptPicture::CopyFrom(unsigned Source)
{
    Blit(Source, framebuffer, width, height);
}

// Clearing failed as well lets the next Resize start afresh.
void TKeptPicture::Forget()
{
    buffers.Release();
    failed = false;
}
