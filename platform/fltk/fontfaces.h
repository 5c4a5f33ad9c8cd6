#pragma once
// Faces for text: which families are installed (through fontconfig), and the toolkit's font
// number for a family in a weight and slant. Families are named as style sheets name them; the
// generic "sans-serif", "serif" and "monospace" always stand for some installed face.

#include <FL/Enumerations.H>

#include <string>
#include <vector>

namespace platform {

// Whether a face of the family is installed (not merely a substitute fontconfig would give).
bool FamilyInstalled(const std::string& family);

// The first of `wanted` that is installed; `fallback` when none is.
std::string InstalledFamily(const std::vector<std::string>& wanted, const std::string& fallback);

// The toolkit's font for the family, bold and/or italic; made on first use and kept, so asking
// again gives the same number.
Fl_Font ToolkitFont(const std::string& family, bool bold, bool italic = false);

}  // namespace platform
