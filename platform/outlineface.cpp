// Finding the face for a font request (the carried faces first, then the desktop's through
// fontconfig) and reading glyph outlines and advances from it with FreeType.
#include "platform/outlineface.h"

#include "platform/codepage1250.h"
#include "platform/pathnames.h"
#include "platform/posix/readahead.h"
#include "platform/utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <string_view>

namespace platform {

class TOutlineFont {
public:
    TOutlineFont() = default;
    TOutlineFont(const TOutlineFont&) = delete;
    TOutlineFont& operator=(const TOutlineFont&) = delete;
    ~TOutlineFont()
    {
        if (Face)
            FT_Done_Face(Face);
        if (Library)
            FT_Done_FreeType(Library);
    }

    FT_Library Library = nullptr;
    FT_Face Face = nullptr;  // null when nothing loaded
    std::string File;
    bool Embolden = false;  // bold asked for, the face has no bold design
    bool Slant = false;     // italic asked for, the face is upright
    bool Underline = false;
};

namespace {

std::string Utf8FromCp1250(const std::string& text)
{
    std::string result;
    for (const char c : text) {
        const char32_t u = Cp1250ToUnicode(static_cast<unsigned char>(c));
        if (u == 0)
            continue;
        AppendUtf8(result, u);
    }
    return result;
}

// The file and face index fontconfig chooses for the request from `config`'s faces (null: the
// desktop's configuration). False when it finds none.
bool Match(FcConfig* config, const TLogFont& request, std::string& file, int& index)
{
    std::string family = Utf8FromCp1250(request.FaceName);
    // An empty face name asks for the default face, which is a sans face here as elsewhere.
    if (family.empty())
        family = "sans-serif";
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, request.Weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, request.Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return false;
    FcChar8* path = nullptr;
    bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
    if (found) {
        file = reinterpret_cast<const char*>(path);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
            index = 0;
    }
    FcPatternDestroy(match);
    return found;
}

// Whether the file's name is that of an outline face file (.ttf, .otf, ...; in any case).
bool FaceFileName(std::string_view name)
{
    static constexpr std::array<std::string_view, 8> suffixes = {".ttf", ".otf", ".ttc", ".otc",
                                                                 ".pfa", ".pfb", ".woff", ".woff2"};
    return std::any_of(suffixes.begin(), suffixes.end(), [name](std::string_view suffix) {
        return name.size() > suffix.size() &&
               std::equal(suffix.begin(), suffix.end(), name.end() - suffix.size(), [](char wanted, char given) {
                   return std::tolower(static_cast<unsigned char>(given)) == wanted;
               });
    });
}

// The faces in `folder`, as a configuration of their own; null when it holds none.
FcConfig* CarriedFaces(const std::string& folder)
{
    if (folder.empty() || access(folder.c_str(), R_OK | X_OK) != 0)
        return nullptr;
    FcConfig* config = FcConfigCreate();
    if (!config)
        return nullptr;
    // File by file: a folder scan would want a cache, and the disc has no place for one. Only the
    // face files: from a CD drive each other file (the licence) would cost a seek. Each is read
    // in one pass first: fontconfig and FreeType then read its tables from memory, where from a
    // drive each table they look at would cost a seek.
    if (DIR* entries = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(entries)) {
            if (entry->d_name[0] == '.' || !FaceFileName(entry->d_name))
                continue;
            const std::string file = folder + "/" + entry->d_name;
            ReadAhead(file.c_str());
            FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
        }
        closedir(entries);
    }
    FcFontSet* faces = FcConfigGetFonts(config, FcSetApplication);
    if (!faces || faces->nfont == 0) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

bool Load(TOutlineFont& font, const std::string& file, int index)
{
    FT_Face face = nullptr;
    if (FT_New_Face(font.Library, file.c_str(), index, &face) != 0)
        return false;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        FT_Done_Face(face);
        return false;
    }
    // Characters are looked up by their Unicode code.
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    font.Face = face;
    font.File = file;
    return true;
}

}  // namespace

std::string CarriedFontFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    return ExtractFilePath(std::string_view(path, size_t(length))) + "fonts";
}

TFontHandle CreateOutlineFont(const TLogFont& request, const std::string& carriedFolder)
{
    auto font = std::make_shared<TOutlineFont>();
    font->Underline = request.Underline;
    if (FT_Init_FreeType(&font->Library) != 0) {
        font->Library = nullptr;
        return font;
    }
    std::string file;
    int index = 0;
    if (FcConfig* carried = CarriedFaces(carriedFolder)) {
        if (Match(carried, request, file, index))
            Load(*font, file, index);
        FcConfigDestroy(carried);
    }
    if (!font->Face && Match(nullptr, request, file, index))
        Load(*font, file, index);
    if (font->Face) {
        font->Embolden = request.Weight >= 600 && !(font->Face->style_flags & FT_STYLE_FLAG_BOLD);
        font->Slant = request.Italic && !(font->Face->style_flags & FT_STYLE_FLAG_ITALIC);
    }
    return font;
}

bool FontLoaded(const TFontHandle& font)
{
    return font && font->Face;
}

std::string FontFamily(const TFontHandle& font)
{
    return FontLoaded(font) && font->Face->family_name ? font->Face->family_name : std::string();
}

std::string FontFile(const TFontHandle& font)
{
    return FontLoaded(font) ? font->File : std::string();
}

bool FontBold(const TFontHandle& font)
{
    return FontLoaded(font) && (font->Embolden || (font->Face->style_flags & FT_STYLE_FLAG_BOLD));
}

bool FontItalic(const TFontHandle& font)
{
    return FontLoaded(font) && (font->Slant || (font->Face->style_flags & FT_STYLE_FLAG_ITALIC));
}

bool FontUnderline(const TFontHandle& font)
{
    return FontLoaded(font) && font->Underline;
}

namespace {

TPointD Point(const FT_Vector* v)
{
    return {double(v->x), double(v->y)};
}

int MoveTo(const FT_Vector* to, void* path)
{
    static_cast<TOutlinePath*>(path)->push_back({TOutlineStep::Move, {}, {}, Point(to)});
    return 0;
}

int LineTo(const FT_Vector* to, void* path)
{
    static_cast<TOutlinePath*>(path)->push_back({TOutlineStep::Line, {}, {}, Point(to)});
    return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* path)
{
    static_cast<TOutlinePath*>(path)->push_back({TOutlineStep::Quadratic, Point(control), {}, Point(to)});
    return 0;
}

int CubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* path)
{
    static_cast<TOutlinePath*>(path)->push_back({TOutlineStep::Cubic, Point(control1), Point(control2), Point(to)});
    return 0;
}

}  // namespace

TGlyphOutline GlyphOutline(const TFontHandle& font, char32_t character)
{
    TGlyphOutline outline;
    if (!FontLoaded(font))
        return outline;
    FT_Face face = font->Face;
    // A character the face lacks shows the face's missing-glyph shape (glyph 0).
    const FT_UInt glyph = FT_Get_Char_Index(face, character);
    outline.Em = face->units_per_EM;
    outline.UnderlineThickness = std::max<double>(face->underline_thickness, 1);
    // The face gives the middle of its underline stroke.
    outline.UnderlineTop = face->underline_position + outline.UnderlineThickness / 2;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return outline;
    FT_GlyphSlot slot = face->glyph;
    outline.Advance = double(slot->metrics.horiAdvance);
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return outline;
    if (font->Embolden) {
        // As the desktop's own faces are made bold: every stroke thicker by a 24th of the em.
        const FT_Pos strength = face->units_per_EM / 24;
        FT_Outline_EmboldenXY(&slot->outline, strength, strength);
        outline.Advance += double(strength);
    }
    if (font->Slant) {
        // Leaning right by 12 degrees.
        FT_Matrix shear = {0x10000, 0x0366A, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    const FT_Outline_Funcs steps = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    FT_Outline_Decompose(&slot->outline, &steps, &outline.Path);
    return outline;
}

}  // namespace platform
