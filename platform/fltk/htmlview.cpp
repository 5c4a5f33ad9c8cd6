/*
 * Shows local HTML pages and pictures in a scrolling FLTK group. An address passes from Navigate
 * or FollowLink to Show, which reads the file and picks what to display, and then to ShowDocument,
 * which builds the litehtml document, lays it out and resets the scroll position. Layout sets the
 * content height on which the scrollbar and ScrollTo's limits depend, so it must run after a
 * change of page or size. The content height and m_top are in the window's pixels, while the
 * engine works in CSS pixels; handle and draw convert between them.
 */
#include "platform/fltk/htmlview.h"

#include "platform/application.h"
#include "platform/errors.h"
#include "platform/fltk/forms.h"
#include "platform/pagestyle.h"
#include "platform/scale.h"

#include <FL/Fl.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform::fltk {

namespace {

// The engine's context: the view's own style sheet, read once for every page.
litehtml::context& PageContext()
{
    // Built at the first call and kept to the end of the program, since the documents are given
    // its address.
    static litehtml::context context = [] {
        litehtml::context made;
        made.load_master_stylesheet(DefaultPageStyle);
        return made;
    }();
    return context;
}

int ScrollbarWidth()
{
    return Scaled(16);
}

// One step of the arrow keys; the wheel moves three.
int LineStep()
{
    return Scaled(20);
}

// The element holding the place `name`: its id, or an anchor's name.
litehtml::element::ptr Place(const litehtml::element::ptr& element, const std::string& name)
{
    if (!element)
        return nullptr;
    const char* id = element->get_attr("id");
    if (id && name == id)
        return element;
    const char* tag = element->get_tagName();
    const char* anchorName = element->get_attr("name");
    if (tag && std::string_view(tag) == "a" && anchorName && name == anchorName)
        return element;
    // Depth first, so when a name occurs twice the first one in document order wins.
    for (size_t i = 0; i < element->get_children_count(); ++i)
        if (litehtml::element::ptr found = Place(element->get_child(int(i)), name))
            return found;
    return nullptr;
}

void CollectText(const litehtml::element::ptr& element, std::string& text)
{
    // A hidden element takes its whole subtree with it, so the text matches what the page
    // displays.
    if (!element || element->get_display() == litehtml::display_none)
        return;
    const size_t children = element->get_children_count();
    if (children == 0) {
        // Only leaves give text; asking their parents as well would repeat it.
        element->get_text(text);
        return;
    }
    for (size_t i = 0; i < children; ++i)
        CollectText(element->get_child(int(i)), text);
}

}  // namespace

THtmlView::THtmlView(int x, int y, int w, int h, const char* label) : Fl_Group(x, y, w, h, label)
{
    m_scrollbar = new Fl_Scrollbar(x + w - ScrollbarWidth(), y, ScrollbarWidth(), h);
    m_scrollbar->type(FL_VERTICAL);
    m_scrollbar->clear_visible_focus();
    m_scrollbar->callback(ScrollbarMoved, this);
    m_scrollbar->hide();
    // Fl_Group's constructor makes itself the current group, which is how the scrollbar became its
    // child. Without end(), widgets made later would land in here too.
    end();
    resizable(nullptr);

    m_painter.Locate = [this](const std::string& address, const std::string& from) -> std::optional<std::string> {
        const std::optional<TPageAddress> target = ResolveAddress(from, address);
        if (!target)
            return std::nullopt;
        // Both steps must succeed: the address has to resolve, and the home folder has to admit
        // the file. Style sheets and pictures pass through here as well.
        return m_home.Admit(target->file);
    };
    m_painter.OnLink = [this](const std::string& address) {
        // Only noted, because this runs inside the engine's on_lbutton_up. Following the link here
        // would destroy the document whose method is still running.
        m_pendingLink = address;
        m_linkClicked = true;
    };
    m_painter.OnCursor = [this](const std::string& cursor) {
        const bool hand = cursor == "pointer";
        Fl_Window* shown = window();
        // The engine may report the same shape again and again as the pointer moves; the window is
        // told only when it changes.
        if (shown && hand != m_hand)
            shown->cursor(hand ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
        m_hand = hand;
    };
}

THtmlView::~THtmlView()
{
    // The document goes before the painter that holds its faces.
    m_document.reset();
}

void THtmlView::SetHomeFolder(const std::string& folder)
{
    m_homeFolder = folder;
    m_home = TPageHome(folder);
}

void THtmlView::Navigate(const std::string& path)
{
    // Thrown before anything is touched, so a bad path leaves the old page on the screen.
    if (path.empty() || path.front() != '/')
        throw Exception("The page's location is not a full path: " + path);
    const std::string file = NormalPath(path);
    if (m_home.Admit(file)) {
        Show(file, {});
        return;
    }
    // What the view was asked to show and may not read: its plain page takes the old page's place,
    // so that what is on the screen is never a page asked for before.
    ShowPlainPage(file, UnreadablePage(file, UserReadsPolish()));
    std::string folder = m_homeFolder;
    // Used for the messages only: "/srv/pages//" becomes "/srv/pages", while "/" stays as it is.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        throw Exception("There is no folder to show pages from");
    struct stat info;
    // The missing folder is told apart first; otherwise a deleted folder would be reported as a
    // page lying outside it.
    if (!m_home.Set() || stat(m_home.Folder().c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw Exception("The folder of the pages is gone: " + folder);
    throw Exception("The page lies outside the folder of the pages (" + folder + "): " + file);
}

void THtmlView::Show(const std::string& file, const std::string& fragment)
{
    // Links come here without passing Navigate, so the file is checked here too. A refused link
    // does nothing and the old page stays.
    const std::optional<std::string> admitted = m_home.Admit(file);
    if (!admitted)
        return;
    const std::optional<std::string> text = ReadLimited(*admitted, MaxPageBytes);
    if (!text) {
        ShowPlainPage(file, UnreadablePage(file, UserReadsPolish()));
        return;
    }
    // The kind is judged from the bytes read, not from the file's name. The MaxPageBytes limit
    // therefore holds for a picture opened as a page too.
    switch (KindOfFile(*text)) {
    case TFileKind::Page: ShowDocument(file, *text, fragment); return;
    case TFileKind::Picture: ShowDocument(file, PicturePage(*admitted), fragment); return;
    case TFileKind::Unshown: ShowPlainPage(file, UnshownPage(file, UserReadsPolish())); return;
    }
}

void THtmlView::ShowPlainPage(const std::string& file, const std::string& page)
{
    ShowDocument(file, page, {});
    // Set last, because ShowDocument clears the mark for each page it shows.
    m_unreadable = true;
}

void THtmlView::ShowDocument(const std::string& file, const std::string& html, const std::string& fragment)
{
    m_page = file;
    m_unreadable = false;
    m_painter.Scale = DesktopScale();
    // Scale and the page's file must be in place before the next line, since the engine asks for
    // fonts and style sheets while it parses.
    m_painter.NewPage(m_page);
    m_document = litehtml::document::createFromUTF8(html.c_str(), &m_painter, &PageContext());
    ++m_pagesShown;
    m_top = 0;
    Layout();
    // Elements have a position only after Layout, so the jump to the fragment cannot come earlier.
    if (!fragment.empty())
        ScrollToPlace(fragment);
    redraw();
}

void THtmlView::Layout()
{
    const double scale = DesktopScale();
    m_painter.Scale = scale;
    m_contentHeight = 0;
    if (m_document) {
        const auto layOut = [&](int width) {
            // Rounded down so that the page is not laid out wider than its area. At scale 1.25 a
            // view 800 wide gives 640 CSS pixels; with a 20-pixel scrollbar the second pass gives
            // 624.
            m_painter.ClientWidth = std::max(1, int(width / scale));
            m_painter.ClientHeight = std::max(1, int(h() / scale));
            m_document->render(m_painter.ClientWidth);
            m_contentHeight = int(std::lround(m_document->height() * scale));
        };
        layOut(w());
        // The page is first tried at full width. Only if it is too tall is it laid out again,
        // narrower, to make room for the scrollbar.
        if (m_contentHeight > h())
            layOut(w() - ScrollbarWidth());
    }
    // A wider view can make the page shorter, which could leave the old position beyond its end.
    m_top = std::clamp(m_top, 0, ScrollRange());
    UpdateScrollbar();
}

int THtmlView::ScrollRange() const
{
    return std::max(0, m_contentHeight - h());
}

int THtmlView::PageWidth() const
{
    // Relies on UpdateScrollbar having run since the last layout, as visibility is the sign that
    // room was taken.
    return m_scrollbar->visible() ? w() - m_scrollbar->w() : w();
}

void THtmlView::UpdateScrollbar()
{
    if (m_contentHeight <= h()) {
        m_scrollbar->hide();
        return;
    }
    m_scrollbar->resize(x() + w() - ScrollbarWidth(), y(), ScrollbarWidth(), h());
    // Position, visible part, first value and total: the thumb's size shows the share of the page
    // in view, and its last position equals ScrollRange().
    m_scrollbar->value(m_top, h(), 0, m_contentHeight);
    m_scrollbar->linesize(LineStep());
    m_scrollbar->show();
}

void THtmlView::ScrollTo(int top)
{
    // Callers may pass a position outside the page, such as m_top - page near the top; the limit
    // is applied here for all of them.
    top = std::clamp(top, 0, ScrollRange());
    if (top == m_top)
        return;
    m_top = top;
    // Setting the value from code does not fire the scrollbar's callback, so ScrollbarMoved does
    // not call back into this.
    UpdateScrollbar();
    redraw();
}

void THtmlView::ScrollbarMoved(Fl_Widget* widget, void* view)
{
    auto* self = static_cast<THtmlView*>(view);
    self->ScrollTo(static_cast<Fl_Scrollbar*>(widget)->value());
}

void THtmlView::ScrollToPlace(const std::string& name)
{
    if (!m_document)
        return;
    // An unknown name leaves the position alone. The element's place is in CSS pixels: y 200 at
    // scale 1.5 scrolls to 300.
    if (const litehtml::element::ptr place = Place(m_document->root(), name))
        ScrollTo(int(std::lround(place->get_placement().y * m_painter.Scale)));
}

void THtmlView::FollowLink(const std::string& address)
{
    const std::optional<TPageAddress> target = ResolveAddress(m_page, address);
    if (!target)
        return;
    // A place on the current page needs no reading. A link to the page's own file without a
    // fragment loads it again, from the top.
    if (target->file == m_page && !target->fragment.empty())
        ScrollToPlace(target->fragment);
    else
        Show(target->file, target->fragment);
}

bool THtmlView::Scroll(int key, bool shift)
{
    const int line = LineStep();
    // One line of the old view stays visible to keep the reader's place: with a height of 400 and
    // a line of 20, a page step is 380. A very low view still moves by a line.
    const int page = std::max(line, h() - line);
    switch (key) {
    case FL_Up: ScrollTo(m_top - line); return true;
    case FL_Down: ScrollTo(m_top + line); return true;
    case FL_Page_Up: ScrollTo(m_top - page); return true;
    case FL_Page_Down: ScrollTo(m_top + page); return true;
    case FL_Home: ScrollTo(0); return true;
    case FL_End: ScrollTo(ScrollRange()); return true;
    case ' ': ScrollTo(shift ? m_top - page : m_top + page); return true;
    default: return false;
    }
}

std::string THtmlView::Text() const
{
    std::string text;
    if (m_document)
        CollectText(m_document->root(), text);
    return text;
}

void THtmlView::resize(int x, int y, int w, int h)
{
    // Fl_Group's own resize would also move and stretch the children. The scrollbar is placed by
    // Layout instead, through UpdateScrollbar.
    Fl_Widget::resize(x, y, w, h);
    Layout();
}

int THtmlView::handle(int event)
{
    const bool onScrollbar = m_scrollbar->visible() && Fl::event_inside(m_scrollbar);
    const double scale = m_painter.Scale;
    const int clientX = int((Fl::event_x() - x()) / scale);
    const int clientY = int((Fl::event_y() - y()) / scale);
    // The scroll offset is added before the division, as it is in the window's pixels. With m_top
    // 300, scale 1.5 and the pointer 60 below the view's top, clientY is 40 and pageY 240.
    const int pageY = int((Fl::event_y() - y() + m_top) / scale);
    litehtml::position::vector changed;
    switch (event) {
    case FL_PUSH:
        if (onScrollbar)
            break;
        if (Fl::focus() != this)
            Fl::focus(this);
        if (Fl::event_button() == FL_LEFT_MOUSE && m_document && m_document->on_lbutton_down(clientX, pageY, clientX, clientY, changed))
            redraw();
        // FLTK sends the drag and release only to the widget that accepted the push, so 1 is
        // returned even when no link was hit.
        return 1;
    case FL_DRAG:
        return 1;
    case FL_RELEASE:
        if (Fl::event_button() == FL_LEFT_MOUSE && m_document) {
            // Cleared first, so that only a click reported by this very release is followed.
            m_linkClicked = false;
            if (m_document->on_lbutton_up(clientX, pageY, clientX, clientY, changed))
                redraw();
            // The page is replaced only after the engine is done with the click.
            if (m_linkClicked) {
                m_linkClicked = false;
                const std::string address = std::move(m_pendingLink);
                TApplication::Guarded([&] { FollowLink(address); });
            }
        }
        return 1;
    case FL_ENTER:
    case FL_MOVE:
        if (onScrollbar) {
            // Over the scrollbar the engine gets no mouse events, so the hand shape from a link
            // has to be taken back here.
            m_painter.OnCursor("auto");
            break;
        }
        if (m_document && m_document->on_mouse_over(clientX, pageY, clientX, clientY, changed))
            redraw();
        return 1;
    case FL_LEAVE:
        if (m_document && m_document->on_mouse_leave(changed))
            redraw();
        m_painter.OnCursor("auto");
        return 1;
    case FL_MOUSEWHEEL:
        if (Fl::event_dy() == 0)
            return 0;
        ScrollTo(m_top + Fl::event_dy() * 3 * LineStep());
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
        return 1;
    case FL_KEYBOARD:
        // Keys with Ctrl, Alt or Meta are left alone, so that menus and shortcuts still get them.
        if (Fl::focus() == this && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META)) &&
            Scroll(Fl::event_key(), (Fl::event_state() & FL_SHIFT) != 0))
            return 1;
        break;
    default:
        break;
    }
    return Fl_Group::handle(event);
}

void THtmlView::draw()
{
    // Only the scrollbar asked for repainting, so the page is not drawn again.
    if ((damage() & ~FL_DAMAGE_CHILD) == 0) {
        if (m_scrollbar->visible())
            update_child(*m_scrollbar);
        return;
    }
    const int width = PageWidth();
    // Keeps wide content from being painted over the scrollbar.
    fl_push_clip(x(), y(), width, h());
    // The canvas takes the page's background (the root's, else the body's), as in any browser.
    litehtml::web_color canvas(255, 255, 255);
    if (m_document) {
        if (const litehtml::background* background = m_document->root()->get_background(); background && background->m_color.alpha)
            canvas = background->m_color;
    }
    fl_color(canvas.red, canvas.green, canvas.blue);
    fl_rectf(x(), y(), width, h());
    if (m_document) {
        const double scale = m_painter.Scale;
        m_painter.OriginX = x();
        // The page's origin moves up by the scroll offset, which may put it far above the window.
        m_painter.OriginY = y() - m_top;
        // The extra pixel makes up for rounding the top down. With m_top 100, height 300 and scale
        // 1.5, the clip runs from 66 to 267, which reaches 400.5; without it the clip would end at
        // 399 and miss the last row at 400.
        const litehtml::position clip(0, int(m_top / scale), m_painter.ClientWidth, int(std::ceil(h() / scale)) + 1);
        m_document->draw(0, 0, 0, &clip);
        // Must come before the pop below, which would otherwise remove a clip the page left and
        // not the view's own.
        m_painter.EndDrawing();
    }
    fl_pop_clip();
    if (m_scrollbar->visible())
        draw_child(*m_scrollbar);
}

}  // namespace platform::fltk

void platform::TWebBrowser::CreatePeer()
{
    const fltk::TPlace place(*this);
    // A new view has no document: until a page is shown it paints a white canvas, with the
    // scrollbar hidden.
    auto* view = new fltk::THtmlView(place.x, place.y, place.w, place.h);
    SetView(view);
    fltk::Attach(*this, view);
}
