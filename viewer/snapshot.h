#pragma once
// The picture of the view drawn without showing the window, for documentation and scripts.

#include "viewer/commandline.h"

#include <ostream>

// Builds the window without putting it on the screen, sets its sliders and camera as asked,
// draws the frame twice (the second time lit as on the screen) at the asked size into the
// panel's back buffer (or an off-screen target where the platform has none), and writes it as
// "Zapisz obraz" does. Needs the application object. Returns 0, or 1
// after printing the error on `Errors`; on error no file is created or changed.
int RunSnapshot(const TSnapshotRequest& Request, std::ostream& Errors);
