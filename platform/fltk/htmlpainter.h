#pragma once
// What the HTML engine (litehtml) asks of its host to lay out and draw a page, answered through
// the toolkit's drawing: faces by the style sheet's family lists, text, backgrounds, borders,
// list markers and PNG pictures. The page is laid out in CSS pixels and drawn at the desktop's
// scale. Files the page names (style sheets, pictures) are read only through Locate, which the
// view gives: what it refuses is not read.

#include "platform/pngpicture.h"

#include <litehtml.h>

#include <FL/Enumerations.H>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

class Fl_Image;
class Fl_RGB_Image;

namespace platform::fltk {

class THtmlPainter final : public litehtml::document_container {
public:
    THtmlPainter();
    ~THtmlPainter();
    THtmlPainter(const THtmlPainter&) = delete;
    THtmlPainter& operator=(const THtmlPainter&) = delete;

    // The file to read for an address a page names, relative to `from`; nothing when the page
    // may not read it.
    std::function<std::optional<std::string>(const std::string& address, const std::string& from)> Locate;
    // A link was clicked (its address as the page wrote it).
    std::function<void(const std::string& address)> OnLink;
    // The pointer's shape over the page changed ("pointer" over a link, "auto"...).
    std::function<void(const std::string& cursor)> OnCursor;

    // Starts a page: the file its addresses are relative to; the page's title, style sheets
    // read and pictures are forgotten.
    void NewPage(const std::string& file);
    const std::string& Title() const { return m_title; }

    // CSS pixels to the window's pixels: the scale, where the page's (0, 0) is, and the size of
    // the area the page is laid out for (in CSS pixels).
    double Scale = 1;
    int OriginX = 0;
    int OriginY = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;

    // Removes any clip the page left set while drawing.
    void EndDrawing();

    // document_container
    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    void delete_font(litehtml::uint_ptr hFont) override;
    int text_width(const char* text, litehtml::uint_ptr hFont) override;
    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                   const litehtml::position& pos) override;
    int pt_to_px(int pt) const override;
    int get_default_font_size() const override;
    const char* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const char* src, const char* baseurl, bool redraw_on_ready) override;
    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    void set_caption(const char* caption) override;
    void set_base_url(const char* base_url) override;
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const char* url, const litehtml::element::ptr& el) override;
    void set_cursor(const char* cursor) override;
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& bdr_radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const char* tag_name, const litehtml::string_map& attributes,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct TFont {
        Fl_Font font;
        int size;     // the window's pixels
        int descent;  // the window's pixels
        int xHeight;  // the window's pixels
        unsigned decoration;
    };
    struct TPageImage {
        std::optional<TPicture> picture;
        std::unique_ptr<Fl_RGB_Image> natural;
        std::map<std::pair<int, int>, std::unique_ptr<Fl_Image>> sized;
    };

    // The window's pixels for a CSS length from the page's origin.
    int X(int x) const;
    int Y(int y) const;
    void Rect(const litehtml::position& pos, int& x, int& y, int& w, int& h) const;
    // The page's picture for an address; nullptr when there is none to show.
    TPageImage* Picture(const std::string& src, const std::string& baseurl);
    // The picture drawn at a size, in the window's pixels.
    void DrawPicture(TPageImage& image, int x, int y, int w, int h);

    std::string m_page;
    std::string m_title;
    int m_styleSheets = 0;
    int m_clips = 0;
    std::deque<TFont> m_fonts;
    std::map<std::tuple<std::string, int, int, int, unsigned>, TFont*> m_fontIndex;
    std::map<std::string, TPageImage> m_images;  // by the file read
};

}  // namespace platform::fltk
