// What the OpenGL driver learns of a window that is gone: a driver loaded later asks the X
// library for the window's size, and gets a size it can draw, not the garbage of a failed request.

#include <gtest/gtest.h>

// The X headers come after the test framework, whose names their macros would clash with.
#include <FL/Fl.H>
#include <FL/x.H>

#include <dlfcn.h>

namespace {

using TGetGeometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                                unsigned*);

int Ignore(Display*, XErrorEvent*)
{
    return 0;
}

TEST(GoneWindow, ReadsAsOnePixelToALibraryLoadedLater)
{
    fl_open_display();
    // Looked up as a library loaded at run time (the OpenGL driver) finds it.
    const auto getGeometry = reinterpret_cast<TGetGeometry>(dlsym(RTLD_DEFAULT, "XGetGeometry"));
    ASSERT_NE(getGeometry, nullptr);

    const Window gone = XCreateSimpleWindow(fl_display, RootWindow(fl_display, fl_screen), 0, 0, 300, 200, 0, 0, 0);
    Window root;
    int x, y;
    unsigned width, height, border, depth;
    ASSERT_TRUE(getGeometry(fl_display, gone, &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 300u);
    EXPECT_EQ(height, 200u);

    XDestroyWindow(fl_display, gone);
    XSync(fl_display, False);
    const auto previous = XSetErrorHandler(Ignore);
    // Garbage in the fields the failed request would leave alone.
    x = y = 77777;
    width = height = border = depth = 0xdeadbeef;
    EXPECT_FALSE(getGeometry(fl_display, gone, &root, &x, &y, &width, &height, &border, &depth));
    XSync(fl_display, False);
    XSetErrorHandler(previous);
    EXPECT_EQ(width, 1u);
    EXPECT_EQ(height, 1u);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
}

}  // namespace
