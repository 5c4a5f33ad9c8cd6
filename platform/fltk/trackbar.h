#pragma once
// The track bar: a vertical slider of whole numbers with its minimum at the top, a tick every
// `Frequency` units on its right-hand side, moved by the mouse and by the keys (arrows by one,
// Page Up and Page Down by `PageSize`, Home and End to the ends).

#include <FL/Fl_Slider.H>

#include <functional>

namespace platform::fltk {

class TTrackBarWidget : public Fl_Slider {
public:
    TTrackBarWidget(int x, int y, int w, int h);

    int Min() const { return int(minimum()); }
    int Max() const { return int(maximum()); }
    void SetRange(int min, int max);

    // The position; setting it (by the program or the user) keeps it within Min and Max and
    // runs OnChange when it changed.
    int Position() const { return int(value()); }
    void SetPosition(int position);
    std::function<void()> OnChange;

    int Frequency = 10;
    int PageSize = 2;

    // Where the thumb's middle is for a position, in window coordinates (the ticks' places).
    int ThumbCentre(int position) const;

    int handle(int event) override;

protected:
    void draw() override;

private:
    // The part with the channel and the thumb: all but the ticks' strip on the right.
    int SliderWidth() const;
};

}  // namespace platform::fltk
