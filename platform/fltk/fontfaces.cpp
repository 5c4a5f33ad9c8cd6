#include "platform/fltk/fontfaces.h"

#include <FL/Fl.H>

#include <fontconfig/fontconfig.h>

#include <deque>
#include <map>
#include <mutex>
#include <strings.h>
#include <tuple>

namespace platform {

namespace {

bool Generic(const std::string& family)
{
    for (const char* name : {"sans-serif", "serif", "monospace", "sans", "mono"})
        if (strcasecmp(family.c_str(), name) == 0)
            return true;
    return false;
}

}  // namespace

bool FamilyInstalled(const std::string& family)
{
    if (family.empty())
        return false;
    if (Generic(family))
        return true;
    static std::mutex lock;
    static std::map<std::string, bool> known;
    std::lock_guard guard(lock);
    if (const auto found = known.find(family); found != known.end())
        return found->second;
    bool installed = false;
    if (FcInit()) {
        // The families of the faces installed under that name, among all the names a face has.
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
        if (FcFontSet* faces = FcFontList(nullptr, pattern, objects)) {
            installed = faces->nfont > 0;
            FcFontSetDestroy(faces);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
    }
    known[family] = installed;
    return installed;
}

std::string InstalledFamily(const std::vector<std::string>& wanted, const std::string& fallback)
{
    for (const std::string& family : wanted)
        if (FamilyInstalled(family))
            return family;
    return fallback;
}

Fl_Font ToolkitFont(const std::string& family, bool bold, bool italic)
{
    // The toolkit keeps the name's pointer: the names live as long as the program.
    static std::deque<std::string> names;
    static std::map<std::tuple<std::string, bool, bool>, Fl_Font> fonts;
    static Fl_Font next = FL_FREE_FONT;
    const auto key = std::make_tuple(family, bold, italic);
    if (const auto found = fonts.find(key); found != fonts.end())
        return found->second;
    // The first letter tells the toolkit the weight and slant: " " plain, "B" bold, "I" italic,
    // "P" both; fontconfig finds the face from the rest.
    const char style = bold && italic ? 'P' : bold ? 'B' : italic ? 'I' : ' ';
    names.push_back(style + family);
    const Fl_Font font = next++;
    Fl::set_font(font, names.back().c_str());
    fonts[key] = font;
    return font;
}

}  // namespace platform
