#pragma once
// The faces carried beside the program ("<program's folder>/fonts", see outlineface.h) made
// known to the program alone (FR_PRIVATE), so that a label face the system lacks ("Verdana" on
// a stripped Windows or under Wine) is taken from there. A program does it at start, before it
// makes any font; the first outline font made does it too, where the program has not.

#include <string>

namespace platform {

// Adds the TrueType faces in `folder` (once for each folder) and returns the family name of the
// first one, UTF-8; empty where the folder holds none that the system takes.
std::string AddCarriedFaces(const std::string& folder);

}  // namespace platform
