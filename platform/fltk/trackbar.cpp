#include "platform/fltk/trackbar.h"

#include "platform/application.h"
#include "platform/fltk/forms.h"
#include "platform/scale.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

namespace platform::fltk {

TTrackBarWidget::TTrackBarWidget(int x, int y, int w, int h) : Fl_Slider(FL_VERT_NICE_SLIDER, x, y, w, h, nullptr)
{
    // The background and the channel are drawn here, to the desktop's scale.
    box(FL_NO_BOX);
    step(1);
    // Each change the user makes reaches OnChange at once, not only at the release.
    when(FL_WHEN_CHANGED);
    callback(GuardedCallback<TTrackBarWidget, [](TTrackBarWidget& bar, Fl_Widget&) {
                 if (bar.OnChange)
                     bar.OnChange();
             }>, this);
}

void TTrackBarWidget::SetRange(int min, int max)
{
    bounds(min, max);
    SetPosition(Position());
}

void TTrackBarWidget::SetPosition(int position)
{
    const int limited = std::clamp(position, std::min(Min(), Max()), std::max(Min(), Max()));
    if (value(limited) && OnChange)
        OnChange();
}

int TTrackBarWidget::SliderWidth() const
{
    return std::max(0, w() - Scaled(7));
}

int TTrackBarWidget::ThumbCentre(int position) const
{
    // As the slider places its thumb: the thumb's size along the bar, and the room it moves in.
    const int length = h() - Fl::box_dh(box());
    const int across = SliderWidth() - Fl::box_dw(box());
    int thumb = int(slider_size() * length + .5);
    thumb = std::max(thumb, across / 2 + 1 + 4);
    const double part = maximum() == minimum() ? 0.5 : std::clamp((position - minimum()) / (maximum() - minimum()), 0.0, 1.0);
    return y() + Fl::box_dy(box()) + int(part * (length - thumb) + .5) + thumb / 2;
}

void TTrackBarWidget::draw()
{
    const Fl_Color ink = active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR);
    fl_rectf(x(), y(), w(), h(), color());
    const int channel = Scaled(4);
    draw_box(FL_THIN_DOWN_BOX, x() + SliderWidth() / 2 - channel / 2, y(), channel, h(), ink);
    Fl_Slider::draw(x(), y(), SliderWidth(), h());
    if (Frequency <= 0 || Max() == Min())
        return;
    fl_color(ink);
    fl_line_style(FL_SOLID, Scaled(1));
    const int left = x() + SliderWidth() + Scaled(1), right = x() + w() - Scaled(2);
    const int low = std::min(Min(), Max()), high = std::max(Min(), Max());
    for (int tick = low; tick <= high; tick += Frequency) {
        const int at = ThumbCentre(tick);
        // The ends' ticks are longer, as on the desktop's own track bars.
        fl_line(tick == low || tick + Frequency > high ? left : left + Scaled(2), at, right, at);
    }
    fl_line_style(0);
}

int TTrackBarWidget::handle(int event)
{
    if (event == FL_KEYBOARD) {
        int to = Position();
        switch (Fl::event_key()) {
        case FL_Page_Up: to -= PageSize; break;
        case FL_Page_Down: to += PageSize; break;
        case FL_Home: to = Min(); break;
        case FL_End: to = Max(); break;
        default: return Fl_Slider::handle(event);
        }
        TApplication::Guarded([&] { SetPosition(to); });
        return 1;
    }
    if (event == FL_PUSH && Fl::visible_focus())
        Fl::focus(this);
    // The mouse moves the thumb over the part where it is drawn.
    return Fl_Slider::handle(event, x() + Fl::box_dx(box()), y() + Fl::box_dy(box()),
                             SliderWidth() - Fl::box_dw(box()), h() - Fl::box_dh(box()));
}

}  // namespace platform::fltk
