#pragma once
// The picture of the view drawn without showing the window, for documentation and scripts.

#include "viewer/commandline.h"

#include <ostream>

// Builds the window hidden, sets its sliders and camera as asked, draws the frame twice (the
// second time lit as on the screen) at the asked size into an off-screen target of the panel's
// context, and writes it as "Zapisz obraz" does. Needs the application object. Returns 0, or 1
// after printing the error on `Errors`; on error no file is created or changed.
int RunSnapshot(const TSnapshotRequest& Request, std::ostream& Errors);
