#pragma once
// A picture kept beside a panel's frame: an off-screen RGBA colour buffer of the current
// rendering context (an OpenGL 3.0 framebuffer object) that a frame can be drawn into or copied
// into, and whose pixels are later copied back onto a frame unchanged. The generator's preview
// grows its picture in one; the viewer keeps its settled frame in one. Its buffers belong to
// the context that was current when it was first made: released with that context current when
// the picture goes or forgets them, or with the context when that ends first. Not copyable.

#include "glpanel/contextobjects.h"

class TKeptPicture {
public:
    // Makes the picture Width x Height pixels (its content is then undefined). False when the
    // context can give no such buffer (the picture then stays unusable), or when no framebuffer
    // of the context could be that large (the picture is then unusable until a smaller size).
    bool Resize(int Width, int Height);
    bool Ready() const { return framebuffer != 0; }
    // The picture's framebuffer name, for drawing into it.
    unsigned Framebuffer() const { return framebuffer; }

    // Copy the whole picture onto the framebuffer `Target` (0: the window's), or the same area
    // of `Source` into the picture. Both leave the framebuffer bindings as they found them.
    void CopyTo(unsigned Target) const;
    void CopyFrom(unsigned Source);

    // Lets the buffers go (a new context comes, or the old one's state is not to be trusted):
    // the next Resize makes them anew in the context current then.
    void Forget();

private:
    unsigned framebuffer = 0, colour = 0;
    int width = 0, height = 0;
    bool failed = false;
    TContextObjects buffers;  // declared last: released first
};
