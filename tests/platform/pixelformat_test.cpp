// Pixel formats: the GLX attributes a descriptor asks with, and what a context made from them
// really has.

#include "platform/fltk/glxcontext.h"
#include "platform/x11/pixelformat.h"

#include <gtest/gtest.h>
// After the test framework: the X headers' macros would stand in its way.
#include <GL/gl.h>
#include <GL/glx.h>

#include <string>

namespace {

// The descriptor the OpenGL panels use, with the buffers changed per case.
platform::PixelFormatDescriptor Descriptor(bool doubleBuffered, std::uint8_t depth, std::uint8_t stencil)
{
    // The braces zero every field not set below. The auxiliary buffers therefore start at none,
    // and the last test changes just that one.
    platform::PixelFormatDescriptor pfd{};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = platform::PFD_DRAW_TO_WINDOW | platform::PFD_SUPPORT_OPENGL |
                  (doubleBuffered ? platform::PFD_DOUBLEBUFFER : 0);
    pfd.iPixelType = platform::PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cRedBits = pfd.cGreenBits = pfd.cBlueBits = pfd.cAlphaBits = 8;
    pfd.cDepthBits = depth;
    pfd.cStencilBits = stencil;
    pfd.iLayerType = platform::PFD_MAIN_PLANE;
    return pfd;
}

// The list mixes two kinds of entries. GLX_RGBA and GLX_DOUBLEBUFFER stand alone, while the sizes
// are followed by their value, and None ends the list. A value put after a standalone entry would
// be read as the next attribute.
TEST(PixelFormat, ThePanelsFormatAsksForItsBuffersExactly)
{
    const std::vector<int> expected = {GLX_RGBA,       GLX_RED_SIZE,   8, GLX_GREEN_SIZE,   8, GLX_BLUE_SIZE, 8,
                                       GLX_ALPHA_SIZE, 8,              GLX_DEPTH_SIZE,      16, GLX_STENCIL_SIZE,
                                       1,              GLX_DOUBLEBUFFER, None};
    EXPECT_EQ(platform::GlxAttributes(Descriptor(true, 16, 1)), expected);
}

TEST(PixelFormat, ContextGetsTheBuffersTheDescriptorAsksFor)
{
    const struct {
        bool doubleBuffered;
        std::uint8_t depth, stencil;
    } cases[] = {
        {true, 16, 1},  // the panels' own
        {true, 24, 8},
        {false, 24, 0},
        {false, 16, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "double " << c.doubleBuffered << ", depth " << int(c.depth)
                                        << ", stencil " << int(c.stencil));
        std::string why;
        const auto context =
            platform::TGLXContext::Create(platform::GlxAttributes(Descriptor(c.doubleBuffered, c.depth, c.stencil)), why);
        ASSERT_NE(context, nullptr) << why;
        // The queries below need a current context, and Create is expected to have made it so.
        ASSERT_TRUE(context->IsCurrent());

        // A query that fails leaves its variable alone, so starting at -1 makes it fail the
        // comparisons below instead of passing by chance.
        GLint depth = -1, stencil = -1, red = -1, alpha = -1;
        GLboolean doubleBuffered = GL_FALSE;
        glGetIntegerv(GL_DEPTH_BITS, &depth);
        glGetIntegerv(GL_STENCIL_BITS, &stencil);
        glGetIntegerv(GL_RED_BITS, &red);
        glGetIntegerv(GL_ALPHA_BITS, &alpha);
        glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));  // the fixed pipeline's queries exist
        // Sizes are compared as minimums because GLX may choose a visual with more bits than asked
        // for, say 24 bits of depth for 16. Double buffering has to match exactly.
        EXPECT_GE(depth, c.depth);
        EXPECT_GE(stencil, c.stencil);
        EXPECT_GE(red, 8);
        EXPECT_GE(alpha, 8);
        EXPECT_EQ(doubleBuffered == GL_TRUE, c.doubleBuffered);

        // The fixed pipeline is there: immediate mode and display lists work.
        const GLuint list = glGenLists(1);
        // GL_COMPILE records the commands without drawing them. Errors are read after the list is
        // closed, since glGetError may not be called between glBegin and glEnd.
        glNewList(list, GL_COMPILE);
        glBegin(GL_POINTS);
        glVertex2f(0, 0);
        glEnd();
        glEndList();
        EXPECT_TRUE(glIsList(list));
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST(PixelFormat, AFormatNoVisualHasGivesNoContextAndSaysWhy)
{
    platform::PixelFormatDescriptor pfd = Descriptor(true, 16, 1);
    // Asking for 200 auxiliary buffers is what makes the choice of a visual fail; the rest of the
    // descriptor is the one that works above. Create must then return null and fill in the reason.
    pfd.cAuxBuffers = 200;
    std::string why;
    EXPECT_EQ(platform::TGLXContext::Create(platform::GlxAttributes(pfd), why), nullptr);
    EXPECT_EQ(why, "ekran nie ma trybu obrazu, jakiego potrzebuje OpenGL");
}

}  // namespace
