#pragma once
// The picture of the view as a file: the frame drawn again into the current draw buffer, read
// back and laid out as a 24-bit bitmap. The window's "Zapisz obraz" and the command line's
// snapshot both make their file here, so the same view gives the same bytes.

#include "viewer/scene.h"

#include <string>

// Draws the frame of `In` (In.Width x In.Height pixels, the viewport set to cover them) through
// `Frames` into the current draw buffer and returns its pixels as the bytes of a picture file.
// The rendering context the model was built in is current.
std::string DrawPicture(TSceneFrames& Frames, const TViewerModel& Model, const TSceneInputs& In);
