// OpenGL objects tied to the context that made them, with two panels and so two contexts that
// share nothing: a release runs in its own context and leaves the current one current; a context
// that ends first takes the objects with it and the tie forgets them; a kept picture's buffers
// go the same way.

#include "glpanel/contextobjects.h"
#include "glpanel/keptpicture.h"
#include "platform/fltk/oglpanel.h"
#include "platform/renderingcontext.h"

#include "panelwindow.h"
#include "ui.h"

#include <FL/Fl_Window.H>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using platform::TRenderingContext;

namespace {

// A panel alone in a window, and so a context of its own.
struct ContextWindow : testsupport::PanelWindow<TOGLPanel> {
    ContextWindow() : testsupport::PanelWindow<TOGLPanel>(60, 60, 160, 120) {}
    TRenderingContext* Context() const { return panel->DC().Context; }
};

// One display list made in the current context.
GLuint MakeList()
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glBegin(GL_POINTS);
    glVertex2f(0, 0);
    glEnd();
    glEndList();
    return list;
}

// Ties a list of the panel's context: the release records whether its context was current and
// deletes the list where it can.
struct TiedList {
    TContextObjects tie;
    GLuint list = 0;
    std::vector<bool> released;  // Current, per release
    TRenderingContext* currentAtRelease = nullptr;

    bool Make(const TPanelDC& dc)
    {
        if (!tie.Tie(dc, [this](bool Current) {
                released.push_back(Current);
                currentAtRelease = TRenderingContext::Current();
                if (Current)
                    glDeleteLists(list, 1);
                list = 0;
            }))
            return false;
        list = MakeList();
        return true;
    }
};

TEST(ContextObjects, AReleaseRunsInItsOwnContextAndTheCurrentOneStaysCurrent)
{
    ContextWindow a, b;
    TiedList first, second;
    ASSERT_TRUE(first.Make(a.panel->DC()));
    ASSERT_TRUE(second.Make(b.panel->DC()));
    const GLuint firstName = first.list;
    EXPECT_EQ(first.tie.Context(), a.Context());
    EXPECT_EQ(TRenderingContext::Current(), b.Context());
    ASSERT_TRUE(glIsList(second.list));

    first.tie.Release();
    EXPECT_EQ(first.released, std::vector<bool>{true});
    EXPECT_EQ(first.currentAtRelease, a.Context());
    EXPECT_FALSE(first.tie.Tied());
    EXPECT_EQ(TRenderingContext::Current(), b.Context());
    EXPECT_TRUE(glIsList(second.list)) << "the other context's list went too";
    ASSERT_TRUE(a.Context()->MakeCurrent());
    EXPECT_FALSE(glIsList(firstName));

    // Once only: the tie's own end has nothing left to release.
    first.tie.Release();
    EXPECT_EQ(first.released.size(), 1u);
}

TEST(ContextObjects, AContextThatEndsFirstTakesItsObjectsAndTheTieForgetsThem)
{
    ContextWindow a;
    auto b = std::make_unique<ContextWindow>();
    b->Show();  // its window exists, and goes with it
    ASSERT_FALSE(HasFatalFailure());
    TiedList tied;
    ASSERT_TRUE(tied.Make(b->panel->DC()));
    TRenderingContext* const ending = b->Context();
    ASSERT_TRUE(a.Context()->MakeCurrent());

    b.reset();
    ASSERT_EQ(tied.released, std::vector<bool>{true}) << "released while its context could be made current";
    EXPECT_EQ(tied.currentAtRelease, ending);
    EXPECT_FALSE(tied.tie.Tied());
    EXPECT_EQ(tied.tie.Context(), nullptr);
    EXPECT_EQ(TRenderingContext::Current(), a.Context());

    // The tie's own end later touches nothing.
    tied.tie.Release();
    EXPECT_EQ(tied.released.size(), 1u);
}

TEST(ContextObjects, NothingIsTiedWithoutAContext)
{
    ContextWindow a;
    Fl_Window designing(160, 120);
    designing.end();
    TOGLPanel_safe design(&designing, 0, 0, 160, 120, /*designing=*/true);
    TContextObjects tie;
    int releases = 0;
    EXPECT_FALSE(tie.Tie(design.DC(), [&](bool) { ++releases; }));
    a.Context()->DoneCurrent();
    EXPECT_FALSE(tie.TieToCurrent([&](bool) { ++releases; }));
    EXPECT_FALSE(tie.Tied());
    ASSERT_TRUE(a.Context()->MakeCurrent());
    EXPECT_TRUE(tie.TieToCurrent([&](bool) { ++releases; }));
    EXPECT_EQ(tie.Context(), a.Context());
    tie.Release();
    EXPECT_EQ(releases, 1);
}

TEST(KeptPicture, KeepsPixelsAndItsBuffersGoWithTheirContext)
{
    auto window = std::make_unique<ContextWindow>();
    window->Show();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(window->Context()->MakeCurrent());

    TKeptPicture picture;
    ASSERT_TRUE(picture.Resize(32, 16));
    ASSERT_TRUE(picture.Ready());
    // Red into the window's back buffer, kept, then cleared away and brought back.
    glViewport(0, 0, 160, 120);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    picture.CopyFrom(0);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    picture.CopyTo(0);
    GLubyte inside[4] = {}, outside[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(31, 15, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, inside);
    glReadPixels(32, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, outside);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[2], 0);
    EXPECT_EQ(outside[0], 0);
    EXPECT_EQ(outside[2], 255);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Larger than any framebuffer: refused, and the old buffers given back.
    GLint largest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    EXPECT_FALSE(picture.Resize(largest + 1, 16));
    EXPECT_FALSE(picture.Ready());
    ASSERT_TRUE(picture.Resize(32, 16));

    window.reset();
    EXPECT_FALSE(picture.Ready()) << "buffers of a context that has ended";
    EXPECT_EQ(picture.Framebuffer(), 0u);
}

}  // namespace
