/*
 * Draws one frame, reads its pixels back and has them laid out as a bitmap file.
 */
#include "viewer/picture.h"

#include "viewer/bitmapfile.h"

#include <GL/gl.h>

#include <cstdint>
#include <vector>

std::string DrawPicture(TSceneFrames& Frames, const TViewerModel& Model, const TSceneInputs& In)
{
    glViewport(0, 0, In.Width, In.Height);
    Frames.Draw(Model, In, In.Width, In.Height);
    // Rows tightly packed, whatever the width.
    std::vector<std::uint8_t> pixels(std::size_t(In.Width) * std::size_t(In.Height) * 3);
    // With the default alignment of 4, a row 5 pixels wide would take 16 bytes instead of 15 and
    // overrun the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, In.Width, In.Height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return bitmapfile::FromGLRows(In.Width, In.Height, pixels.data());
}
