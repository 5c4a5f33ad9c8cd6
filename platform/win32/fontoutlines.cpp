// The label font on Windows: the face asked for made with CreateFontA, or the face carried
// beside the program where the system does not have the one asked for, and its glyphs built as
// solid outlines in display lists by wglUseFontOutlinesA.
#include "platform/fontoutlines.h"

#include "platform/win32/carriedfaces.h"
#include "platform/win32/widetext.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace platform {

class TOutlineFont {
public:
    ~TOutlineFont()
    {
        if (Font)
            DeleteObject(Font);
    }
    HFONT Font = nullptr;
    std::string Family;  // what the system made of the request
};

namespace {

// A big-endian number of `bytes` bytes at `at`; 0 past the end.
std::uint32_t BigEndian(const std::string& data, size_t at, int bytes)
{
    if (at + size_t(bytes) > data.size())
        return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | static_cast<unsigned char>(data[at + size_t(i)]);
    return value;
}

// The family name (name 1) of a TrueType face, from its Windows names (UTF-16, US English
// first); empty where it has none.
std::wstring FamilyName(const std::string& face)
{
    const std::uint32_t tables = BigEndian(face, 4, 2);
    for (std::uint32_t t = 0; t < tables; ++t) {
        const size_t record = 12 + size_t(t) * 16;
        if (face.compare(record, 4, "name") != 0)
            continue;
        const size_t table = BigEndian(face, record + 8, 4);
        const std::uint32_t count = BigEndian(face, table + 2, 2);
        const size_t strings = table + BigEndian(face, table + 4, 2);
        std::wstring found;
        for (std::uint32_t n = 0; n < count; ++n) {
            const size_t name = table + 6 + size_t(n) * 12;
            if (BigEndian(face, name, 2) != 3 || BigEndian(face, name + 6, 2) != 1)
                continue;
            const size_t length = BigEndian(face, name + 8, 2), at = strings + BigEndian(face, name + 10, 2);
            if (at + length > face.size())
                continue;
            std::wstring text;
            for (size_t i = 0; i + 1 < length; i += 2)
                text.push_back(wchar_t(BigEndian(face, at + i, 2)));
            if (BigEndian(face, name + 4, 2) == 0x409)
                return text;
            if (found.empty())
                found = text;
        }
        return found;
    }
    return {};
}

// The face name the system gave a font.
std::wstring FaceOf(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(dc, font);
    wchar_t name[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, name);
    SelectObject(dc, before);
    DeleteDC(dc);
    return name;
}

}  // namespace

std::string CarriedFontFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return win32::Utf8(path.substr(0, path.find_last_of(L"\\/") + 1) + L"fonts");
}

std::string AddCarriedFaces(const std::string& folder)
{
    static std::map<std::string, std::string> added;
    if (const auto known = added.find(folder); known != added.end())
        return known->second;
    std::string family;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(win32::Wide(folder), error)) {
        const std::filesystem::path& file = entry.path();
        if (_wcsicmp(file.extension().c_str(), L".ttf") != 0)
            continue;
        if (AddFontResourceExW(file.c_str(), FR_PRIVATE, nullptr) == 0 || !family.empty())
            continue;
        std::ifstream in(file, std::ios::binary);
        family = win32::Utf8(FamilyName(std::string(std::istreambuf_iterator<char>(in), {})));
    }
    added[folder] = family;
    return family;
}

TFontHandle CreateOutlineFont(const TLogFont& request, const std::string& carriedFolder)
{
    const std::string carried = AddCarriedFaces(carriedFolder);
    auto font = std::make_shared<TOutlineFont>();
    const auto make = [&](const std::wstring& face) {
        LOGFONTW wanted{};
        wanted.lfHeight = request.Height;
        wanted.lfWeight = request.Weight;
        wanted.lfItalic = request.Italic ? 255 : 0;
        wanted.lfUnderline = request.Underline ? 255 : 0;
        wanted.lfCharSet = DEFAULT_CHARSET;
        wanted.lfOutPrecision = OUT_TT_PRECIS;
        wanted.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        wanted.lfQuality = ANTIALIASED_QUALITY;
        face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
        return CreateFontIndirectW(&wanted);
    };
    // The name is in the system's code page, as the programs' texts are.
    font->Font = CreateFontA(request.Height, 0, 0, 0, request.Weight, request.Italic ? 255 : 0,
                             request.Underline ? 255 : 0, 0, DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, 0, request.FaceName.c_str());
    std::wstring face = font->Font ? FaceOf(font->Font) : std::wstring();
    std::wstring asked(request.FaceName.size(), L'\0');
    asked.resize(size_t(MultiByteToWideChar(CP_ACP, 0, request.FaceName.data(), int(request.FaceName.size()),
                                            asked.data(), int(asked.size()))));
    // The system put another face in its place: the carried one looks as the labels are meant to.
    if (!carried.empty() && _wcsicmp(face.c_str(), asked.c_str()) != 0) {
        if (HFONT replacement = make(win32::Wide(carried))) {
            if (font->Font)
                DeleteObject(font->Font);
            font->Font = replacement;
            face = FaceOf(replacement);
        }
    }
    font->Family = win32::Utf8(face);
    return font;
}

bool FontLoaded(const TFontHandle& font)
{
    return font && font->Font;
}

std::string FontFamily(const TFontHandle& font)
{
    return FontLoaded(font) ? font->Family : std::string();
}

bool UseFontOutlines(const TFontHandle& font, unsigned first, unsigned count, GLuint listBase, float deviation,
                     float extrusion, int format, TGlyphMetricsFloat* metrics)
{
    static_assert(sizeof(GLYPHMETRICSFLOAT) == sizeof(TGlyphMetricsFloat));
    // The glyphs are built from the font selected into the current context's device context.
    HDC dc = wglGetCurrentDC();
    if (!FontLoaded(font) || !dc || listBase == 0 || format != WGL_FONT_POLYGONS)
        return false;
    HGDIOBJ before = SelectObject(dc, font->Font);
    std::vector<GLYPHMETRICSFLOAT> measures(count);
    const bool built =
        wglUseFontOutlinesA(dc, first, count, listBase, deviation, extrusion, format, measures.data()) != FALSE;
    // The font is not needed once the lists exist: the device context gets its own back.
    SelectObject(dc, before);
    if (metrics)
        for (unsigned i = 0; i < count; ++i)
            metrics[i] = {measures[i].gmfBlackBoxX, measures[i].gmfBlackBoxY,
                          {measures[i].gmfptGlyphOrigin.x, measures[i].gmfptGlyphOrigin.y},
                          measures[i].gmfCellIncX, measures[i].gmfCellIncY};
    return built;
}

}  // namespace platform
