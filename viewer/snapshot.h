#pragma once
// The picture of the view drawn without any window, for documentation and scripts.

#include "viewer/commandline.h"

#include <ostream>

// Draws the view with the sliders and camera asked for, at the asked size, into a buffer of an
// OpenGL context that needs no display (EGL), the frame twice (the second time lit as on the
// screen), and writes it as "Zapisz obraz" does. Returns 0, or 1 after printing the error on
// `Errors`; on error no file is created or changed.
int RunSnapshot(const TSnapshotRequest& Request, std::ostream& Errors);
