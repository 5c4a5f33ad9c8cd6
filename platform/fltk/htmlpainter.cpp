/*
 * Serves litehtml's callbacks with FLTK calls: it measures text and pictures while a document is
 * built and laid out, then paints when the document is drawn. Measurements are divided by Scale
 * and painted positions multiplied by it, so both phases need the same Scale. NewPage has to run
 * before a document is built, because building already asks for style sheets relative to m_page.
 * The pointers create_font hands out come back to text_width and draw_text as font handles. Clips
 * set during drawing are counted, and EndDrawing closes those left over.
 */
#include "platform/fltk/htmlpainter.h"

#include "platform/fltk/fontfaces.h"
#include "platform/pageaddress.h"

#include <FL/Fl.H>
#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::fltk {

namespace {

// The families of a font-family list, quotes and blanks taken off.
std::vector<std::string> Families(const std::string& list)
{
    std::vector<std::string> families;
    size_t start = 0;
    // The last piece puts end at list.size(), so start becomes size + 1 and the loop stops. Empty
    // pieces, as in "Arial,,serif" or after a trailing comma, fail the npos test below and are
    // dropped; an empty list gives no families.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string family = list.substr(start, end - start);
        const size_t first = family.find_first_not_of(" \t\"'");
        const size_t last = family.find_last_not_of(" \t\"'");
        if (first != std::string::npos)
            families.push_back(family.substr(first, last - first + 1));
        start = end + 1;
    }
    return families;
}

// Alpha is not passed on. draw_text, draw_background and draw_borders skip alpha 0 before they
// call this; any other alpha paints solid.
void SetColor(const litehtml::web_color& color)
{
    fl_color(color.red, color.green, color.blue);
}

}  // namespace

THtmlPainter::THtmlPainter()
{
    // Pictures drawn smaller or larger than they are keep their look.
    Fl_Image::RGB_scaling(FL_RGB_SCALING_BILINEAR);
}

THtmlPainter::~THtmlPainter() = default;

void THtmlPainter::NewPage(const std::string& file)
{
    m_page = file;
    m_title.clear();
    // The count that import_css holds against MaxStyleSheets starts afresh with each page.
    m_styleSheets = 0;
    // This frees the pictures with their scaled copies, so a pointer from Picture must not be kept
    // across pages.
    m_images.clear();
}

int THtmlPainter::X(int x) const
{
    return OriginX + int(std::lround(x * Scale));
}

int THtmlPainter::Y(int y) const
{
    return OriginY + int(std::lround(y * Scale));
}

// Both edges are rounded and the size is their difference, so boxes that touch in CSS pixels touch
// in the window. At Scale 1.5 and origin 0, a box at 1 of width 1 covers 2 to 3, and its neighbour
// at 2 covers 3 to 5; rounding the widths by themselves would make the first one overlap.
void THtmlPainter::Rect(const litehtml::position& pos, int& x, int& y, int& w, int& h) const
{
    x = X(pos.x);
    y = Y(pos.y);
    w = X(pos.x + pos.width) - x;
    h = Y(pos.y + pos.height) - y;
}

void THtmlPainter::EndDrawing()
{
    // Pops just the clips counted by set_clip and del_clip, so a clip the caller pushed around the
    // page stays in force.
    for (; m_clips > 0; --m_clips)
        fl_pop_clip();
}

litehtml::uint_ptr THtmlPainter::create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                             unsigned int decoration, litehtml::font_metrics* fm)
{
    const std::string family = InstalledFamily(Families(faceName ? faceName : ""), "sans-serif");
    const bool bold = weight >= 600;
    const bool slanted = italic == litehtml::fontStyleItalic;
    const int pixels = std::max(1, int(std::lround(size * Scale)));
    // The key holds the window's pixels, not the CSS size, so a change of Scale leads to another
    // entry. Decoration is part of it because draw_text learns the decoration from the font handle
    // alone.
    const auto key = std::make_tuple(family, pixels, int(bold), int(slanted), decoration);
    TFont* font = nullptr;
    if (const auto found = m_fontIndex.find(key); found != m_fontIndex.end()) {
        font = found->second;
    } else {
        const Fl_Font face = ToolkitFont(family, bold, slanted);
        fl_font(face, pixels);
        int dx = 0, dy = 0, w = 0, h = 0;
        fl_text_extents("x", dx, dy, w, h);
        m_fonts.push_back({face, pixels, fl_descent(), h, decoration});
        // A deque does not move its elements on push_back, so this pointer stays good as the index
        // entry and as the engine's handle. A vector would break both when it grows.
        font = &m_fonts.back();
        m_fontIndex[key] = font;
    }
    if (fm) {
        // A font found in the index has not been selected yet, and fl_height() measures the
        // current font.
        fl_font(font->font, font->size);
        fm->height = int(std::lround(fl_height() / Scale));
        fm->descent = int(std::lround(font->descent / Scale));
        // Taken as the difference, not rounded by itself, so that ascent and descent add up to
        // exactly the line height.
        fm->ascent = fm->height - fm->descent;
        fm->x_height = std::max(1, int(std::lround(font->xHeight / Scale)));
        // Blanks are drawn as text when the font is decorated, so that an underline runs on
        // between the words.
        fm->draw_spaces = slanted || decoration != litehtml::font_decoration_none;
    }
    return reinterpret_cast<litehtml::uint_ptr>(font);
}

void THtmlPainter::delete_font(litehtml::uint_ptr)
{
    // Faces are kept for the pages after this one.
}

int THtmlPainter::text_width(const char* text, litehtml::uint_ptr hFont)
{
    const auto* font = reinterpret_cast<const TFont*>(hFont);
    fl_font(font->font, font->size);
    // Measured at the size really drawn, then brought back to CSS pixels: at Scale 1.5, a word 100
    // pixels wide in the window counts as 67.
    return int(std::lround(fl_width(text) / Scale));
}

void THtmlPainter::draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                             const litehtml::position& pos)
{
    if (color.alpha == 0)
        return;
    const auto* font = reinterpret_cast<const TFont*>(hFont);
    fl_font(font->font, font->size);
    SetColor(color);
    const int x = X(pos.x);
    // The box's bottom is scaled first and the descent taken off after, because the descent is
    // already in the window's pixels.
    const int baseline = Y(pos.bottom()) - font->descent;
    fl_draw(text, x, baseline);
    if (font->decoration == litehtml::font_decoration_none)
        return;
    const int width = int(std::lround(fl_width(text)));
    const int thickness = std::max(1, int(std::lround(Scale)));
    // The decorations are bits, so one text may carry several lines; each is tested by itself.
    if (font->decoration & litehtml::font_decoration_underline)
        fl_rectf(x, baseline + thickness, width, thickness);
    if (font->decoration & litehtml::font_decoration_linethrough)
        fl_rectf(x, baseline - font->xHeight / 2, width, thickness);
    if (font->decoration & litehtml::font_decoration_overline)
        fl_rectf(x, Y(pos.y), width, thickness);
}

int THtmlPainter::pt_to_px(int pt) const
{
    // There are 96 CSS pixels and 72 points to the inch: 12pt gives 16. Scale is left out, since
    // create_font applies it later.
    return int(std::lround(pt * 96.0 / 72.0));
}

int THtmlPainter::get_default_font_size() const
{
    return 16;
}

const char* THtmlPainter::get_default_font_name() const
{
    return "sans-serif";
}

void THtmlPainter::draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker)
{
    int x, y, w, h;
    Rect(marker.pos, x, y, w, h);
    // A marker that names a picture never falls back to a shape: if the picture cannot be had,
    // nothing is drawn.
    if (!marker.image.empty()) {
        if (TPageImage* image = Picture(marker.image, marker.baseurl ? marker.baseurl : ""))
            DrawPicture(*image, x, y, w, h);
        return;
    }
    SetColor(marker.color);
    switch (marker.marker_type) {
    case litehtml::list_style_type_circle:
        fl_arc(x, y, w, h, 0, 360);
        break;
    case litehtml::list_style_type_square:
        fl_rectf(x, y, w, h);
        break;
    case litehtml::list_style_type_none:
        break;
    default:
        fl_pie(x, y, w, h, 0, 360);
        break;
    }
}

THtmlPainter::TPageImage* THtmlPainter::Picture(const std::string& src, const std::string& baseurl)
{
    if (!Locate)
        return nullptr;
    // Addresses without a base of their own are taken relative to the page's file.
    const std::optional<std::string> file = Locate(src, baseurl.empty() ? m_page : baseurl);
    if (!file)
        return nullptr;
    // The entry stays even when reading fails, so a missing or broken picture is tried once per
    // page and not on each draw. Map entries do not move, so the returned pointer holds until
    // NewPage.
    auto [entry, added] = m_images.try_emplace(*file);
    TPageImage& image = entry->second;
    if (added) {
        image.picture = ReadPngPicture(*file);
        // Fl_RGB_Image uses the pixel array in place and does not copy it. The picture must
        // therefore outlive natural and keep its buffer, which is why both sit in the same
        // TPageImage.
        if (image.picture)
            image.natural = std::make_unique<Fl_RGB_Image>(image.picture->rgba.data(), image.picture->width,
                                                           image.picture->height, 4);
    }
    return image.picture ? &image : nullptr;
}

void THtmlPainter::DrawPicture(TPageImage& image, int x, int y, int w, int h)
{
    if (w <= 0 || h <= 0)
        return;
    Fl_Image* shown = image.natural.get();
    if (w != image.picture->width || h != image.picture->height) {
        // One scaled copy is kept for each size drawn, in the window's pixels, so repainting and
        // tiling do not scale again. The copies go with the page.
        std::unique_ptr<Fl_Image>& sized = image.sized[{w, h}];
        if (!sized)
            sized.reset(image.natural->copy(w, h));
        shown = sized.get();
    }
    shown->draw(x, y);
}

void THtmlPainter::load_image(const char* src, const char* baseurl, bool)
{
    if (src)
        Picture(src, baseurl ? baseurl : "");
}

void THtmlPainter::get_image_size(const char* src, const char* baseurl, litehtml::size& sz)
{
    const TPageImage* image = src ? Picture(src, baseurl ? baseurl : "") : nullptr;
    // The picture's own pixels count as CSS pixels here, and the scaling comes at drawing. A
    // picture that cannot be had takes up 0 x 0.
    sz.width = image ? image->picture->width : 0;
    sz.height = image ? image->picture->height : 0;
}

void THtmlPainter::draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg)
{
    int cx, cy, cw, ch;
    Rect(bg.clip_box, cx, cy, cw, ch);
    if (cw <= 0 || ch <= 0)
        return;
    if (bg.color.alpha != 0) {
        SetColor(bg.color);
        fl_rectf(cx, cy, cw, ch);
    }
    if (bg.image.empty())
        return;
    TPageImage* image = Picture(bg.image, bg.baseurl);
    if (!image)
        return;
    int x, y, w, h;
    Rect(litehtml::position(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height), x, y, w, h);
    if (w <= 0 || h <= 0)
        return;
    fl_push_clip(cx, cy, cw, ch);
    const bool acrossX = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
    const bool acrossY = bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
    // Tiles from the first one that reaches into the clip box.
    const int firstX = acrossX ? x - ((x - cx) / w + (x > cx ? 1 : 0)) * w : x;
    const int firstY = acrossY ? y - ((y - cy) / h + (y > cy ? 1 : 0)) * h : y;
    // Without repeat on an axis, the second condition ends that loop after its first tile.
    for (int ty = firstY; ty < cy + ch && (acrossY || ty == firstY); ty += h)
        for (int tx = firstX; tx < cx + cw && (acrossX || tx == firstX); tx += w)
            DrawPicture(*image, tx, ty, w, h);
    fl_pop_clip();
}

void THtmlPainter::draw_borders(litehtml::uint_ptr, const litehtml::borders& borders, const litehtml::position& draw_pos,
                                bool)
{
    int x, y, w, h;
    Rect(draw_pos, x, y, w, h);
    const auto shown = [](const litehtml::border& side) {
        return side.width > 0 && side.style != litehtml::border_style_none &&
               side.style != litehtml::border_style_hidden && side.color.alpha != 0;
    };
    // A border narrower than half a pixel after scaling would round to 0 and vanish; it keeps one
    // pixel.
    const auto pixels = [this](int width) { return std::max(1, int(std::lround(width * Scale))); };
    if (shown(borders.top)) {
        SetColor(borders.top.color);
        fl_rectf(x, y, w, pixels(borders.top.width));
    }
    if (shown(borders.bottom)) {
        SetColor(borders.bottom.color);
        const int b = pixels(borders.bottom.width);
        fl_rectf(x, y + h - b, w, b);
    }
    // The left and right strips run the full height and are painted last, so the corners take
    // their colors.
    if (shown(borders.left)) {
        SetColor(borders.left.color);
        fl_rectf(x, y, pixels(borders.left.width), h);
    }
    if (shown(borders.right)) {
        SetColor(borders.right.color);
        const int r = pixels(borders.right.width);
        fl_rectf(x + w - r, y, r, h);
    }
}

void THtmlPainter::set_caption(const char* caption)
{
    m_title = caption ? caption : "";
}

void THtmlPainter::set_base_url(const char*)
{
    // Addresses stay relative to the page's own file.
}

void THtmlPainter::link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&)
{
    // Style sheets come through import_css; other links of a page's head mean nothing here.
}

void THtmlPainter::on_anchor_click(const char* url, const litehtml::element::ptr&)
{
    if (url && OnLink)
        OnLink(url);
}

void THtmlPainter::set_cursor(const char* cursor)
{
    if (OnCursor)
        OnCursor(cursor ? cursor : "auto");
}

void THtmlPainter::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    if (text.empty() || tt == litehtml::text_transform_none)
        return;
    if (tt == litehtml::text_transform_capitalize) {
        // The first letter only.
        int length = 0;
        const unsigned code = fl_utf8decode(text.data(), text.data() + text.size(), &length);
        char first[8];
        const int written = fl_utf8encode(unsigned(fl_toupper(code)), first);
        // The other case may have a different length in UTF-8, so the letter's bytes are replaced
        // as a unit and the rest of the text shifts.
        text.replace(0, size_t(length), first, size_t(written));
        return;
    }
    // A letter's other case may take more bytes than the letter.
    std::string out(text.size() * 3 + 4, '\0');
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const int written = tt == litehtml::text_transform_uppercase
                            ? fl_utf_toupper(in, int(text.size()), out.data())
                            : fl_utf_tolower(in, int(text.size()), out.data());
    text.assign(out.data(), size_t(std::max(0, written)));
}

void THtmlPainter::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    text.clear();
    // Counted before the address is even looked up, so refused sheets use up the budget too, and
    // sheets that import each other in a circle come to an end.
    if (!Locate || ++m_styleSheets > MaxStyleSheets)
        return;
    const std::optional<std::string> file = Locate(url, baseurl.empty() ? m_page : baseurl);
    if (!file)
        return;
    if (std::optional<std::string> sheet = ReadLimited(*file, MaxStyleBytes)) {
        text = std::move(*sheet);
        // Addresses inside the sheet, such as its pictures or further imports, are relative to the
        // sheet and not to the page.
        baseurl = *file;
    }
}

void THtmlPainter::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x, bool valid_y)
{
    int x, y, w, h;
    Rect(pos, x, y, w, h);
    // Stands for no limit on an axis. It lies beyond any window, yet 2 * Far still fits an int,
    // and x + w comes to Far without overflow.
    constexpr int Far = 1 << 24;
    if (!valid_x) {
        x = -Far;
        w = 2 * Far;
    }
    if (!valid_y) {
        y = -Far;
        h = 2 * Far;
    }
    fl_push_clip(x, y, w, h);
    ++m_clips;
}

void THtmlPainter::del_clip()
{
    // A surplus call is ignored; popping anyway would take away the caller's clip.
    if (m_clips > 0) {
        fl_pop_clip();
        --m_clips;
    }
}

void THtmlPainter::get_client_rect(litehtml::position& client) const
{
    client = litehtml::position(0, 0, ClientWidth, ClientHeight);
}

std::shared_ptr<litehtml::element> THtmlPainter::create_element(const char*, const litehtml::string_map&,
                                                                const std::shared_ptr<litehtml::document>&)
{
    // With no element from the host, litehtml makes its own for the tag.
    return nullptr;
}

void THtmlPainter::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = ClientWidth;
    media.height = ClientHeight;
    // The screen is reported in CSS pixels like the page area, so media queries compare lengths in
    // the same unit.
    media.device_width = int(std::lround(Fl::w() / Scale));
    media.device_height = int(std::lround(Fl::h() / Scale));
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void THtmlPainter::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "pl";
    culture.clear();
}

}  // namespace platform::fltk
